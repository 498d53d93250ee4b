#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
struct WindowPlacement;

// How a list window (price list, address list, offer list) opens.
enum class ListWindowMode {
    Browse, // Enter and a double-click edit the row; no OK
    Choose, // OK hands the current row to the caller; Enter and a double-click choose
};

// The program's main window ("frmMain"), the parent of the list windows; null
// before it exists (tests, the command line).
QWidget* programMainWindow();

// The long-lived window of a list: created on first use over the main window, it
// keeps the list's window placement.
template <class Window> class ListWindowHolder {
public:
    Window* window() const { return m_window.data(); }
    Window& ensure()
    {
        if (!m_window) {
            m_window = new Window(programMainWindow());
            m_window->setPlacement(m_placement);
        }
        return *m_window;
    }
    void setPlacement(WindowPlacement* placement)
    {
        m_placement = placement;
        if (m_window)
            m_window->setPlacement(placement);
    }
    // Enables the window's row commands; nothing while the window does not exist.
    void updateButtons()
    {
        if (m_window)
            m_window->updateButtons();
    }

private:
    QPointer<Window> m_window;
    WindowPlacement* m_placement = nullptr;
};

// Opens a list window modally: the working window with `workingText` stays up
// while `load` reads the list and `prepare` puts the window into its mode; then
// the window runs and its modal result is returned. When `load` fails with an
// engine error, `failed` runs, the error is shown and the window is not shown
// (nullopt). An empty `load` reads nothing and shows no working window (the
// window kept its list).
std::optional<int> openListWindow(QDialog& window, const QString& workingText,
                                  const std::function<void()>& load,
                                  const std::function<void()>& prepare,
                                  const std::function<void()>& failed = {});
