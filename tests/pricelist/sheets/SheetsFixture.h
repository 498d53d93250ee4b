/*
 * Gives each sheet test a fresh firm database in a temporary folder and puts the global state back
 * afterwards. SetUp points the application at the folder, resets the profile and the change
 * stamps, and creates the schema on the shared connection. The static helpers write rows straight
 * into the tables and return their IDs, past the lists, which see such rows only once they are
 * read again. Locks of another workstation are played by child processes kept in holders.
 */
#pragma once

#include "pricelist/PriceListNavigation.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// An empty firm database FIRMA1 on the shared firm connection, with helpers that
// write sheets, groups and items straight into it.
struct SheetsFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    void SetUp() override
    {
        // The order counts: the state is reset first, then the folder is set, and only then is the
        // database path asked for.
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        firmProfile() = FirmProfile();
        rememberedStamps() = RememberedStamps();
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
    }
    void TearDown() override
    {
        // The children go first, so that they no longer hold files in the temporary folder. The
        // view is detached before Close because it is a local of the test body and is already
        // destroyed here. The lists are closed before the connection they read from.
        holders.clear();
        PriceListNavigation& nav = priceListNavigation();
        nav.setView(nullptr);
        nav.Close(true);
        DataModule::closeFree(db().agendaFree1);
        db().agenda.close();
        firmProfile() = FirmProfile();
        resetAppState();
    }

    static Connection& firm() { return db().agenda; }
    // Gives the ID of the latest insert on this connection, so it must be called before another
    // row is inserted.
    static qint64 lastId()
    {
        return firm().scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }

    // A sheet with its basic group; returns the sheet's ID.
    static qint64 sheet(const QString& nazev, int poradi, qint64* basicGroup = nullptr)
    {
        firm().execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:N, :P)"),
                       {{QStringLiteral("N"), nazev}, {QStringLiteral("P"), poradi}});
        // Taken before the group is inserted; afterwards lastId() would return the group's ID
        // instead.
        const qint64 id = lastId();
        firm().execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                      "(:S, '# Nezařazeno #', '', 1)"),
                       {{QStringLiteral("S"), id}});
        if (basicGroup)
            *basicGroup = lastId();
        return id;
    }
    static qint64 group(qint64 sheetId, const QString& nazev, const QString& kod = QString())
    {
        firm().execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                      "(:S, :N, :K, 0)"),
                       {{QStringLiteral("S"), sheetId},
                        {QStringLiteral("N"), nazev},
                        {QStringLiteral("K"), kod}});
        return lastId();
    }
    static qint64 item(qint64 sheetId, qint64 groupId, const QString& popis)
    {
        firm().execute(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis) VALUES "
                                      "(:S, :G, :P)"),
                       {{QStringLiteral("S"), sheetId},
                        {QStringLiteral("G"), groupId},
                        {QStringLiteral("P"), popis}});
        return lastId();
    }
    static int count(const QString& sql) { return firm().scalar(sql).toInt(); }
    // Returns -1 when the list stands on no row, a value that matches none of the IDs the tests
    // compare with.
    static qint64 currentId(const Dataset& list) { return list.eof() ? -1 : list.integer("ID"); }

    // Another workstation holding the record lock of `namePart` + id until the test ends.
    void lockedElsewhere(const char* namePart, qint64 id)
    {
        const QString path = recordLockPath(QString::fromLatin1(namePart), id);
        auto holder = std::make_unique<ChildProcess>(
            [path] { return CreateLockFile(path) && HoldLock(path) ? 'T' : 'F'; });
        ASSERT_TRUE(holder->started());
        ASSERT_EQ(holder->result(), 'T');
        holders.push_back(std::move(holder));
    }
    // Owns the running children: removing an entry ends its process and frees the lock, so tests
    // clear this list to let go of locks midway.
    std::vector<std::unique_ptr<ChildProcess>> holders;
};
