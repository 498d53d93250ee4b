#pragma once

#include "store/Version.h"

#include <QString>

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

    // Path of the open firm database.
    QString firmDatabasePath() const { return dataFolder + currentFirm + QStringLiteral(".MDB"); }
    QString globalDatabasePath() const { return dataFolder + QStringLiteral("Global.MDB"); }
};

AppState& app();
// Resets to defaults (tests).
void resetAppState();
