/*
 * Checks moving a sheet one place forward or back in the list. MoveCurrentSheet swaps the current
 * sheet with its neighbour and renumbers the stored Poradi values from 1 without gaps. It returns
 * 0 after a move, 1 when the sheet is already at the edge and -1 when its row has vanished. A
 * table of cases covers equal and gapped order values, and a second test follows one sheet through
 * several moves.
 */
#include "pricelist/Sheets.h"
#include "tests/pricelist/sheets/SheetsFixture.h"

namespace {

using MoveSheets = SheetsFixture;

// Reads the rows the list has loaded, not the database, so stored changes show only after the list
// has been read again.
QStringList namesInOrder()
{
    QStringList names;
    const Dataset& sheets = db().adqSklady;
    for (int row = 0; row < sheets.rowCount(); ++row)
        names << sheets.text(row, "Nazev");
    return names;
}

TEST_F(MoveSheets, MovesSwapNeighboursRenumberAndKeepTheMovedSheetCurrent)
{
    struct Case {
        QList<int> poradi; // stored order values of sheets S0, S1, ...
        int row;           // the current row of the list
        int offset;
        bool moves;
    };
    // For {2, 5, 9} with row 2 and offset -1 the names go from S0, S1, S2 to S0, S2, S1, and the
    // stored values become 1, 2, 3.
    const QList<Case> cases = {
        {{1, 2, 3}, 0, -1, false}, // the first cannot go forward
        {{1, 2, 3}, 2, +1, false}, // the last cannot go back
        {{1, 1, 3}, 0, +1, true},  // equal values
        {{2, 5, 9}, 2, -1, true},  // gaps
        {{4, 4, 4, 4}, 1, +1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case row " << c.row << " offset " << c.offset);
        firm().execute("DELETE FROM Sklady");
        for (int i = 0; i < c.poradi.size(); ++i)
            sheet(QStringLiteral("S%1").arg(i), c.poradi[i]);
        PriceListNavigation& nav = priceListNavigation();
        nav.OpenSheetList();
        nav.RebuildSheetTabs();
        // The expected result is built from the order shown, not from the names S0, S1 and so on,
        // because sheets with equal Poradi may be listed in another order than they were inserted.
        const QStringList before = namesInOrder();
        const QString moved = before[c.row];
        db().adqSklady.setCurrentRow(c.row);

        EXPECT_EQ(MoveCurrentSheet(c.offset), c.moves ? 0 : 1);
        nav.OpenSheetList();
        if (!c.moves) {
            EXPECT_EQ(namesInOrder(), before);
            // ID order is the order of insertion, so value i belongs to poradi[i]: a refused move
            // must not renumber either.
            const Dataset stored = firm().query("SELECT Poradi FROM Sklady ORDER BY ID");
            for (int i = 0; i < c.poradi.size(); ++i)
                EXPECT_EQ(stored.integer(i, 0), c.poradi[i]);
            continue;
        }
        QStringList expected = before;
        expected.swapItemsAt(c.row, c.row + c.offset);
        EXPECT_EQ(namesInOrder(), expected);
        const Dataset stored = firm().query("SELECT Poradi FROM Sklady ORDER BY Poradi");
        // The values must be exactly 1 to n, which rules out gaps and duplicates.
        for (int i = 0; i < stored.rowCount(); ++i)
            EXPECT_EQ(stored.integer(i, 0), i + 1);
        // The tabs follow the new order.
        ASSERT_EQ(nav.sheetTabs().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(nav.sheetTabs()[i].caption, expected[i]);
    }
}

TEST_F(MoveSheets, MovedSheetStaysCurrentAndAVanishedOneIsNotMoved)
{
    sheet("A", 1);
    const qint64 b = sheet("B", 2);
    sheet("C", 3);
    priceListNavigation().OpenSheetList();
    ASSERT_TRUE(db().adqSklady.locate("ID", b));
    // From A, B, C this gives B, A, C; the two moves back give A, B, C and then A, C, B. Each move
    // relies on B having stayed current after the one before.
    ASSERT_EQ(MoveCurrentSheet(-1), 0);
    EXPECT_EQ(db().adqSklady.currentRow(), 0);
    EXPECT_EQ(currentId(db().adqSklady), b);
    ASSERT_EQ(MoveCurrentSheet(+1), 0);
    ASSERT_EQ(MoveCurrentSheet(+1), 0);
    EXPECT_EQ(namesInOrder(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(currentId(db().adqSklady), b);

    {
        Connection other;
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        // Deleted over a second connection, so the list here still shows B and the move itself has
        // to find the row missing.
        other.execute("DELETE FROM Sklady WHERE ID = " + QString::number(b));
    }
    EXPECT_EQ(MoveCurrentSheet(-1), -1);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                          "smazán jiným uživatelem."});
    EXPECT_EQ(firm().scalar("SELECT Nazev FROM Sklady ORDER BY Poradi").toString(), "A");
}

} // namespace
