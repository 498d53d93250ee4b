/*
 * Gives each offer-list test a firm database, a reset list and profile, and helpers that play both
 * the local user and other workstations. Offers are inserted straight through the agenda
 * connection, while the list is read through the one dataset that OfferList::query() returns. That
 * dataset and firmProfile() are shared between tests, so SetUp and TearDown both put state back.
 * Foreign locks come from child processes kept until TearDown, and foreign deletes from a second
 * connection to the same database.
 */
#pragma once

#include "offers/OfferList.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/OleDate.h"
#include "store/Schema.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A firm FIRMA1 on the shared firm connection, with offers (each with one item and
// one document link), locks held by another process and deletes made elsewhere.
struct OfferListFixture : FirmDatabaseFixture {
    // Keeps the lock-holding children alive after holdLock returns; a local pointer would destroy
    // them at once.
    std::vector<std::unique_ptr<ChildProcess>> holders;

    void SetUp() override
    {
        // The base comes first, since applying the filter below needs the firm connection.
        FirmDatabaseFixture::SetUp();
        firmProfile() = FirmProfile();
        offerList().applyFilter(OfferFilter{.active = false});
    }

    void TearDown() override
    {
        // The children go and the list is closed before the base takes down the database they use.
        // Marks and filter are cleared separately, as the shared dataset would otherwise carry
        // them into the next test.
        holders.clear();
        OfferList::query().close();
        OfferList::query().clearMarks();
        OfferList::query().clearFilter();
        firmProfile() = FirmProfile();
        FirmDatabaseFixture::TearDown();
    }

    // The defaults describe an unsettled offer without a validity date, so a test names only the
    // fields it cares about, usually with a distinct doklad to recognise in listed().
    struct Offer {
        QString doklad;
        QString firm = QStringLiteral("Alfa s.r.o.");
        int state = 1;
        double withoutVat = 0;
        double withVat = 0;
        double profit = 0;
        QDateTime issued = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        QDateTime valid{};   // null: no validity date
        QDateTime settled{}; // null: not settled
        qint64 address = 0;
        QString popis = QStringLiteral("Kamerový systém");
    };

    // An invalid date becomes an empty QVariant, stored as NULL. A valid one becomes an OLE day
    // number: midnight on 1 March 2024 is 45352, counted from 30 December 1899.
    static QVariant day(const QDateTime& d)
    {
        return d.isValid() ? QVariant(toOleDate(d)) : QVariant();
    }

    static qint64 offer(const Offer& o)
    {
        Connection& c = db().agenda;
        c.execute(QStringLiteral(
                      "INSERT INTO Nabidky (Doklad, AdrNazev, AdrCislo, Popis, IDStav, CelkemBDPH, "
                      "Celkem, Zisk, DatVystaveni, DatPlatnosti, DatVyrizeni) VALUES (:Doklad, "
                      ":AdrNazev, :AdrCislo, :Popis, :IDStav, :B, :S, :Z, :Vyst, :Plat, :Vyr)"),
                  {{QStringLiteral("Doklad"), o.doklad},
                   {QStringLiteral("AdrNazev"), o.firm},
                   {QStringLiteral("AdrCislo"), o.address},
                   {QStringLiteral("Popis"), o.popis},
                   {QStringLiteral("IDStav"), o.state},
                   {QStringLiteral("B"), o.withoutVat},
                   {QStringLiteral("S"), o.withVat},
                   {QStringLiteral("Z"), o.profit},
                   {QStringLiteral("Vyst"), day(o.issued)},
                   {QStringLiteral("Plat"), day(o.valid)},
                   {QStringLiteral("Vyr"), day(o.settled)}});
        // Read right after the offer's insert and on the same connection, because @@IDENTITY holds
        // the last generated number and the inserts below could replace it.
        const qint64 id = c.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO NabPolozky (CisloNab, Popis) VALUES (:N, 'Kabel')"),
                  {{QStringLiteral("N"), id}});
        c.execute(QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES "
                                 "(:N, 'Výkres', 'vykres.pdf')"),
                  {{QStringLiteral("N"), id}});
        return id;
    }

    // The offer with its item and document rows: 3 while all exist, 0 when gone.
    static int rowsOf(qint64 id)
    {
        const QString key = QString::number(id);
        Connection& c = db().agenda;
        // The three counts are added, so a 1 or 2 means a partial delete, for example an offer
        // gone with its item and document left behind.
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Nabidky WHERE ID = ") + key).toInt() +
               c.scalar(QStringLiteral("SELECT COUNT(*) FROM NabPolozky WHERE CisloNab = ") + key)
                   .toInt() +
               c.scalar(QStringLiteral("SELECT COUNT(*) FROM DokumentyNab WHERE CisloNab = ") + key)
                   .toInt();
    }

    static Dataset& list() { return OfferList::query(); }
    static qint64 currentId() { return offerList().currentId(); }
    static bool locate(qint64 id) { return list().locate(QStringLiteral("ID"), id); }
    static void mark(qint64 id) { list().setMarked(list().find(QStringLiteral("ID"), id), true); }
    // The Doklad values of the listed rows, in list order.
    static QStringList listed()
    {
        QStringList out;
        for (int r = 0; r < list().rowCount(); ++r)
            out << list().text(r, QStringLiteral("Doklad"));
        return out;
    }

    // Another workstation has the offer's card open.
    void holdLock(qint64 id)
    {
        // The path is worked out here and captured by value, so the child needs nothing from this
        // function's locals.
        const QString path = recordLockPath(QString::fromLatin1(LockPart::Nabidky), id);
        auto child =
            std::make_unique<ChildProcess>([path] { return CreateLockFile(path) ? 'y' : 'n'; });
        // The lock must really be held before the test goes on. ASSERT leaves only this function,
        // which has to return void for it to compile.
        ASSERT_EQ(child->result(), 'y');
        holders.push_back(std::move(child));
    }

    // Removes only the offer row, through a separate connection, so the list is not involved in
    // the delete and may still hold the row. The item and document rows are not deleted by this
    // statement.
    static void deleteElsewhere(qint64 id)
    {
        Connection other(QStringLiteral("other"));
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        other.execute(QStringLiteral("DELETE FROM Nabidky WHERE ID = ") + QString::number(id));
        other.close();
    }
};
