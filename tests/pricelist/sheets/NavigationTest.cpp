/*
 * Follows the price list window as it moves between sheet tabs, groups and items, with or without
 * the group panel. The navigation fills the lists adqSkupiny and adqZasoby, remembers a position
 * for sheets and groups, and stores these positions as text in the firm profile, from which a
 * later Open restores them. A recording view notes what the window is told and in which order. The
 * last test needs no database and checks only the text form of the positions.
 */
#include "tests/pricelist/sheets/SheetsFixture.h"

#include <functional>

namespace {

// Records what the window was told.
struct RecordingView : PriceListNavigation::View {
    QStringList calls;
    // Runs inside the notification, which lets a test call back into the navigation while the tabs
    // are being rebuilt.
    std::function<void()> onTabs;
    void sheetTabsChanged() override
    {
        calls << "tabs";
        if (onTabs)
            onTabs();
    }
    void activeTabChanged() override { calls << "active"; }
    void groupPanelChanged(bool shown) override { calls << (shown ? "panel on" : "panel off"); }
};

// Sheet A: basic group with item "a0", group G1 with "x1" and "x2".
// Sheet B: basic group with "y1" and "y2".
struct Navigation : SheetsFixture {
    qint64 a = 0, b = 0, basicA = 0, basicB = 0, g1 = 0, x1 = 0, x2 = 0, y2 = 0;
    PriceListNavigation& nav = priceListNavigation();
    void SetUp() override
    {
        SheetsFixture::SetUp();
        a = sheet("A", 1, &basicA);
        b = sheet("B", 2, &basicB);
        g1 = group(a, "G1", "Z");
        item(a, basicA, "a0");
        x1 = item(a, g1, "x1");
        x2 = item(a, g1, "x2");
        item(b, basicB, "y1");
        y2 = item(b, basicB, "y2");
        // Open reads the active sheet from the profile, so tests that need another start change
        // this value before they call Open.
        firmProfile().activeSheetId = int(a);
    }
    void selectGroup(qint64 id)
    {
        const int row = db().adqSkupiny.find("ID", id);
        ASSERT_GE(row, 0);
        nav.SelectGroup(row);
    }
    static void selectItem(qint64 id) { ASSERT_TRUE(db().adqZasoby.locate("ID", id)); }
    static qint64 currentGroup() { return currentId(db().adqSkupiny); }
    static qint64 currentItem() { return currentId(db().adqZasoby); }
};

TEST_F(Navigation, RememberedSheetThatIsGoneMakesTheLastTabActive)
{
    sheet("C", 3);
    // No sheet has this ID, so Open falls back to the last of the three tabs, index 2.
    firmProfile().activeSheetId = 999;
    RecordingView view;
    nav.setView(&view);
    nav.Open();
    ASSERT_EQ(nav.sheetTabs().size(), 3);
    EXPECT_EQ(nav.activeTab(), 2);
    EXPECT_EQ(nav.sheetTabs()[2].caption, QStringLiteral("C"));
    EXPECT_EQ(nav.activeSheetId(), nav.sheetTabs()[2].sheetId);
    // The order matters: the tabs must exist before one of them is shown as active.
    EXPECT_EQ(view.calls, (QStringList{"tabs", "active", "panel on"}));

    // A tab bar reports its first tab while the tabs are redrawn: that is no choice.
    firmProfile().activeSheetId = int(b);
    // If this call were taken as a choice, sheet A at index 0 would become active; the checks
    // below expect B at index 1.
    view.onTabs = [&] { nav.ChangeSheetTab(0); };
    nav.RebuildSheetTabs();
    EXPECT_EQ(nav.activeTab(), 1);
    EXPECT_EQ(nav.activeSheetId(), b);
}

TEST_F(Navigation, EachSheetAndGroupReturnsToItsGroupAndItemAlsoAfterTheFirmIsReopened)
{
    nav.Open();
    selectGroup(g1);
    EXPECT_EQ(db().adqZasoby.rowCount(), 2); // G1's items
    selectItem(x2);
    nav.ChangeSheetTab(1);
    EXPECT_EQ(nav.activeSheetId(), b);
    EXPECT_EQ(currentGroup(), basicB);
    selectItem(y2);
    nav.ChangeSheetTab(0);
    EXPECT_EQ(currentGroup(), g1);
    EXPECT_EQ(currentItem(), x2);
    // Another group and back: G1 returns to its item.
    selectGroup(basicA);
    EXPECT_EQ(db().adqZasoby.text("Popis"), QStringLiteral("a0"));
    selectGroup(g1);
    EXPECT_EQ(currentItem(), x2);
    nav.ChangeSheetTab(1);
    EXPECT_EQ(currentItem(), y2);

    // The positions go to the profile memos and come back from them: a new run
    // opens sheet A on G1 and x2.
    nav.ChangeSheetTab(0);
    // Closing with true puts the positions into the profile, so it must come before the copy taken
    // on the next line.
    nav.Close(true);
    const FirmProfile saved = firmProfile();
    EXPECT_FALSE(saved.sheetPositions.isEmpty());
    EXPECT_FALSE(saved.groupPositions.isEmpty());
    // An empty profile serves as the counter-check: the window opens on the basic group, so the
    // later return to G1 and x2 must come from the restored memos.
    firmProfile() = FirmProfile();
    nav.Open(); // sheet 1 (A) by default, nothing remembered
    EXPECT_EQ(currentGroup(), basicA);
    nav.Close(true);
    // Discards what the counter-check run has just stored, before the saved memos are put back.
    firmProfile() = FirmProfile();
    firmProfile().sheetPositions = saved.sheetPositions;
    firmProfile().groupPositions = saved.groupPositions;
    firmProfile().activeSheetId = int(a);
    nav.Open();
    EXPECT_EQ(currentGroup(), g1);
    EXPECT_EQ(currentItem(), x2);
}

TEST_F(Navigation, HiddenGroupsShowTheWholeSheetAndShowingThemReturnsToTheItemsGroup)
{
    RecordingView view;
    nav.setView(&view);
    nav.Open();
    // Drops the calls made by Open, so that only the panel change is compared.
    view.calls.clear();
    nav.ShowGroupPanel(false);
    EXPECT_EQ(view.calls, QStringList{"panel off"});
    EXPECT_FALSE(firmProfile().groupsShown);
    // With the panel hidden no group list is open, and the items are chosen by sheet alone: a0, x1
    // and x2.
    EXPECT_FALSE(db().adqSkupiny.isOpen());
    ASSERT_EQ(db().adqZasoby.rowCount(), 3); // all of sheet A, by Popis
    EXPECT_EQ(db().adqZasoby.text(0, "Popis"), QStringLiteral("a0"));
    EXPECT_EQ(db().adqZasoby.text(2, "Popis"), QStringLiteral("x2"));
    selectItem(x1);
    // Away and back again: without groups the item is still remembered for each sheet.
    nav.ChangeSheetTab(1);
    EXPECT_EQ(db().adqZasoby.rowCount(), 2);
    nav.ChangeSheetTab(0);
    EXPECT_EQ(currentItem(), x1);

    // The test never selected G1 itself, so the group can only have been derived from the current
    // item x1.
    nav.ShowGroupPanel(true);
    EXPECT_EQ(currentGroup(), g1);
    EXPECT_EQ(currentItem(), x1);
}

TEST_F(Navigation, GroupsAndItemsFollowTheirSortFields)
{
    // By code the order is empty, Z, ZZ, which puts this group last at row 2. By name it comes
    // before G1, at row 1.
    group(a, "A-první", "ZZ");
    firmProfile().groupSortField = "KOD";
    firmProfile().itemSortField = "POPIS";
    nav.Open();
    const Dataset& groups = db().adqSkupiny;
    ASSERT_EQ(groups.rowCount(), 3);
    EXPECT_EQ(groups.text(0, "Nazev"), QStringLiteral("# Nezařazeno #")); // empty code first
    EXPECT_EQ(groups.text(2, "Nazev"), QStringLiteral("A-první"));
    // The field name is accepted in lower case and kept in upper case. The new order is checked
    // only after LoadActiveSheet has read the lists again.
    nav.setGroupSortField("nazev");
    EXPECT_EQ(firmProfile().groupSortField, QStringLiteral("NAZEV"));
    nav.LoadActiveSheet();
    EXPECT_EQ(groups.text(1, "Nazev"), QStringLiteral("A-první"));
    // A field the list lacks leaves it unsorted rather than failing.
    nav.setItemSortField("Neznamy");
    selectGroup(g1);
    EXPECT_EQ(db().adqZasoby.rowCount(), 2);
    EXPECT_TRUE(db().adqZasoby.sortField().isEmpty());
}

TEST(PositionText, StoredFormReadsBackAndAForeignBlockReadsAsEmpty)
{
    Dataset table({{"IDSkupiny", FieldType::Integer}, {"IDZasoby", FieldType::Integer}});
    // Each line is a group ID and an item ID. The closing line break is accepted on reading but
    // not written back.
    ASSERT_TRUE(PriceListNavigation::positionsFromText("4;40\r\n5;0\r\n", table));
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.integer(1, "IDSkupiny"), 5);
    EXPECT_EQ(PriceListNavigation::positionsToText(table), QStringLiteral("4;40\r\n5;0"));
    // The cases are a line with one field, one with three, a value that is no number and a
    // different format altogether. The first begins with a valid line, yet the table must end up
    // empty: a block is taken whole or not at all, and rows from an earlier reading go too.
    for (const char* foreign : {"4;40\r\n5", "4;40;1", "x;1", "<xml/>"}) {
        SCOPED_TRACE(foreign);
        EXPECT_FALSE(PriceListNavigation::positionsFromText(QString::fromLatin1(foreign), table));
        EXPECT_EQ(table.rowCount(), 0);
    }
}

} // namespace
