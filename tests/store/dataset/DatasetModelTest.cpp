/*
 * Checks how DatasetModel presents a Dataset to a table view: texts and roles by column, number
 * and date formats, and sorting. The tests take their rows from priceListFixture and most take
 * their columns from columns(), addressing both by position, so a change of order there shifts the
 * expectations here. The model works on the caller's dataset through a pointer: values and marks
 * set on the dataset are read back through the model, and a sort through the model shows in the
 * dataset's view order.
 */
#include "store/DatasetModel.h"
#include "DatasetFixture.h"

#include <QBrush>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

// Thousands are separated by a no-break space, so an expected text with an ordinary space would
// not match.
const QChar nbsp(0x00A0);

// Cena and Datum each appear twice with different options, so one stored value can be checked in
// two formats.
QList<DatasetColumn> columns()
{
    DatasetColumn popis{"Popis", "Popis", 301};
    DatasetColumn cena{"Cena", "Cena s DPH", 100};
    cena.decimals = 2;
    cena.thousands = true;
    cena.background = QColor(221, 236, 236);
    DatasetColumn plain{"Cena", "Cena", 80};
    DatasetColumn datum{"Datum", "Datum", 77};
    DatasetColumn kdy{"Datum", "Kdy", 77};
    kdy.withTime = true;
    DatasetColumn sdph{"SDPH", "S DPH", 40};
    DatasetColumn id{"ID", "ID", 40};
    id.thousands = true;
    return {popis, cena, plain, datum, kdy, sdph, id};
}

TEST(DatasetModel, DisplayTextsAndRoles)
{
    Dataset ds = priceListFixture();
    // Seven digits need two separators, which none of the fixture's own IDs would show.
    ds.setValue(0, 0, 1234567);
    DatasetModel model(&ds, columns());
    ASSERT_EQ(model.rowCount(), 8);
    ASSERT_EQ(model.columnCount(), 7);
    const auto text = [&](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    EXPECT_EQ(text(0, 0), QStringLiteral("Kabel CYKY 3x2,5"));
    EXPECT_EQ(text(0, 1), QStringLiteral("125,50"));
    EXPECT_EQ(text(3, 1), QStringLiteral("1") + nbsp + QStringLiteral("200,00"));
    EXPECT_EQ(text(7, 1), QStringLiteral("-3,50"));
    // A null price gives an empty text, not "0,00".
    EXPECT_EQ(text(4, 1), QString()); // null
    EXPECT_EQ(text(5, 2), QStringLiteral("15,25"));
    EXPECT_EQ(text(0, 3), QStringLiteral("5.1.2024"));
    EXPECT_EQ(text(0, 4), QStringLiteral("5.1.2024 10:30"));
    // This column shows times, but the value lies at midnight, so only the date appears.
    EXPECT_EQ(text(1, 4), QStringLiteral("5.1.2024"));
    EXPECT_EQ(text(0, 6),
              QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567"));
    // A boolean column has no text; its value is seen only through the check state, which a text
    // column in turn lacks.
    EXPECT_EQ(text(0, 5), QString());
    EXPECT_EQ(model.data(model.index(0, 5), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 5), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(221, 236, 236));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));
    // The edit role returns the plain number, not the formatted "125,50".
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toDouble(), 125.5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cena s DPH"));
    // The eight rows are numbered 0 to 7, so row 8 has no data.
    EXPECT_FALSE(model.data(model.index(8, 0)).isValid());

    ds.setMarked(2, true);
    EXPECT_TRUE(model.data(model.index(2, 0), DatasetModel::MarkedRole).toBool());
    EXPECT_FALSE(model.data(model.index(1, 0), DatasetModel::MarkedRole).toBool());
}

TEST(DatasetModel, NumberFormatRoundsHalfAwayFromZero)
{
    // 2.675 gives "2,67" because the nearest double lies just below the half, while 0.125 is exact
    // and rounds up. A negative value that rounds to zero loses its sign. With -1 decimals the
    // count is not fixed: 0.1 + 0.2 gives "0,3" and 1e6 gets no decimal part.
    struct Case {
        double value;
        int decimals;
        bool thousands;
        const char* text;
    } cases[] = {
        {0.125, 2, false, "0,13"},      {2.5, 0, false, "3"},
        {-2.5, 0, false, "-3"},         {2.675, 2, false, "2,67"},
        {-0.001, 2, false, "0,00"},     {9999.999, 2, true, "10 000,00"},
        {999.5, 0, true, "1 000"},      {123456.0, 0, true, "123 456"},
        {-1234.5, 1, true, "-1 234,5"}, {0.1 + 0.2, -1, false, "0,3"},
        {1e6, -1, true, "1 000 000"},   {12.0, 4, false, "12,0000"},
    };
    // The table is written with ordinary spaces to stay readable; they become no-break spaces
    // before the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(DatasetModel::formatNumber(c.value, c.decimals, c.thousands),
                  QString::fromUtf8(c.text).replace(QLatin1Char(' '), nbsp))
            << c.value << " / " << c.decimals;
    // The fraction 0.999 of a day is 1438.56 minutes, which rounds to 1439, or 23:59.
    EXPECT_EQ(DatasetModel::formatDate(45297.999, true), QStringLiteral("6.1.2024 23:59"));
    // Day 0 is 30.12.1899, so negative numbers give earlier dates.
    EXPECT_EQ(DatasetModel::formatDate(-1.0, false), QStringLiteral("29.12.1899"));
}

TEST(DatasetModel, SortKeepsTheSelectionOnItsRecords)
{
    Dataset ds = priceListFixture();
    DatasetModel model(&ds, columns());
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(5, 0), QItemSelectionModel::SelectCurrent);
    // Both the selection and this index are taken before the sort, so they show whether the model
    // moves them along with their records.
    const QPersistentModelIndex held(model.index(2, 1));
    ASSERT_EQ(model.data(selection.currentIndex()).toString(), QStringLiteral("kabel UTP"));

    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(ds.sortField(), QStringLiteral("Cena"));
    // Prices fall from 1200 to -3.5, and the null price of ID 5 comes last. ID 6 moves from row 5
    // to row 4, and the current index must follow it.
    EXPECT_EQ(viewIds(ds), (QList<int>{4, 3, 1, 2, 6, 7, 8, 5}));
    EXPECT_EQ(model.data(selection.currentIndex()).toString(), QStringLiteral("kabel UTP"));
    EXPECT_EQ(held.row(), 1); // "čidlo pohybu", 450
    EXPECT_EQ(held.column(), 1);

    // A column that is not sortable leaves the order alone.
    QList<DatasetColumn> cols = columns();
    cols[0].sortable = false;
    model.setColumns(cols);
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(ds.sortField(), QStringLiteral("Cena"));

    // IDs 3 and 5 have Stav 3, hence two rows. The filter is set on the dataset directly, so the
    // model is reset before it is asked for its count.
    ds.setFilter(QStringLiteral("Stav = 3"));
    model.reset();
    EXPECT_EQ(model.rowCount(), 2);
}

} // namespace
