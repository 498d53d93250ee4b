/*
 * Tests Czech text order, first in the CzechCollation functions and then in the sorting of a
 * dataset. compare, and the byte keys made by sortKey, are held against Qt's collator over pairs
 * of words. The dataset tests sort small tables and the price list, and read the result back as
 * texts or ids in view order. They also cover what sorting has to leave intact: the filter, the
 * current record and the storage order of equal values.
 */
#include "DatasetFixture.h"
#include "store/CzechCollation.h"

#include <QCollator>
#include <gtest/gtest.h>

namespace {

// Gives the texts the IDs 1, 2, 3 and so on, so an ID tells the storage position after a sort. A
// null QString leaves Popis unset, which makes a null field.
Dataset textTable(const QStringList& texts)
{
    Dataset ds({{"ID", FieldType::Integer}, {"Popis", FieldType::String}});
    for (int i = 0; i < texts.size(); ++i) {
        const int row = ds.appendRow();
        ds.setValue(row, 0, i + 1);
        if (!texts[i].isNull())
            ds.setValue(row, 1, texts[i]);
    }
    return ds;
}

QStringList texts(const Dataset& ds)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.text(r, 1);
    return out;
}

TEST(CzechCollation, OrdersCzechLettersAndIgnoresCase)
{
    // Each pair is in strict order. Ch is a letter after h, hence "hůl" before "Chata"; č, ř, š
    // and ž are letters of their own; the accent of á counts only when the letters are otherwise
    // equal, so "abeceda" comes before "Ábel" by c before l.
    const char* ordered[][2] = {
        {"Cukr", "čep"},   {"čep", "Dům"},      {"Hrad", "chata"}, {"hůl", "Chata"},
        {"chata", "Ivan"}, {"Rys", "řeka"},     {"Řeka", "sova"},  {"Sova", "Šiška"},
        {"zima", "Žába"},  {"abeceda", "Ábel"}, {"", "a"},         {"Zámek", "žárovka"},
    };
    for (const auto& pair : ordered) {
        const QString a = QString::fromUtf8(pair[0]), b = QString::fromUtf8(pair[1]);
        EXPECT_LT(CzechCollation::compare(a, b), 0) << pair[0] << " < " << pair[1];
        EXPECT_GT(CzechCollation::compare(b, a), 0) << pair[1] << " > " << pair[0];
    }
    EXPECT_EQ(CzechCollation::compare(QStringLiteral("ŘEKA"), QStringLiteral("řeka")), 0);
}

// The list order must not drift from the order Qt's collator (and with it the
// database's collation) gives, and the sort keys must agree with compare().
TEST(CzechCollation, KeysAndCompareAgreeWithQtCollator)
{
    QCollator qt(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    const QStringList words =
        QString::fromUtf8(
            "Cihla|čep|CH|ch|h|Hřebík|chleba|Ráj|řeka|Zámek|žárovka|kabel CYKY 3x2,5|Kabel|ábc|abd|"
            "ac|a b|ab|a-b|1a|10|2|Ø 20 mm|ďábel|ťuk|ňadra|ů|ú|Ůl|e|é|ě|Ě|x|ß|ss||Straße")
            .split(QLatin1Char('|'));
    // Comparison functions promise just the sign of the result, so signs are compared.
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const QString& a : words) {
        // The keys are kept in named variables because compareKeys is given raw pointers into
        // them.
        const QByteArray ka = CzechCollation::sortKey(a);
        for (const QString& b : words) {
            const int expected = sign(qt.compare(a, b));
            EXPECT_EQ(sign(CzechCollation::compare(a, b)), expected)
                << a.toStdString() << " / " << b.toStdString();
            const QByteArray kb = CzechCollation::sortKey(b);
            EXPECT_EQ(sign(CzechCollation::compareKeys(
                          reinterpret_cast<const uint8_t*>(ka.constData()), int(ka.size()),
                          reinterpret_cast<const uint8_t*>(kb.constData()), int(kb.size()))),
                      expected)
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST(DatasetSort, TextsByCzechRulesBothWays)
{
    Dataset ds = textTable({"Žába", "chata", "Čep", "Cukr", "Hrad", "řeka", "Rys", "šiška", "Sova",
                            "Ábel", "abeceda", "Ivan", "dům", QString()});
    ds.sortBy(QStringLiteral("popis")); // the field name is matched without regard to case
    const QStringList ascending = {"",      "abeceda", "Ábel", "Cukr", "Čep",  "dům",   "Hrad",
                                   "chata", "Ivan",    "Rys",  "řeka", "Sova", "šiška", "Žába"};
    EXPECT_EQ(texts(ds), ascending);
    EXPECT_TRUE(ds.isNull(0, 1)); // null first
    ds.sortBy(QStringLiteral("Popis"), false);
    // Plain reversal works here since no two of the texts are equal.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(texts(ds), descending);
    EXPECT_TRUE(ds.isNull(ds.rowCount() - 1, 1)); // and last when descending
    // An empty field name brings back storage order.
    ds.sortBy(QString());
    EXPECT_EQ(viewIds(ds), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(DatasetSort, EqualValuesKeepStorageOrderInBothDirections)
{
    Dataset ds = textTable({"b", "ABC", "a", "abc", "Abc", "b"});
    ds.sortBy(QStringLiteral("Popis"));
    EXPECT_EQ(viewIds(ds), (QList<int>{3, 2, 4, 5, 1, 6}));
    // Not the reverse of the list above: the groups b, abc and a change places, but within each
    // group the ids still rise: 1, 6, then 2, 4, 5, then 3.
    ds.sortBy(QStringLiteral("Popis"), false);
    EXPECT_EQ(viewIds(ds), (QList<int>{1, 6, 2, 4, 5, 3}));
}

TEST(DatasetSort, NumbersDatesAndYesNoByValueNullsFirst)
{
    Dataset ds = priceListFixture();
    // Row 5 has no price and comes before even the negative -3.5 of row 8 and the zero of row 7.
    ds.sortBy(QStringLiteral("Cena"));
    EXPECT_EQ(viewIds(ds), (QList<int>{5, 8, 7, 6, 2, 1, 3, 4}));
    ds.sortBy(QStringLiteral("Cena"), false);
    EXPECT_EQ(viewIds(ds), (QList<int>{4, 3, 1, 2, 6, 7, 8, 5}));
    ds.sortBy(QStringLiteral("Datum"));
    EXPECT_EQ(viewIds(ds), (QList<int>{4, 5, 6, 2, 1, 3, 7, 8}));
    ds.sortBy(QStringLiteral("SDPH"));
    EXPECT_EQ(viewIds(ds), (QList<int>{7, 2, 5, 6, 1, 3, 4, 8}));
    ds.sortBy(QStringLiteral("Stav"), false);
    EXPECT_EQ(viewIds(ds), (QList<int>{6, 3, 5, 4, 2, 8, 1, 7}));
}

TEST(DatasetSort, SortAndFilterCombineAndTheCurrentRowFollowsItsRecord)
{
    Dataset ds = priceListFixture();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 6));
    ds.sortBy(QStringLiteral("Popis"));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 6);
    ASSERT_TRUE(ds.setFilter(QStringLiteral("Popis LIKE '*a*'")));
    EXPECT_EQ(viewIds(ds), (QList<int>{4, 2, 1, 6, 8, 5})); // still sorted
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 6);
    ds.sortBy(QStringLiteral("Cena"), false);
    EXPECT_EQ(viewIds(ds), (QList<int>{4, 1, 2, 6, 8, 5})); // still filtered
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 6);
    // A filter that hides the current record moves to the first row.
    ASSERT_TRUE(ds.setFilter(QStringLiteral("Stav = 3")));
    EXPECT_EQ(viewIds(ds), (QList<int>{3, 5}));
    EXPECT_EQ(ds.currentRow(), 0);
    ASSERT_TRUE(ds.setFilter(QStringLiteral("Stav = 99")));
    // With no row visible there is no current row.
    EXPECT_EQ(ds.currentRow(), -1);
    EXPECT_TRUE(ds.eof());
}

TEST(DatasetSort, EditedValuesTakeTheirPlaceAtTheNextSort)
{
    Dataset ds = textTable({"c", "a", "b"});
    ds.sortBy(QStringLiteral("Popis"));
    EXPECT_EQ(texts(ds), (QStringList{"a", "b", "c"}));
    // The edit does not move the row, so the view reads d, b, c and is no longer in order. A
    // halving search could miss "d" at row 0; find must not rely on the old sort.
    ds.setValue(0, 1, QStringLiteral("d")); // the row "a"
    EXPECT_EQ(ds.find(QStringLiteral("Popis"), QStringLiteral("d"), LocateMode::Prefix), 0);
    ds.sortBy(QStringLiteral("Popis"));
    EXPECT_EQ(texts(ds), (QStringList{"b", "c", "d"}));
    Dataset copy = ds;
    // The copy turns its own "b" into "z"; ds must keep its values and its order.
    copy.setValue(0, 1, QStringLiteral("z"));
    copy.sortBy(QStringLiteral("Popis"));
    EXPECT_EQ(texts(copy), (QStringList{"c", "d", "z"}));
    EXPECT_EQ(texts(ds), (QStringList{"b", "c", "d"}));
}

} // namespace
