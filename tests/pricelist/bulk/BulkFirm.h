/*
 * Sets up a small price list for tests of bulk runs and gives them the means to fill it, read it
 * back and interrupt a run. SetUp creates the sheets and groups, addItem puts items into them, and
 * marked() turns item ids into the selection a run takes. Results are read with fresh queries,
 * either on the firm's own connection or on a second one. PressingProgress is handed to the run as
 * its progress display and raises the global cancel flag from inside a progress report, so an
 * abort happens at a known point.
 */
#pragma once

#include "pricelist/BulkRun.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/QtPrinters.h"

#include <QVariantMap>
#include <functional>

// A firm with two sheets (each with its basic group and one more group) and the
// VAT rates 21 and 12, with helpers for items and price groups.
struct BulkFirm : PricingFirmFixture {
    qint64 sheet1 = 0, sheet2 = 0, basic1 = 0, group1 = 0, basic2 = 0, group2 = 0;

    // Sheets are created before their groups because each group row stores the id of its sheet.
    void SetUp() override
    {
        PricingFirmFixture::SetUp();
        sheet1 = addSheet("Elektro");
        sheet2 = addSheet("Voda");
        basic1 = addGroup(sheet1, "# Nezařazeno #", true);
        group1 = addGroup(sheet1, "Kabely", false);
        basic2 = addGroup(sheet2, "# Nezařazeno #", true);
        group2 = addGroup(sheet2, "Trubky", false);
    }
    // The cancel flag is global. A run started by the next test would find it raised if an aborted
    // one had left it so.
    void TearDown() override
    {
        app().cancelRequested = false;
        PricingFirmFixture::TearDown();
    }

    qint64 addSheet(const QString& name)
    {
        firm.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES (:N, 1)", {{"N", name}});
        return firm.lastInsertId();
    }
    qint64 addGroup(qint64 sheet, const QString& name, bool basic)
    {
        firm.execute("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:S, :N, '', :Z)",
                     {{"S", sheet}, {"N", name}, {"Z", basic}});
        return firm.lastInsertId();
    }
    // The code is bound once and used twice, for Zkratka and for Popis.
    qint64 addPriceGroup(const QString& code, bool vlastni = true)
    {
        firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni, SDPH, Zaok, Prepocitat, "
                     "TypHodnoty, Marze, Rabat) VALUES (:Z, :Z, :V, 0, 0, 0, 0, 0, 0)",
                     {{"Z", code}, {"V", vlastni}});
        return firm.lastInsertId();
    }
    // An item in group1 with neutral pricing values, overridden by `values`.
    qint64 addItem(const QString& popis, const QVariantMap& values = {})
    {
        QVariantMap row = {{"Sklad", sheet1},     {"Skupina", group1}, {"Popis", popis},
                           {"NakCena", 0.0},      {"PrCenaSDPH", 0.0}, {"PrCenaBDPH", 0.0},
                           {"SDPH", false},       {"SazbaDPH", 21.0},  {"Zaok", 0},
                           {"Prepocitat", false}, {"TypHodnoty", 0},   {"Marze", 0.0},
                           {"Rabat", 0.0},        {"CenSkupina", ""},  {"Chyba", false},
                           {"Identif", ""},       {"Znacka", 0.0}};
        // A key already in the row is replaced and a new one becomes an extra column: {"Skupina",
        // basic1} moves the item out of group1, while {"Katalog", "K1"} adds Katalog. An item on
        // another sheet needs both Sklad and Skupina.
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        // Column names and placeholders come from the same key list, so they stay in step: Chyba
        // and Identif give "Chyba, Identif" and ":Chyba, :Identif". The keys go into the SQL as
        // they are and must be real column names.
        const QStringList names = row.keys();
        firm.execute("INSERT INTO Zasoby (" + names.join(", ") + ") VALUES (:" + names.join(", :") +
                         ")",
                     row);
        return firm.lastInsertId();
    }
    // Queries again on each call, so a value read after a run is the stored one.
    Dataset item(qint64 id)
    {
        return firm.query("SELECT * FROM Zasoby WHERE ID = " + QString::number(id));
    }
    double number(qint64 id, const char* field) { return item(id).number(0, field); }
    // Only the first column is taken. The rows come in the order of the statement, so a comparison
    // of several rows needs an ORDER BY.
    QStringList column(const QString& sql)
    {
        const Dataset d = firm.query(sql);
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, 0);
        return out;
    }
    // What another workstation reads: its own connection to the firm's file.
    QStringList seenElsewhere(const QString& sql)
    {
        // A separate connection does not see changes still held in an open transaction, so this
        // shows that the run has committed its work.
        Connection other(QStringLiteral("elsewhere"));
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        const Dataset d = other.query(sql);
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, 0);
        return out;
    }
    static BulkSelection marked(const QList<qint64>& ids)
    {
        BulkSelection s;
        s.mode = BulkRunMode::MarkedItems;
        s.itemIds = ids;
        return s;
    }
};

// Presses "Přerušit" once when the progress reaches `at`, and records the phases.
struct PressingProgress : BulkProgress {
    // -1 means never, as long as the run reports no negative progress.
    qint64 at = -1;
    QStringList phases;
    QStringList groups;
    qint64 maximum = 0, value = 0;
    void setPhase(const QString& text) override { phases << text; }
    void setGroup(const QString& text) override { groups << text; }
    void setMaximum(qint64 m) override { maximum = m; }
    // Only raises the flag; the run notices it at its own next test, so more items than `at` may
    // be done. Setting `at` back to -1 keeps later reports from raising it again, and a second
    // abort needs a new value.
    void setProgress(qint64 v) override
    {
        value = v;
        if (v == at) {
            app().cancelRequested = true;
            at = -1;
        }
    }
};
