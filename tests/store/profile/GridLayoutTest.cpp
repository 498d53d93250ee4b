/*
 * Checks how a grid's columns come from merging its built-in catalog with the names and widths a
 * user has saved. build() takes the saved layout, as text or as a list, with a sort field, and
 * returns the sort field it accepted; columns() then holds the result, and savedText() gives the
 * form to store. The GridLayoutRule tests use the class alone, while the GridProfile tests go
 * through LoadFirmProfile and the database.
 */
#include "store/GridLayout.h"
#include "store/Profile.h"
#include "tests/store/profile/ProfileDatabase.h"

namespace {

using Grid = GridLayout::Grid;
using Saved = GridLayout::Saved;

// Joins name and width in display order, such as Zisk:50, so that one list comparison checks order
// and widths together.
QStringList namesOf(const GridLayout& layout)
{
    QStringList out;
    for (const GridLayout::Column& c : layout.columns())
        out << c.fieldName + QLatin1Char(':') + QString::number(c.width);
    return out;
}

// With nothing saved and no sort field, build() yields the full set of columns, the fixed ones
// included, which serves as the reference for counting.
QStringList catalogNames(Grid grid)
{
    GridLayout layout(grid);
    layout.build(QString(), QString());
    return namesOf(layout);
}

TEST(GridLayoutRule, SavedOrderUnknownSkippedMissingAppendedSortMarked)
{
    struct Case {
        const char* name;
        Grid grid;
        QString saved;
        QString sortField;
        QStringList expectedStart; // the first columns in order with widths
        QString expectedSort;
    };
    // In the first case Gone names no column and is skipped, and zisk repeats Zisk, so the first
    // width, 50, stands. Columns not saved follow in catalog order with their own widths. An entry
    // without a semicolon or with width 0 is dropped, so Kod;0 leaves Kod in its catalog place
    // with width 64. Lines may end in CRLF or LF.
    const QList<Case> cases{
        {"saved order and widths, unknown and repeated names skipped",
         Grid::OfferList,
         "Zisk;50\r\nGone;10\r\nDoklad;60\r\nzisk;70",
         "doklad",
         {"Zisk:50", "Doklad:60", "AdrNazev:190", "Popis:190", "DatVystaveni:77"},
         "DOKLAD"},
        {"names compared without regard to case keep the catalog's spelling",
         Grid::AddressList,
         "psc;80\nnazev;210",
         "NAZEV",
         {"Psc:80", "Nazev:210", "Ulice:170"},
         "NAZEV"},
        {"sort field naming no column is cleared",
         Grid::PriceItems,
         "",
         "CENA",
         {"Popis:301", "Katalog:122"},
         ""},
        {"unreadable block counts as empty",
         Grid::PriceGroups,
         "Nazev=120",
         "KOD",
         {"Nazev:120", "Kod:64"},
         "KOD"},
        {"zero width is not ours either",
         Grid::PriceGroups,
         "Kod;0",
         "",
         {"Nazev:120", "Kod:64"},
         ""},
        {"fixed columns stay in front and are never taken from the saved text",
         Grid::OfferItems,
         "Empty2;99\r\nPoradi;30\r\nPopis;200",
         "",
         {"Empty1:16", "Empty2:16", "Empty3:16", "Poradi:30", "Popis:200", "Katalog:124"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridLayout layout(c.grid);
        // The accepted sort field comes back in upper case whatever the case given, or empty when
        // no column has that name.
        EXPECT_EQ(layout.build(c.saved, c.sortField), c.expectedSort);
        const QStringList names = namesOf(layout);
        EXPECT_EQ(names.mid(0, c.expectedStart.size()), c.expectedStart);
        // Every catalog column is there exactly once.
        EXPECT_EQ(names.size(), catalogNames(c.grid).size());
        // Counts the marks, because a cleared sort field must leave no column marked and a valid
        // one must mark exactly one.
        int sorted = 0;
        for (const GridLayout::Column& col : layout.columns()) {
            if (col.sorted) {
                ++sorted;
                EXPECT_EQ(col.fieldName.toUpper(), c.expectedSort);
            }
        }
        EXPECT_EQ(sorted, c.expectedSort.isEmpty() ? 0 : 1);
    }
}

TEST(GridLayoutRule, CatalogsCarryTheirColoursFooterAndFixedColumns)
{
    // build() is not called here: a new layout already holds its fixed and catalog columns.
    GridLayout items(Grid::OfferItems);
    const QList<GridLayout::Column>& cols = items.columns();
    ASSERT_EQ(cols.size(), 3 + 20);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cols[i].fixed);
        EXPECT_TRUE(cols[i].centered);
        EXPECT_FALSE(cols[i].sortable);
        EXPECT_EQ(cols[i].title, QString("CNI").mid(i, 1));
    }
    // Collected over all the columns, so the comparisons below also fail when a column not listed
    // gains a colour, a footer or sorting.
    QStringList coloured, footers, sortable;
    for (const GridLayout::Column& c : cols) {
        if (c.background.isValid())
            coloured << c.fieldName + ' ' + c.background.name();
        if (c.footer)
            footers << c.fieldName;
        if (c.sortable)
            sortable << c.fieldName;
    }
    EXPECT_EQ(coloured, (QStringList{"PCSDPHMJ #d4d4d4", "PCSDPHPOL #ddecec", "NakCena #ffffa4",
                                     "NakCenaPol #ffe9d5", "ZiskPol #d0eed1"}));
    EXPECT_EQ(footers, QStringList{"PCBDPHPOL"});
    EXPECT_EQ(sortable, (QStringList{"Popis", "Katalog", "Poradi"}));

    EXPECT_EQ(catalogNames(Grid::AddressList).size(), 11);
    EXPECT_EQ(catalogNames(Grid::PriceItems).size(), 11);
    EXPECT_EQ(catalogNames(Grid::OfferList).size(), 9);
    EXPECT_EQ(GridLayout::defaultSortField(Grid::OfferList), "DOKLAD");
    EXPECT_EQ(GridLayout::defaultSortField(Grid::AddressList), "NAZEV");
}

TEST(GridLayoutRule, SavedTextRoundTripsWithoutFixedColumns)
{
    GridLayout items(Grid::OfferItems);
    // Only two columns are named; the other 18 are appended, so saved() returns 20 entries, the 23
    // columns less the three fixed ones.
    items.build(QList<Saved>{{"Identif", 150}, {"Popis", 240}}, QString());
    const QString text = items.savedText();
    EXPECT_FALSE(text.contains("Empty"));
    EXPECT_EQ(GridLayout::fromText(text), items.saved());
    EXPECT_EQ(items.saved().size(), 20);
    // A second layout built from the text alone must match the first in order and widths, fixed
    // columns included.
    GridLayout again(Grid::OfferItems);
    again.build(text, QString());
    EXPECT_EQ(namesOf(again), namesOf(items));
}

using GridProfile = ProfileDatabase;

TEST_F(GridProfile, NewUserSeesCatalogColumnsSortedByTheDefaults)
{
    LoadFirmProfile();
    const FirmProfile& p = firmProfile();
    for (const GridLayout* grid :
         {&p.offerList, &p.addressList, &p.offerItems, &p.priceGroups, &p.priceItems}) {
        QStringList expected;
        // The expected list is put together from the static catalogs and not by build(), so it
        // does not depend on the merging being tested.
        for (const GridLayout::Column& c :
             GridLayout::fixedColumns(grid->grid()) + GridLayout::catalog(grid->grid()))
            expected << c.fieldName + ':' + QString::number(c.width);
        EXPECT_EQ(namesOf(*grid), expected);
    }
    EXPECT_EQ(p.offerSortField, "DOKLAD");
    EXPECT_TRUE(p.offerList.columns().at(0).sorted);
    EXPECT_EQ(p.addressSortField, "NAZEV");
    EXPECT_TRUE(p.addressList.columns().at(0).sorted);
}

TEST_F(GridProfile, StoredLayoutWithAGoneColumnAndAMissingOne)
{
    // The address list takes its layout from memo 2. It holds two real columns in changed order
    // and, between them, one the catalog does not have.
    ProfileMemo(ProfileMode::Save, 2,
                GridLayout::toText({{"EANKod", 90}, {"Zrusena", 50}, {"Nazev", 250}}));
    LoadFirmProfile();
    const QStringList names = namesOf(firmProfile().addressList);
    // Ulice is the first catalog column that was not saved, so it follows the two saved ones with
    // its catalog width.
    EXPECT_EQ(names.mid(0, 3), (QStringList{"EANKod:90", "Nazev:250", "Ulice:170"}));
    EXPECT_EQ(names.last(), "WWW:98");
    EXPECT_FALSE(names.join(',').contains("Zrusena"));
}

} // namespace
