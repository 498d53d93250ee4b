/*
 * Makes a flat tool button with its text beside an 18-pixel icon from the parent's style; a
 * negative icon number leaves the icon out, and the parent owns the button.
 */
#include "store/ui/ToolbarButton.h"

#include <QStyle>
#include <QToolButton>

QToolButton* makeToolbarButton(QWidget* parent, const QString& text, const char* name,
                               const QString& hint, int icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    if (icon >= 0)
        b->setIcon(parent->style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setIconSize(QSize(18, 18));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
