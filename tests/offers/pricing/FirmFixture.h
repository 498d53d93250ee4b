#pragma once

#include "offers/OfferItem.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

// A firm database in a temporary data folder, open as the firm connection, with a
// price list that the offer items are taken from.
struct FirmFixture : PricingFirmFixture {
    qint64 insert(const QString& table, const QVariantMap& row)
    {
        const QStringList names = row.keys();
        firm.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                         names.join(", ") + QStringLiteral(") VALUES (:") + names.join(", :") + ")",
                     row);
        return firm.lastInsertId();
    }

    qint64 addGroup(const QString& code)
    {
        return insert(QStringLiteral("CenSkup"), {{"Zkratka", code},
                                                  {"Popis", code},
                                                  {"Vlastni", true},
                                                  {"SDPH", false},
                                                  {"Zaok", 0},
                                                  {"Prepocitat", false},
                                                  {"TypHodnoty", 0},
                                                  {"Marze", 0.0},
                                                  {"Rabat", 0.0}});
    }
    // A computed level (fixed = false: typHodnoty/hodnota/vychCena from the level)
    // or a fixed one whose price comes from the item's slots.
    void addLevel(qint64 group, const QString& code, bool fixed, int typHodnoty, double hodnota,
                  int zaok, bool sdph)
    {
        insert(QStringLiteral("CenSkupPol"), {{"IDCenSkup", group},
                                              {"Zkratka", code},
                                              {"Prepocitat", !fixed},
                                              {"TypHodnoty", typHodnoty},
                                              {"Hodnota", hodnota},
                                              {"VychCena", 0},
                                              {"Zaok", zaok},
                                              {"SDPH", sdph},
                                              {"Prevzato", false}});
    }
    // A price-list item with a basic price without VAT, overridden by `values`.
    qint64 addPriceListItem(const QVariantMap& values)
    {
        QVariantMap row = {{"Sklad", 1},        {"Skupina", 1},
                           {"Popis", "Kabel"},  {"NakCena", 0.0},
                           {"PrCenaSDPH", 0.0}, {"PrCenaBDPH", 0.0},
                           {"SDPH", false},     {"SazbaDPH", 21.0},
                           {"Zaok", 0},         {"Prepocitat", false},
                           {"TypHodnoty", 0},   {"Marze", 0.0},
                           {"Rabat", 0.0},      {"CenSkupina", QString()},
                           {"Chyba", false}};
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        return insert(QStringLiteral("Zasoby"), row);
    }
    Dataset priceListItem(qint64 id)
    {
        return firm.query(QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") + QString::number(id));
    }
};

// Appends `item` to a table of the offer card's shape; returns its row.
inline int appendItem(Dataset& items, const OfferItem& item)
{
    const int row = items.appendRow();
    writeOfferItem(items, row, item);
    return row;
}
