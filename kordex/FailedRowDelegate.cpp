/*
 * Adjusts the style option so that a row with "!" in column 0 is coloured as failed, whichever of
 * its cells is painted.
 */
#include "kordex/FailedRowDelegate.h"

#include <QStyle>

void FailedRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const
{
    // The base call comes first: it fills the option from the model and could overwrite the red
    // text.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.siblingAtColumn(0).data().toString() != QLatin1String("!"))
        return;
    option->palette.setColor(QPalette::Text, Qt::red);
    option->palette.setColor(QPalette::Highlight, Qt::red);
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Highlight, Qt::red);
        option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
}
