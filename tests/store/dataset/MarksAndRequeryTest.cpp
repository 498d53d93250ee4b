/*
 * Tests a dataset filled by a query from a database file. The fixture makes a new database with
 * six records and gives the dataset its query but does not open it, so a test can set the sort and
 * filter before or after opening. The tests then change the table through the connection and check
 * what requery keeps: sort, filter, marks and current record.
 */
#include "DatasetFixture.h"
#include "store/Connection.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order: the dataset goes before the connection whose address it
// was given, and the folder with the database file goes last.
struct QueryFixture : ::testing::Test {
    TempFolder tmp;
    Connection conn{QStringLiteral("test")};
    Dataset list;
    void SetUp() override
    {
        openNewTestDatabase(conn, tmp.file(QStringLiteral("Firma1.MDB")));
        conn.execute(QStringLiteral("CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Popis TEXT(50), NakCena DOUBLE, Znacka DATETIME)"));
        const char* names[] = {"Kabel", "Jistič", "čidlo", "Chránič", "Zásuvka", "kabel UTP"};
        // NakCena is the name's length in UTF-8 bytes: "Kabel" gets 5, but "čidlo" gets 6 because
        // č takes two. The filter NakCena >= 6 therefore drops Kabel alone.
        for (const char* name : names)
            conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis, NakCena) VALUES (:P, :C)"),
                         {{"P", QString::fromUtf8(name)}, {"C", double(std::strlen(name))}});
        list.setQuery(&conn, QStringLiteral("SELECT * FROM Zasoby"));
    }
    // Row numbers change with sort and filter, so marks are compared by ID, in the order
    // markedRows gives.
    QList<int> markedIds() const
    {
        QList<int> ids;
        for (const int row : list.markedRows())
            ids << int(list.integer(row, QStringLiteral("ID")));
        return ids;
    }
};

TEST_F(QueryFixture, MarksKeepTheirOrderThroughSortFilterAndRequery)
{
    list.open();
    for (const int id : {5, 2, 6}) {
        ASSERT_TRUE(list.locate(QStringLiteral("ID"), id));
        list.setMarked(list.currentRow(), true);
    }
    list.sortBy(QStringLiteral("Popis"), false);
    EXPECT_EQ(markedIds(), (QList<int>{5, 2, 6}));
    ASSERT_TRUE(list.setFilter(QStringLiteral("Popis <> 'jistič'")));
    EXPECT_EQ(markedIds(), (QList<int>{5, 6}));
    // A hidden mark still counts: markedRows leaves out record 2, markedCount does not.
    EXPECT_EQ(list.markedCount(), 3);
    list.clearFilter();
    EXPECT_EQ(markedIds(), (QList<int>{5, 2, 6}));

    conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = 2"));
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('Anténa')"));
    ASSERT_TRUE(list.locate(QStringLiteral("ID"), 6));
    ASSERT_TRUE(list.requery());
    EXPECT_EQ(list.integer(QStringLiteral("ID")), 6);
    // The mark of the deleted record 2 is gone, and the other two keep their order.
    EXPECT_EQ(markedIds(), (QList<int>{5, 6}));
    list.toggleMark(list.currentRow());
    EXPECT_EQ(markedIds(), (QList<int>{5}));
}

TEST_F(QueryFixture, SortAndFilterSurviveRequeryAndBindToTheQueryFields)
{
    // Znacka is left out of the inserts and so is NULL in each row.
    ASSERT_TRUE(list.setFilter(QStringLiteral("NakCena >= 6 AND Znacka = NULL")));
    list.sortBy(QStringLiteral("Popis"));
    list.open();
    QStringList shown;
    for (int r = 0; r < list.rowCount(); ++r)
        shown << list.text(r, QStringLiteral("Popis"));
    EXPECT_EQ(shown, QString::fromUtf8("čidlo|Chránič|Jistič|kabel UTP|Zásuvka").split('|'));
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis, NakCena) VALUES ('Anténa', 10)"));
    list.requery();
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_EQ(list.text(0, QStringLiteral("Popis")), QString::fromUtf8("Anténa"));
    // Another statement without the filtered fields drops the filter.
    list.setQuery(&conn, QStringLiteral("SELECT ID, Popis FROM Zasoby"));
    list.open();
    EXPECT_TRUE(list.filter().isEmpty());
    EXPECT_EQ(list.rowCount(), 7);
}

} // namespace
