#pragma once

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

// The firm FIRMA1 in a temporary data folder: a new firm database with the whole
// schema, open as the firm connection (db().agenda), and a scripted Ui. The
// database is a file in the data folder, or a database of the tests' own server
// when the test program runs for the server (TestDatabase.h). Fixtures
// that add their own set-up call this SetUp first and this TearDown last.
struct FirmDatabaseFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    Connection& firm = db().agenda;

    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(firm, app().firmDatabasePath());
        createFirmSchema(firm);
    }

    void TearDown() override
    {
        firm.close();
        resetAppState();
    }

    // The default firm settings with the VAT rates 21 (basic) and 12 (reduced).
    static void useVat21And12()
    {
        firmSettings() = FirmSettings::defaults();
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
    }
};
