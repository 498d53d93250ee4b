#pragma once

#include <QString>
#include <functional>

class QAbstractButton;

// The busy state of a window's commands: raised while one of them runs, so a
// click that arrives meanwhile (the command's own windows let messages run) is
// ignored. A window keeps one per group of buttons that exclude each other
// (usually one for the whole window).
class BusyFlag {
public:
    bool busy() const { return m_depth > 0; }

    // Raises the flag for its lifetime, however the scope is left. Also for a
    // window's own redrawing whose signals are not the user's clicks.
    class Raise {
    public:
        explicit Raise(BusyFlag& flag) : m_flag(flag) { ++m_flag.m_depth; }
        ~Raise() { --m_flag.m_depth; }
        Raise(const Raise&) = delete;
        Raise& operator=(const Raise&) = delete;

    private:
        BusyFlag& m_flag;
    };

private:
    int m_depth = 0;
};

// The command boundary: runs a command the user triggered (a button, a menu
// item, a key). An engine error that no routine caught ends the command in the
// program's general error box with the engine's text (reportEngineError); any
// other exception ends it with generalErrorMessage. Nothing unwinds into the event
// loop. False when the command ended that way.
bool runCommand(const std::function<void()>& command);

// A window's command: ignored (false) while the window's busy flag is raised,
// otherwise runs through the boundary above with the flag raised; the flag is
// lowered however the command ends.
bool runCommand(BusyFlag& busy, const std::function<void()>& command);

// The same for a button's command, also ignored while the button is disabled
// (its key still arrives).
bool runCommand(BusyFlag& busy, const QAbstractButton* button,
                const std::function<void()>& command);

// The text of the general error box for an exception that is not the engine's.
QString generalErrorMessage(const QString& what);
