#pragma once

#include "store/ui/CommandBoundary.h"

#include <QMainWindow>
#include <functional>

class NotesPanel;
class QAction;
class QImage;
class QLabel;
class QMenu;
class QToolButton;

// The main window "Hlavní plocha - Tarvel": the button bar to the three main lists
// and the menu "Ostatní", the desktop with the notes, and the status bar with the
// open firm, the logged-in user and the program version. Closing it in any way is
// the orderly end of the program (EndProgram), exactly as "Konec".
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    enum class Module { Nabidky, Adresar, Cenik };

    explicit TfrmMain(QWidget* parent = nullptr);

    void setFirmName(const QString& name);
    QString firmName() const;
    void setUserName(const QString& name);
    QString userName() const;

    // What a module button opens. Until a module's window is installed, its button
    // tells the user that this part of the program is not available yet.
    void setModuleAction(Module module, std::function<void()> action);

    // Re-reads the desktop notes of the open firm.
    void reloadNotes();
    NotesPanel* notesPanel() const { return m_notesPanel; }
    // The firm's logo, held for printing (hidden on the desktop).
    QLabel* logo() const { return m_logo; }
    void setLogo(const QImage& logo);

    // Lets the window close without running the orderly end again (the end of the
    // program has been done, or the program ends without it).
    void allowClose() { m_closeAllowed = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeBarButton(const QString& text, const char* name, int icon);
    QMenu* buildMenu();
    QWidget* buildDesktop();
    void buildStatusBar();
    void runModule(Module module);
    void endProgram();
    void openHelp();
    void openAbout();
    void openFirmList();
    void openSettings();
    void showPurchasePriceState(bool announce);

    std::function<void()> m_moduleActions[3];
    BusyFlag m_busy[3];
    BusyFlag m_busyKonec;
    bool m_closeAllowed = false;

    NotesPanel* m_notesPanel;
    QLabel* m_logo;
    QLabel* m_firma;
    QLabel* m_uzivatel;
    QLabel* m_verze;
};
