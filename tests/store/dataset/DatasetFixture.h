#pragma once

#include "store/Dataset.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <ostream>

// A small price list in memory, with the awkward values the filters and sorts meet:
// Czech letters, texts that differ only in case, nulls and empty texts, dates with
// and without a time of day.
inline Dataset priceListFixture()
{
    Dataset ds({{"ID", FieldType::Integer},
                {"Popis", FieldType::String, 50},
                {"Katalog", FieldType::String},
                {"Cena", FieldType::Double},
                {"SDPH", FieldType::Bool},
                {"Datum", FieldType::DateTime},
                {"Identif", FieldType::String},
                {"Dostupnost", FieldType::String},
                {"Stav", FieldType::Integer}});
    const QVariant null;
    const auto at = [](int y, int m, int d, int h = 0, int mi = 0) {
        return QVariant(QDateTime(QDate(y, m, d), QTime(h, mi)));
    };
    const QList<QVariantList> rows = {
        {1, "Kabel CYKY 3x2,5", "CY-325", 125.5, true, at(2024, 1, 5, 10, 30), "_A_", "S", 0},
        {2, "Jistič 16A", "JB16", 89.0, false, at(2024, 1, 5), "_A_B_", "O", 1},
        {3, "čidlo pohybu", "ČP-1", 450.0, true, at(2024, 1, 6), "_B_", null, 3},
        {4, "Chránič 40A", null, 1200.0, true, null, null, "S", 2},
        {5, "Zásuvka 230V", "ZAS'1", null, false, at(2023, 12, 31, 23, 59), "", "X", 3},
        {6, "kabel UTP", "UTP5", 15.25, false, at(2024, 1, 4), "_C_", "S", 6},
        {7, null, "X", 0.0, null, at(2024, 1, 7), "_A_", "", 0},
        {8, "Řadová svorka", "RS 10", -3.5, true, at(2024, 2, 1), "_AB_", "P", 1},
    };
    for (const QVariantList& values : rows) {
        const int row = ds.appendRow();
        for (int f = 0; f < values.size(); ++f)
            ds.setValue(row, f, values[f]);
    }
    return ds;
}

// IDs of the rows in view order.
inline QList<int> viewIds(const Dataset& ds)
{
    QList<int> ids;
    for (int r = 0; r < ds.rowCount(); ++r)
        ids << int(ds.integer(r, 0));
    return ids;
}
