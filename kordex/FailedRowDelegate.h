#pragma once

#include <QStyledItemDelegate>

// Draws a row whose repair failed (state "!") in red text, and white on red when selected.
class FailedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
