#pragma once

#include <QWidget>
#include <initializer_list>

// Tab walks the given widgets in this order (each one right after the one before
// it in the window's focus chain): a window whose widgets are created in another
// order than they are shown puts its reading order right with it.
inline void setTabSequence(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
