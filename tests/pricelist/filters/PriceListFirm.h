/*
 * Gives the price-list tests their common ground: short helpers that insert rows through the
 * shared agenda connection, and readers that turn datasets into string lists for comparison. The
 * helpers are static because they work on the shared data module and not on the fixture object.
 * That state outlives a single test, so the teardown has to reset it.
 */
#pragma once

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

// A firm database of the current version in a temporary data folder, open on the
// shared firm connection, with helpers to put identifiers, items and named
// settings into it.
struct PriceListFirm : FirmDatabaseFixture {
    // Datasets are closed first, then the connections, and the base class comes last, as its own
    // cleanup follows on from that.
    void TearDown() override
    {
        DataModule::closeFree(db().agendaFree1);
        db().adqZasoby.close();
        // The filter is a setting of the shared dataset. Left in place, it could hide rows from
        // the next test that opens the list.
        db().adqZasoby.clearFilter();
        db().adqCenSkup.close();
        db().closeAll();
        FirmDatabaseFixture::TearDown();
    }

    static qint64 addIdentifier(const QString& code, const QString& popis = QString())
    {
        db().agenda.execute(QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) "
                                           "VALUES (:Zkratka, :Popis, 0)"),
                            {{"Zkratka", code}, {"Popis", popis}});
        // Must be read right after the insert, before another insert on this connection replaces
        // it.
        return db().agenda.lastInsertId();
    }
    // Codes of SezIdentif in ID order.
    static QStringList identifierCodes()
    {
        const Dataset ds =
            db().agenda.query(QStringLiteral("SELECT Zkratka FROM SezIdentif ORDER BY ID"));
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, 0);
        return out;
    }
    // Adds one item and returns its ID. Texts are bound as parameters, so apostrophes in them need
    // no care.
    static qint64 addItem(const QString& popis, const QString& katalog = QString(),
                          const QString& identif = QString(), const QString& dostupnost = QString(),
                          const QString& cenSkupina = QString())
    {
        // Sklad and Skupina are fixed at 1, so every item added here lands in the same group.
        db().agenda.execute(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, Identif, "
                           "Dostupnost, CenSkupina) VALUES (1, 1, :Popis, :Katalog, :Identif, "
                           ":Dostupnost, :CenSkupina)"),
            {{"Popis", popis},
             {"Katalog", katalog},
             {"Identif", identif},
             {"Dostupnost", dostupnost},
             {"CenSkupina", cenSkupina}});
        return db().agenda.lastInsertId();
    }
    // The price-list window's item query over every item.
    static Dataset& openItems()
    {
        // Returns the shared dataset itself, not a copy: a second call in the same test reopens
        // the same object.
        Dataset& items = db().adqZasoby;
        // Ordering by ID makes the rows follow the order in which a test added them.
        items.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
        items.open();
        return items;
    }
    // Popis of the rows a dataset shows, in view order.
    static QStringList shown(const Dataset& items)
    {
        QStringList out;
        for (int r = 0; r < items.rowCount(); ++r)
            out << items.text(r, QStringLiteral("Popis"));
        return out;
    }
    // Writes the row directly, so a test can choose the owner freely without changing the current
    // user profile. The stored value is the same for each row.
    static qint64 addSetting(int module, const QString& name, const QString& konfigurace)
    {
        db().agenda.execute(QStringLiteral("INSERT INTO Filtry (IDModulu, Nazev, Konfigurace, "
                                           "Hodnota) VALUES (:M, :N, :K, 'x=1')"),
                            {{"M", module}, {"N", name}, {"K", konfigurace}});
        return db().agenda.lastInsertId();
    }
};
