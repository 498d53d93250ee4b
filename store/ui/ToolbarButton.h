#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A button of a list window's tool bar: text beside a standard icon (a
// QStyle::StandardPixmap, or -1 for none), flat, and never taking the focus from
// the grid the buttons act on.
QToolButton* makeToolbarButton(QWidget* parent, const QString& text, const char* name,
                               const QString& hint, int icon);
