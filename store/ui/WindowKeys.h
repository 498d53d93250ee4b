#pragma once

#include <QString>
#include <functional>

class QWidget;

// The keys every window of the program shares.

// F1 opens the window's help topic; Ctrl+Q switches the purchase-price display of
// the whole program.
void bindWindowKeys(QWidget* window, const QString& helpTopic);

// The same for the list windows (price list, address and offer lists, item card):
// `applyDisplay` runs whenever Ctrl+Q changes the display, and minimising the
// window minimises the whole program.
void bindListWindowKeys(QWidget* window, const QString& helpTopic,
                        const std::function<void()>& applyDisplay);

// Minimising the window minimises every window of the program.
void minimiseProgramWith(QWidget* window);
