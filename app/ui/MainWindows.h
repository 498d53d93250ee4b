#pragma once

#include "app/AppWindows.h"

class TfrmMain;

// The windows of the windowed program behind AppWindows: the start-up dialogs,
// the list of firms and the main window's status bar. Installs itself.
class MainWindows : public AppWindows {
public:
    explicit MainWindows(TfrmMain* main);
    ~MainWindows() override;

    bool askDataFolder(DataFolderChoice& choice) override;
    bool askPassword(QString& password) override;
    bool askNewFirm(NewFirmChoice& choice) override;
    int openFirmList() override;
    void showFirmName(const QString& name) override;
    void showUserName(const QString& name) override;
    void openSettings() override;
    void reloadNotes() override;
    void quitApplication() override;

    // The program is ending; start-up must not enter the event loop.
    bool quitRequested() const { return m_quitRequested; }

private:
    TfrmMain* m_main;
    bool m_quitRequested = false;
};
