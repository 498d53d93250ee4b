#pragma once

#include "store/ServerLocation.h"
#include "store/Version.h"

#include <QMap>
#include <QString>
#include <optional>

// Where a database lives: a file of the data folder, or a database on a server.
struct DatabaseLocation {
    QString file;                         // the database file (when not on a server)
    std::optional<ServerLocation> server; // the server database, when it lives on one

    bool onServer() const { return server.has_value(); }
    // A file that exists (looked up without regard to case), or a server database
    // named in Run.ini (whether the server has it shows when it is opened).
    bool exists() const;
    // The database file, or "database on host:port" for a message.
    QString displayName() const;
};

// The run-time values the whole program reads: folders, the open firm, the
// logged-in user and the process-wide flags. One instance per process.
//
// Folder values always end with a separator ("/").
struct AppState {
    static constexpr const char* ProgramVersion = TARVEL_VERSION;

    QString programFolder; // folder of the running executable
    QString resFolder;     // the installation's read-only resources (Res/)
    QString
        writableFolder; // where Run.ini, DATA/, TEMP/, ZALOHY/ live (programFolder when writable)
    QString dataFolder;
    QString currentFirm; // base name of the open firm database ("DEMO")
    QString firmName;    // the open firm's name (setting 1), as the status bar shows it
    QString printFolder;
    QString lockFolder;
    QString tempFolder;
    QString backupFolder;
    bool firstRun = true;
    bool setupPending = true;

    // Logged-in user; empty and 0 while no users are defined.
    QString userName;
    QString userProfile;
    int userNumber = 0;

    bool cancelRequested = false;
    bool stampsSuspended = false;
    bool purchasePricesShown = true;

    int backupCounter = 0; // KonfigTab.IDZalohy, read at start, written at the end

    // Run-time state of windows that start-up resets.
    qint64 postalCodeCurrentId = 1;
    QString postalCodeSortField = QStringLiteral("PSC");
    bool showFinishedNotes = false;
    QString lastPdfFolder; // where the print window last saved a PDF

    // Firms that live on a database server, by the name that stands for the firm
    // (CurrentFirm), upper-cased, from Run.ini's [SERVER:<name>] sections; every
    // other firm is a file of the data folder.
    QMap<QString, ServerLocation> serverFirms;
    // The global database on a server (Run.ini's [GLOBALSERVER]); else Global.MDB.
    std::optional<ServerLocation> globalServer;

    // Where the open firm (CurrentFirm) and the global database live.
    DatabaseLocation firmLocation() const;
    DatabaseLocation globalLocation() const;

    // Path of the open firm database.
    QString firmDatabasePath() const { return dataFolder + currentFirm + QStringLiteral(".MDB"); }
    QString globalDatabasePath() const { return dataFolder + QStringLiteral("Global.MDB"); }
};

AppState& app();
// Resets to defaults (tests).
void resetAppState();
