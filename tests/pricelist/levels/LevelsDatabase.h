/*
 * Gives the price level and price group tests a firm database together with short helpers to fill
 * and read it. The add functions write rows straight through SQL and return the new ID, bypassing
 * the checks of the code under test, so inconsistent data can be set up on purpose. rows and count
 * read the result back from the database. SetUp and TearDown also reset the two datasets in the
 * global db(), which would otherwise carry rows and a current position from one test to the next.
 */
#pragma once

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

// A firm database of the current schema as the open firm, with helpers that write
// price levels, price groups, items and addresses the way another workstation
// (or an earlier session) would have left them.
struct LevelsDatabase : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        db().adqCenHlad = Dataset();
        db().adqCenSkup = Dataset();
    }
    void TearDown() override
    {
        // Goes in the reverse order of the set-up: datasets first, then the connections, and the
        // base fixture last.
        db().adqCenHlad = Dataset();
        db().adqCenSkup = Dataset();
        db().closeAll();
        FirmDatabaseFixture::TearDown();
    }

    static Connection& firm() { return db().agenda; }

    // A level: hodnota, typHodnoty, vychCena, zaok, sdph, fixed.
    qint64 addLevel(const QString& code, double hodnota = 10, int typ = 0, int vych = 0,
                    int zaok = 0, bool sdph = false, bool fixed = false,
                    const QString& popis = QString())
    {
        // A popis that was not passed is null and becomes "SL popis" for the code SL; an empty but
        // non-null text is stored as given. fixed is written inverted into Prepocitat.
        firm().execute(
            "INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
            "VychCena) VALUES (:Zkratka, :Popis, :Hodnota, :SDPH, :Prepocitat, :Zaok, :Typ, :Vych)",
            {{"Zkratka", code},
             {"Popis", popis.isNull() ? QString(code + " popis") : popis},
             {"Hodnota", hodnota},
             {"SDPH", sdph},
             {"Prepocitat", !fixed},
             {"Zaok", zaok},
             {"Typ", typ},
             {"Vych", vych}});
        return firm().lastInsertId();
    }
    // The pricing settings are zero, and by default vlastni leaves them to the items.
    qint64 addGroup(const QString& code, bool vlastni = true)
    {
        firm().execute(
            "INSERT INTO CenSkup (Zkratka, Popis, Marze, Rabat, SDPH, Prepocitat, "
            "Zaok, Vlastni, TypHodnoty) VALUES (:Zkratka, :Popis, 0, 0, 0, 0, 0, "
            ":Vlastni, 0)",
            {{"Zkratka", code}, {"Popis", QString(code + " skupina")}, {"Vlastni", vlastni}});
        return firm().lastInsertId();
    }
    // A level row of a group with its own values.
    qint64 addGroupLevel(qint64 group, const QString& code, bool prevzato, double hodnota = 10,
                         int typ = 0, int vych = 0, int zaok = 0, bool sdph = false,
                         bool fixed = false)
    {
        // prevzato marks the row as taking its values from the CenHlad level, but nothing is
        // copied here. A consistent row needs matching arguments, such as B with 20 in both
        // places.
        firm().execute("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, "
                       "VychCena, Prevzato, Zaok, Prepocitat, SDPH) VALUES (:G, :Zkratka, "
                       ":Hodnota, :Typ, :Vych, :Prevzato, :Zaok, :Prepocitat, :SDPH)",
                       {{"G", group},
                        {"Zkratka", code},
                        {"Hodnota", hodnota},
                        {"Typ", typ},
                        {"Vych", vych},
                        {"Prevzato", prevzato},
                        {"Zaok", zaok},
                        {"Prepocitat", !fixed},
                        {"SDPH", sdph}});
        return firm().lastInsertId();
    }
    // The slots receive level codes without prices, and the group is given by its code and not by
    // its ID.
    qint64 addItem(const QString& popis, const QString& hlad1 = {}, const QString& hlad2 = {},
                   const QString& hlad3 = {}, const QString& skupina = {})
    {
        firm().execute(
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, CenHlad1, CenHlad2, CenHlad3, "
            "CenSkupina) VALUES (1, 1, :Popis, :H1, :H2, :H3, :S)",
            {{"Popis", popis}, {"H1", hlad1}, {"H2", hlad2}, {"H3", hlad3}, {"S", skupina}});
        return firm().lastInsertId();
    }
    qint64 addAddress(const QString& nazev, const QString& cenHladina)
    {
        firm().execute("INSERT INTO Adresar (Nazev, CenHladina) VALUES (:N, :H)",
                       {{"N", nazev}, {"H", cenHladina}});
        return firm().lastInsertId();
    }

    // One text column of a select, joined by "|" per row and listed in order.
    static QStringList rows(const QString& sql)
    {
        // Booleans appear as -1 and 0, so a row may read "VO|Velkoobchod|0|1|100|-1". A select
        // without ORDER BY has no guaranteed row order to compare with.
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
    static qint64 count(const QString& sql) { return firm().scalar(sql).toLongLong(); }
};
