/*
 * Gives each test a new firm database and puts the program's shared state back afterwards. SetUp
 * resets that state, creates the tables and stores the ids of the first rows; TearDown closes
 * window, lists and connection in the reverse direction. Tests insert their items first and open
 * the lists after that, because the inserts go straight to the database and not through the list.
 * Dialogs and questions raised by the code are answered from the queues of ui, and a second
 * workstation is played by a child process or a second connection.
 */
#pragma once

#include "pricelist/PriceListNavigation.h"
#include "pricelist/ui/PriceListWindow.h"
#include "pricelist/ui/TfrmZasoby.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

// A firm FIRMA1 on the shared firm connection with one sheet "List 1" (its basic
// group and a group "Kabely"), and helpers for items, locks held by another
// process and changes made by another workstation.
struct WindowFixture : ::testing::Test {
    // Declared first and so destroyed last, after the child processes that may hold files in it.
    TempFolder tmp;
    ScriptedUi ui;
    qint64 sheetId = 0;
    qint64 basicGroup = 0;
    qint64 cables = 0;
    // A child in this list keeps its lock; clearing the list ends the hold, which a test may do
    // midway.
    std::vector<std::unique_ptr<ChildProcess>> holders;

    // The order matters: the data folder is set after the state reset, which would undo it, and
    // before the database path is asked for. The active sheet comes last because its id is known
    // only after the insert.
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings::defaults();
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
        // Stamps remembered from an earlier test would make the change checks compare with another
        // database.
        rememberedStamps() = RememberedStamps();
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        sheetId = insert(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List 1', 1)"));
        basicGroup = insert(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) "
                                           "VALUES (%1, '# Nezařazeno #', '', True)")
                                .arg(sheetId));
        cables = insert(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) "
                                       "VALUES (%1, 'Kabely', 'KAB', False)")
                            .arg(sheetId));
        firmProfile().activeSheetId = int(sheetId);
    }

    // Locks go first, then a window kept open, then the navigation and the connection under it.
    // Finish may leave a window object, which is deleted here.
    void TearDown() override
    {
        holders.clear();
        OpenPriceList(ListWindowMode::Browse, true, PriceListKeep::Finish);
        if (TfrmZasoby* window = priceListWindow())
            delete window;
        PriceListNavigation& nav = priceListNavigation();
        // The view is taken away before Close, so that the navigation does not call a window
        // already deleted.
        nav.setView(nullptr);
        nav.Close(true);
        db().adqZasoby.clearFilter();
        db().agenda.close();
        firmProfile() = FirmProfile();
        resetAppState();
    }

    static qint64 insert(const QString& sql, const QVariantMap& params = {})
    {
        db().agenda.execute(sql, params);
        // @@IDENTITY gives the id of the last insert on the same connection, so no other insert
        // may come between the two statements.
        return db().agenda.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }

    // An item of the sheet; prices without VAT at 21 %.
    qint64 item(const QString& popis, qint64 group = -1, double net = 100, bool chyba = false,
                double rate = 21)
    {
        // A negative group means the basic group. The other values follow from the arguments: net
        // 100 at 21 % gives a purchase price of 80 and a gross price of 121, and the catalogue
        // code is the first three letters in capitals.
        return insert(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, NakCena, "
                           "PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, Prepocitat, "
                           "TypHodnoty, Marze, Rabat, Chyba) VALUES (:Sklad, :Skupina, :Popis, "
                           ":Katalog, :NakCena, :Net, :Gross, False, :Rate, 0, False, 0, 0, 0, "
                           ":Chyba)"),
            {{QStringLiteral("Sklad"), sheetId},
             {QStringLiteral("Skupina"), group < 0 ? basicGroup : group},
             {QStringLiteral("Popis"), popis},
             {QStringLiteral("Katalog"), popis.left(3).toUpper()},
             {QStringLiteral("NakCena"), net * 0.8},
             {QStringLiteral("Net"), net},
             {QStringLiteral("Gross"), net * (1 + rate / 100)},
             {QStringLiteral("Rate"), rate},
             {QStringLiteral("Chyba"), chyba}});
    }

    // The name is placed in the SQL text as it is, so it must be a column name. A missing row
    // gives an invalid value.
    static QVariant field(qint64 id, const QString& name)
    {
        return db().agenda.scalar(QStringLiteral("SELECT ") + name +
                                  QStringLiteral(" FROM Zasoby WHERE ID = ") + QString::number(id));
    }
    static int itemCount()
    {
        return db().agenda.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby")).toInt();
    }

    // Another workstation edits the item: a child process holds its record lock.
    void holdItemLock(qint64 id)
    {
        const QString path = recordLockPath(QString::fromLatin1(LockPart::Zasoby), id);
        // The path is captured by value for use in the other process, which answers y only if it
        // got the lock.
        auto child =
            std::make_unique<ChildProcess>([path] { return CreateLockFile(path) ? 'y' : 'n'; });
        ASSERT_EQ(child->result(), 'y');
        // Without this move the child would be destroyed at the end of the function, and the hold
        // with it.
        holders.push_back(std::move(child));
    }

    // Another workstation deletes the item and stamps the table later than this
    // workstation remembers.
    static void deleteElsewhere(qint64 id)
    {
        Connection other(QStringLiteral("other"));
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        other.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(id));
        other.close();
        QFile stamp(changeStampPath(QStringLiteral("Zasoby")));
        ASSERT_TRUE(stamp.open(QIODevice::WriteOnly));
        // One more than the remembered value, for example 0 becomes 1, so the table counts as
        // changed since the last look.
        const double later = rememberedStamps().item + 1.0;
        quint64 bits;
        std::memcpy(&bits, &later, sizeof bits);
        // The stamp file holds the eight bytes of a double, lowest byte first, whatever the byte
        // order of the machine.
        const quint64 le = qToLittleEndian(bits);
        stamp.write(reinterpret_cast<const char*>(&le), sizeof le);
    }

    // Opens the navigation on the sheet (groups hidden unless asked) without a window.
    static void openLists(bool groupsShown = false)
    {
        firmProfile().groupsShown = groupsShown;
        priceListNavigation().Open();
    }

    // Makes the item the current row of the shared list; false means that the list does not hold
    // it, which tests check before going on.
    static bool locateItem(qint64 id) { return db().adqZasoby.locate(QStringLiteral("ID"), id); }
};
