/*
 * Tests searching a dataset for a value. find gives the view row of the first match or -1, while
 * locate also makes that row the current one. Because the first match is meant in view order, the
 * tests sort the dataset before they search, and the sort direction decides which of several
 * matches is found. The last test fills a table with generated texts and compares find with a
 * plain scan.
 */
#include "DatasetFixture.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

TEST(DatasetLocate, ExactAndPrefixOnTheSortedView)
{
    Dataset ds = priceListFixture();
    ds.sortBy(QStringLiteral("Popis"));
    ASSERT_TRUE(ds.locate(QStringLiteral("Popis"), QStringLiteral("kab"), LocateMode::Prefix));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 1); // "Kabel CYKY" before "kabel UTP"
    ASSERT_TRUE(ds.locate(QStringLiteral("Popis"), QStringLiteral("KABEL u"), LocateMode::Prefix));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 6);
    // "c" finds "Chránič", which sorts after "H"; "č" is another letter.
    ASSERT_TRUE(ds.locate(QStringLiteral("Popis"), QStringLiteral("c"), LocateMode::Prefix));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 4);
    ASSERT_TRUE(ds.locate(QStringLiteral("Popis"), QStringLiteral("Č"), LocateMode::Prefix));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 3);
    ASSERT_TRUE(ds.locate(QStringLiteral("Popis"), QStringLiteral("jistič 16A")));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 2);
    // Without a mode the whole text has to match, and "jistič 16" is just the beginning of one.
    EXPECT_FALSE(ds.locate(QStringLiteral("Popis"), QStringLiteral("jistič 16")));
    EXPECT_FALSE(ds.locate(QStringLiteral("Popis"), QStringLiteral("jistič 16a"),
                           LocateMode::ExactCaseSensitive));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 2); // a failed locate stays
    // Descending order puts "kabel UTP" ahead of "Kabel CYKY", so the same prefix now stops at 6
    // instead of 1.
    ds.sortBy(QStringLiteral("Popis"), false);
    ASSERT_TRUE(ds.locate(QStringLiteral("Popis"), QStringLiteral("kab"), LocateMode::Prefix));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 6);
    // Other fields are searched row by row, in view order.
    ASSERT_TRUE(ds.locate(QStringLiteral("katalog"), QStringLiteral("čp"), LocateMode::Prefix));
    EXPECT_EQ(ds.integer(QStringLiteral("ID")), 3);
    EXPECT_EQ(ds.find(QStringLiteral("Nic"), QStringLiteral("a")), -1);
}

TEST(DatasetLocate, NumbersDatesAndNullsByValue)
{
    Dataset ds = priceListFixture();
    // Newest first, the view starts 8, 7, 3, 1, 2. That is why Stav 3 gives record 3 before 5, and
    // the day 5 January gives 1 (10:30) before 2 (midnight).
    ds.sortBy(QStringLiteral("Datum"), false);
    // Turns a view row into its ID and keeps -1 for no match, so that a missing row is not read.
    const auto idAt = [&](int row) { return row < 0 ? -1 : int(ds.integer(row, 0)); };
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Cena"), 15.25)), 6);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Cena"), QStringLiteral("15,25"))), 6);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("ID"), QStringLiteral("8"))), 8);
    // 8.5 must not be cut down to 8.
    EXPECT_EQ(idAt(ds.find(QStringLiteral("ID"), 8.5)), -1);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Stav"), 3)), 3);
    // A date without a time finds any time of that day, first in view order.
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Datum"), QDate(2024, 1, 5))), 1);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Datum"), QStringLiteral("5.1.2024"))), 1);
    // A QDateTime at midnight means that moment, unlike the bare QDate, and finds 2.
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Datum"), QDateTime(QDate(2024, 1, 5), QTime(0, 0)))), 2);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("SDPH"), false)), 2);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Cena"), QVariant())), 5);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("Cena"), QStringLiteral("nic"))), -1);
    EXPECT_EQ(idAt(ds.find(QStringLiteral("ID"), QStringLiteral("1"), LocateMode::Prefix)), 1);
}

// The halving search of the sorted view must find what a row-by-row search finds,
// for every prefix, in both directions, among texts that trip the Czech rules.
TEST(DatasetLocate, HalvingSearchAgreesWithRowByRowSearch)
{
    // In Czech "ch" is one letter sorted after h. The texts that begin with "c" thus lie in
    // separate places of the view, which a search by halving has to allow for.
    const QStringList pieces = {"c", "ch", "C", "CH", "h", "č",  "Č", "a", "á", "A", "e", "ě",
                                "r", "ř",  " ", "-",  "1", "10", "2", "ů", "u", "s", "š", "z"};
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator rng(20240105);
    Dataset ds({{"ID", FieldType::Integer}, {"Popis", FieldType::String}});
    for (int i = 0; i < 600; ++i) {
        const int row = ds.appendRow();
        ds.setValue(row, 0, i);
        if (i % 97 == 0)
            continue; // null
        QString text;
        const int length = int(rng.bounded(5));
        for (int k = 0; k < length; ++k)
            text += pieces[int(rng.bounded(pieces.size()))];
        ds.setValue(row, 1, text);
    }
    QStringList needles;
    for (int s = 0; s < ds.storageRowCount(); ++s) {
        const QString text = ds.stringAt(s, 1);
        // Prefixes start at one character, so an empty needle is not tried; null and empty texts
        // add none.
        for (int n = 1; n <= text.size(); ++n) {
            needles << text.left(n) << text.left(n).toUpper();
        }
    }
    // No piece contains x, so the first two needles must give -1.
    needles << QStringLiteral("x") << QStringLiteral("čx") << QStringLiteral("zzzz");
    needles.removeDuplicates();
    for (const bool ascending : {true, false}) {
        ds.sortBy(QStringLiteral("Popis"), ascending);
        for (const QString& needle : needles) {
            for (const LocateMode mode : {LocateMode::Prefix, LocateMode::Exact}) {
                // The reference answer: the first match in view order, found without relying on
                // the sort.
                int expected = -1;
                for (int r = 0; r < ds.rowCount() && expected < 0; ++r) {
                    const QString text = ds.text(r, 1);
                    if (mode == LocateMode::Prefix ? text.startsWith(needle, Qt::CaseInsensitive)
                                                   : text.compare(needle, Qt::CaseInsensitive) == 0)
                        expected = r;
                }
                ASSERT_EQ(ds.find(QStringLiteral("Popis"), needle, mode), expected)
                    << needle.toStdString() << (ascending ? " asc" : " desc")
                    << (mode == LocateMode::Prefix ? " prefix" : " exact");
            }
        }
    }
}

} // namespace
