#pragma once

#include <functional>

// Runs a command the user triggered (a button, a menu item). An error of the
// database engine that no routine caught ends the command in the program's
// general error box instead of unwinding through the event loop.
// False when the command ended that way.
bool runCommand(const std::function<void()>& command);
