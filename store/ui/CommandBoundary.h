#pragma once

#include <functional>

class QAbstractButton;

// Runs a command the user triggered (a button, a menu item). An error of the
// database engine that no routine caught ends the command in the program's
// general error box instead of unwinding through the event loop.
// False when the command ended that way.
bool runCommand(const std::function<void()>& command);

// The command of a window's button: nothing while the button is disabled or its
// previous command still runs (a second click while the first one's windows are
// open), otherwise the command through the boundary above. The button may be
// null (a command without a button).
void runButtonCommand(QAbstractButton* button, const std::function<void()>& command);
