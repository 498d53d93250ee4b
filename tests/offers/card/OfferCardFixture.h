/*
 * Prepares a firm database for the offer card tests and gives them short ways to fill and read it.
 * SetUp resets the shared settings, profile and user and opens the offer list; addOffer and
 * addItem then write rows directly with SQL, past the card. The card and the helpers share the
 * global agenda connection and the list dataset, so addOffer re-reads the list and leaves it
 * standing on the new row. What a test expects is compared as text through rows and viewColumn.
 */
#pragma once

#include "offers/OfferCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Numbering.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// An open firm with the offers' number series and the offer list's query open,
// and helpers that leave offers, items and links as an earlier session would.
struct OfferCardFixture : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        // The series has to exist before a card takes an automatic number from it; the tests that
        // need a missing series delete it again.
        createNumberingSeries(db().agenda);
        firmSettings() = FirmSettings();
        // These rates differ on purpose from the 20 and 10 that addOffer stores, so a test can
        // tell whether a card took the offer's rates or the settings'.
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
        firmSettings().roundOfferTotal = true;
        firmProfile() = FirmProfile();
        firmProfile().offerPrintOnCreate = false;
        app().userNumber = 7;
        app().userName = QStringLiteral("Eva");
        openList();
    }
    void TearDown() override
    {
        // The datasets are emptied before closeAll because the list's query was given a pointer to
        // the connection that is closed there.
        db().adqNabidky = Dataset();
        db().adqAdresar = Dataset();
        db().closeAll();
        firmProfile() = FirmProfile();
        FirmDatabaseFixture::TearDown();
    }
    static Connection& firm() { return db().agenda; }
    static Dataset& list() { return db().adqNabidky; }

    static void openList()
    {
        list() = Dataset();
        list().setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        list().open();
        list().first();
    }
    // An offer as an earlier session stored it; the list is re-read and stands on it.
    static qint64 addOffer(const QString& doklad, const QVariantMap& extra = {})
    {
        QVariantMap p{{"Doklad", doklad},
                      {"Popis", QString("Popis " + doklad)},
                      {"Nadpis", "Nabídka služeb"},
                      {"IDStav", 1},
                      {"SazDPHZakl", 20.0},
                      {"SazDPHSniz", 10.0},
                      {"NabZaok", 0},
                      {"CenHladAdr", false},
                      {"CenHladina", "VO"},
                      {"DatVystaveni", QDate(2025, 3, 1)}};
        // insert() replaces the value of an existing key, so extra overrides the defaults:
        // {"IDStav", 3} stores 3 instead of 1.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            p.insert(it.key(), it.value());
        // The keys serve both as column names and as placeholders, so a further column in extra
        // needs no change to the SQL. They go into the statement unescaped and must be plain
        // column names.
        QStringList names = p.keys();
        firm().execute("INSERT INTO Nabidky (" + names.join(", ") +
                           ") VALUES (:" + names.join(", :") + ")",
                       p);
        const qint64 id = firm().lastInsertId();
        list().requery();
        list().locate("ID", id);
        return id;
    }
    static qint64 addItem(qint64 offer, const QString& popis, qint64 poradi, double net = 100,
                          double rate = 20)
    {
        // net is the base of the whole row, not of one unit: 100 at 20 percent stores a VAT of 20.
        // The quantity 2 and the purchase price 30 are fixed.
        firm().execute("INSERT INTO NabPolozky (CisloNab, Popis, Poradi, PCBDPHPOL, PocetMJ, "
                       "NakCena, SazbaDPH, VyseDPHPol) VALUES (:C, :P, :O, :N, 2, 30, :R, :V)",
                       {{"C", offer},
                        {"P", popis},
                        {"O", poradi},
                        {"N", net},
                        {"R", rate},
                        {"V", net * rate / 100}});
        return firm().lastInsertId();
    }
    static QStringList rows(const QString& sql)
    {
        // Each row becomes one string with its cells joined by a bar, such as "Kabel|1"; a query
        // without rows gives an empty list.
        const Dataset ds = firm().query(sql);
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < ds.fieldCount(); ++f)
                cells << ds.text(r, f);
            out << cells.join(u'|');
        }
        return out;
    }
    static QString seriesNext()
    {
        // Cislo is the number to be given next: 1 while the series is untouched, 2 after NB00001.
        return firm().scalar("SELECT Cislo FROM CisRady WHERE ModulOzn = 'NB'").toString();
    }
    static OfferItem item(const QString& popis, double net = 50)
    {
        // Built in memory only. With the default net of 50 the VAT is 10.5 and the total 60.5;
        // poradi is left for the caller to set.
        OfferItem i;
        i.popis = popis;
        i.pocetMJ = 1;
        i.nakCena = 10;
        i.sazbaDPH = 21;
        i.pcbdphPol = net;
        i.vyseDPHPol = net * 0.21;
        i.pcsdphPol = net * 1.21;
        return i;
    }
    static QStringList viewColumn(const Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, field);
        return out;
    }
};
