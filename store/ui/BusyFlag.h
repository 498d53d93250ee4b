#pragma once

#include <functional>

// The busy flag of a button that starts a long action: a click that arrives
// while the previous click's action still runs (the action lets window messages
// run) is ignored. The flag is cleared when the action returns, also on failure.
class BusyFlag {
public:
    // Runs the action through the command boundary unless one is running.
    // False when the click was ignored.
    bool run(const std::function<void()>& action);
    bool busy() const { return m_busy; }

private:
    bool m_busy = false;
};
