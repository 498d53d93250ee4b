/*
 * Gives each test two new databases in a temporary folder and resets the process-wide state
 * through which they are reached. The data folder is set before the databases are created, because
 * both file paths are asked of app() at that moment. A derived test then works through the same
 * globals as the program, db(), firmProfile() and firmSettings(), and can compare a table's
 * content as plain strings through rows().
 */
#pragma once

#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

// A firm database and a global database holding just the tables of stored values.
struct ProfileDatabase : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        // The profile and the settings are globals that outlive a test, so values left by an
        // earlier test are overwritten here.
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings();
        Connection& firm = db().agenda;
        openNewTestDatabase(firm, app().firmDatabasePath());
        firm.execute(QStringLiteral(
            "CREATE TABLE Uzivatelske (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDHodnoty INTEGER, "
            "Popis TEXT(255), Hodnota TEXT(255), Konfigurace TEXT(10))"));
        firm.execute(QStringLiteral(
            "CREATE TABLE UzivMemo (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDHodnoty INTEGER, "
            "Popis TEXT(255), Hodnota LONGTEXT, Konfigurace TEXT(10))"));
        firm.execute(QStringLiteral(
            "CREATE TABLE Nastaveni (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDHodnoty INTEGER, "
            "Popis TEXT(255), Hodnota TEXT(255))"));
        firm.execute(QStringLiteral(
            "CREATE TABLE ImgData (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDHodnoty INTEGER, "
            "Popis TEXT(255), Hodnota BLOB)"));
        Connection& global = db().global;
        openNewTestDatabase(global, app().globalDatabasePath());
        global.execute(QStringLiteral(
            "CREATE TABLE Uzivatelske (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDHodnoty INTEGER, "
            "Popis TEXT(255), Hodnota TEXT(255), Konfigurace TEXT(10))"));
    }

    void TearDown() override
    {
        // The members are destroyed after TearDown, so the connections close while the temporary
        // folder object still exists.
        db().closeAll();
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings();
        resetAppState();
    }

    // Rows of a table as "IDHodnoty|Popis|Hodnota" in ID order.
    static QStringList rows(Connection& connection, const QString& table)
    {
        // The table name is pasted into the SQL text, so pass only fixed names. An updated row
        // keeps its ID and with it its place in the list.
        const Dataset ds = connection.query(QStringLiteral("SELECT * FROM ") + table +
                                            QStringLiteral(" ORDER BY ID"));
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, "IDHodnoty") + '|' + ds.text(r, "Popis") + '|' +
                       ds.text(r, "Hodnota");
        return out;
    }
};
