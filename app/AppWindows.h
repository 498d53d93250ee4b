#pragma once

#include "store/ServerLocation.h"

#include <QString>

// The windows that the start-up and the firm routines open. The windowed program
// installs its dialogs (app/ui/MainWindows); tests and the command line install
// scripted or headless ones. Logic never includes a widget header: it asks here.
struct DataFolderChoice {
    bool network = false; // "síťové umístění *"
    QString folder;       // the chosen network folder (normalised by the caller)
};

// Where a new firm will live ("Přidat novou firmu").
struct NewFirmChoice {
    bool server = false;        // on a database server; else a file of the data folder
    ServerLocation location;    // host, port, database, user, TLS mode
    QString password;           // typed in the dialog (may be empty: the password file)
    bool storePassword = false; // keep it in the user's password file
};

class AppWindows {
public:
    virtual ~AppWindows() = default;
    // The data folder dialog TfrmVyberLocNet; false when cancelled (Storno).
    virtual bool askDataFolder(DataFolderChoice& choice) = 0;
    // The login dialog TfrmPrihlaseni; false when the user chose "Konec".
    virtual bool askPassword(QString& password) = 0;
    // The new-firm dialog TfrmNovaFirma: a file or a server database; false when
    // cancelled.
    virtual bool askNewFirm(NewFirmChoice& choice) = 0;
    // The list of firms (OpenFirmList); 1 when a firm was opened there.
    virtual int openFirmList() = 0;
    // The main window's status bar: firm name and logged-in user.
    virtual void showFirmName(const QString& name) = 0;
    virtual void showUserName(const QString& name) = 0;
    // The firm settings dialog (a new firm is named there).
    virtual void openSettings() = 0;
    // Reloads the desktop notes of the open firm.
    virtual void reloadNotes() = 0;
    // Ends the application's event loop (after the caller did what must be done).
    virtual void quitApplication() = 0;
};

// The installed windows; without any, a headless set that cancels every dialog.
AppWindows& windows();
void setWindows(AppWindows* windows);

// A headless set: dialogs cancel, the status bar is remembered.
class HeadlessWindows : public AppWindows {
public:
    bool askDataFolder(DataFolderChoice&) override { return false; }
    bool askPassword(QString&) override { return false; }
    bool askNewFirm(NewFirmChoice&) override { return false; }
    int openFirmList() override { return 0; }
    void showFirmName(const QString& name) override { firmName = name; }
    void showUserName(const QString& name) override { userName = name; }
    void openSettings() override {}
    void reloadNotes() override {}
    void quitApplication() override { quitRequested = true; }

    QString firmName;
    QString userName;
    bool quitRequested = false;
};
