/*
 * Builds offers directly in the firm database with SQL and puts the shared offer list on them, so
 * tests of offer versions start from known rows. An offer is made in three steps: its row, its
 * lines, and then its totals, which ComputeOfferTotals works out from the stored lines and which
 * are written back to the row. The helpers are static and work on the global db().agenda
 * connection, so they need the base SetUp to have run. The offer list, the firm profile and the
 * settings are global too, which is why SetUp and TearDown put them into a known state.
 */
#pragma once

#include "offers/OfferList.h"
#include "offers/OfferTotals.h"
#include "offers/OfferVersions.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Numbering.h"
#include "store/OleDate.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <gtest/gtest.h>

// A firm with offers stored as the card stores them (rates 21 and 12, no rounding
// of the total), items with the optional mark, and the offer list open.
struct VersionsFixture : FirmDatabaseFixture {
    // The base goes first because the numbering series is created through db().agenda. The filter
    // is applied last, with the settings and the user already in place.
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        createNumberingSeries(db().agenda);
        useVat21And12();
        firmSettings().roundOfferTotal = false;
        firmProfile() = FirmProfile();
        app().userNumber = 3;
        app().userName = QStringLiteral("Jana");
        offerList().applyFilter(OfferFilter{.active = false});
    }
    // The list's query, its marks and adqNabidky are reached through globals and outlive the
    // fixture object. They are closed and emptied before the base TearDown, so that rows or marks
    // of one test do not turn up in the next.
    void TearDown() override
    {
        OfferList::query().close();
        OfferList::query().clearMarks();
        db().adqNabidky = Dataset();
        firmProfile() = FirmProfile();
        FirmDatabaseFixture::TearDown();
    }

    // One line: rate, line without VAT, VAT of the line, purchase price per unit,
    // quantity, optional, cost item. The line with VAT is net + VAT.
    struct Line {
        double rate = 21;
        double net = 0;
        double vat = 0;
        double purchase = 0;
        // Must not be zero: addLine divides by it to get the prices per unit.
        double quantity = 1;
        bool optional = false;
        bool cost = false;
        QString popis = QStringLiteral("Položka");
    };

    // Stores the offer at version 1 without its totals; offerWith adds them once the lines exist.
    // A test that calls this directly has to call storeTotals itself if it reads them.
    static qint64 addOffer(const QString& doklad, int state = 1)
    {
        firm().execute(
            QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrNazev, IDStav, "
                           "SazDPHZakl, SazDPHSniz, NabZaok, DatVystaveni, Verze) VALUES "
                           "(:Doklad, :Popis, 'Elektro Dvořák', :IDStav, 21, 12, 0, "
                           ":Vyst, 1)"),
            {{QStringLiteral("Doklad"), doklad},
             {QStringLiteral("Popis"), QString(QStringLiteral("Kamery ") + doklad)},
             {QStringLiteral("IDStav"), state},
             {QStringLiteral("Vyst"), QDate(2026, 11, 2)}});
        return firm().lastInsertId();
    }
    // Derives the gross and unit prices from the line. With net 100, VAT 21 and quantity 2 it
    // stores 121 with VAT, 50 per unit without VAT and 60.5 with it.
    static void addLine(qint64 offer, const Line& l, int poradi)
    {
        firm().execute(
            QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, SazbaDPH, PCBDPHPOL, "
                           "VyseDPHPol, PCSDPHPOL, NakCena, PocetMJ, PCBDPHMJ, PCSDPHMJ, Sleva, "
                           "Nakladova, Volitelna) VALUES (:C, :O, :P, :R, :N, :V, :G, :K, :Q, :NM, "
                           ":GM, 0, :Cost, :Opt)"),
            {{QStringLiteral("C"), offer},
             {QStringLiteral("O"), poradi},
             {QStringLiteral("P"), l.popis},
             {QStringLiteral("R"), l.rate},
             {QStringLiteral("N"), l.net},
             {QStringLiteral("V"), l.vat},
             {QStringLiteral("G"), l.net + l.vat},
             {QStringLiteral("K"), l.purchase},
             {QStringLiteral("Q"), l.quantity},
             {QStringLiteral("NM"), l.net / l.quantity},
             {QStringLiteral("GM"), (l.net + l.vat) / l.quantity},
             {QStringLiteral("Cost"), l.cost},
             {QStringLiteral("Opt"), l.optional}});
    }
    // The offer with its lines, its totals stored as the card computes them.
    static qint64 offerWith(const QString& doklad, const QList<Line>& lines, int state = 1)
    {
        const qint64 id = addOffer(doklad, state);
        // Lines are numbered from 1 in the order of the list.
        int poradi = 1;
        for (const Line& l : lines)
            addLine(id, l, poradi++);
        // Has to follow the last addLine, since the totals are computed from the rows found in
        // NabPolozky at this moment.
        storeTotals(id);
        return id;
    }
    // The rates 21 and 12 and the rounding 0 repeat what addOffer writes to SazDPHZakl, SazDPHSniz
    // and NabZaok; change both places together, or the stored totals stop matching their offer.
    static OfferTotals totalsOf(qint64 id)
    {
        return ComputeOfferTotals(
            firm().query(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") +
                         QString::number(id)),
            21, 12, 0);
    }
    // Reads the lines afresh, so it can be called again after a test has changed them.
    static void storeTotals(qint64 id)
    {
        const OfferTotals t = totalsOf(id);
        firm().execute(QStringLiteral("UPDATE Nabidky SET Celkem = :S, CelkemBDPH = :B, Zisk = :Z, "
                                      "CelkemNC = :N WHERE ID = ") +
                           QString::number(id),
                       {{QStringLiteral("S"), t.celkem},
                        {QStringLiteral("B"), t.celkemBDPH},
                        {QStringLiteral("Z"), t.zisk},
                        {QStringLiteral("N"), t.celkemNC}});
    }
    // Moves to the first record before returning, so the caller can read the fields of the offer
    // straight away.
    static Dataset offerRow(qint64 id)
    {
        Dataset row =
            firm().query(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") + QString::number(id));
        row.first();
        return row;
    }
    // Meant for statements that yield a single number, such as SELECT COUNT(*).
    static int count(const QString& sql) { return firm().scalar(sql).toInt(); }
    static Connection& firm() { return db().agenda; }
    // The offer list open and standing on `id`.
    static void listOn(qint64 id)
    {
        // Opening comes first, so that locate searches a list that can already hold the offers the
        // test has just inserted.
        offerList().open();
        OfferList::query().locate(QStringLiteral("ID"), id);
    }
};
