// The price-list window's list commands on the shared lists: deleting one or
// several items with every lock and refresh test, the marked-selection check and
// the transfer check of choose mode.
#include "tests/pricelist/window/WindowFixture.h"

#include "store/DataAccess.h"
#include "tests/support/TestDatabase.h"

using Kind = Ui::MessageKind;

namespace {
const QString kInUse =
    QStringLiteral("Záznam není možné smazat - je právě používán jiným uživatelem.");
const QString kAskMany = QStringLiteral(
    "Varování: chystáte se smazat několik záznamů najednou!\r\rVyjmutí položky je nevratná "
    "operace - opravdu chcete pokračovat a nenávratně smazat označené položky?");
} // namespace

struct ListCommands : WindowFixture {};

// The deleted item is the middle one of three, so the first deletion has a next row to move to and
// the second, made on the last row, has not. Traced: a, b, c with b deleted leaves the list on c;
// c deleted leaves it on a.
TEST_F(ListCommands, DeletingTheCurrentItemStandsOnItsNeighbour)
{
    const qint64 a = item(QStringLiteral("Jistič 16A"));
    const qint64 b = item(QStringLiteral("Kabel CYKY"));
    const qint64 c = item(QStringLiteral("Zásuvka"));
    openLists();
    ASSERT_TRUE(locateItem(b));

    // Answers are queued before the call because the command asks while it runs. A No gives -1 and
    // leaves the three rows alone.
    ui.confirmAnswers.enqueue(false);
    EXPECT_EQ(DeletePriceListItems(), -1);
    EXPECT_TRUE(ui.saw(QStringLiteral("Opravdu chcete vyjmout položku?")));
    EXPECT_EQ(itemCount(), 3);

    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(DeletePriceListItems(), 0);
    // field() reads the database directly, so an invalid value proves that the row itself is gone;
    // the row count after it proves the same for the list.
    EXPECT_FALSE(field(b, QStringLiteral("ID")).isValid());
    EXPECT_EQ(db().adqZasoby.rowCount(), 2);
    EXPECT_EQ(db().adqZasoby.integer(QStringLiteral("ID")), c); // the next row

    // On the last row the previous one becomes current.
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(DeletePriceListItems(), 0);
    EXPECT_EQ(db().adqZasoby.integer(QStringLiteral("ID")), a);
}

// Both refusals return -1 and differ in the message: a failed refresh for a row that no longer
// exists, the in-use warning for a row that exists but is locked.
TEST_F(ListCommands, AnItemGoneOrLockedElsewhereIsNotDeleted)
{
    const qint64 a = item(QStringLiteral("Jistič 16A"));
    const qint64 b = item(QStringLiteral("Kabel CYKY"));
    openLists();

    ASSERT_TRUE(locateItem(a));
    // The list was loaded before this, so it still shows the item, and the command has to find out
    // for itself that the row has gone.
    deleteElsewhere(a);
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(DeletePriceListItems(), -1);
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kRefreshFailed)));
    // Two items less the one deleted elsewhere; the command itself removed nothing.
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(db().adqZasoby.rowCount(), 1); // the list shows what is left

    // Without clearing, messages of the first half could get into the exact list of warnings
    // compared below.
    ui.clear();
    ASSERT_TRUE(locateItem(b));
    holdItemLock(b);
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(DeletePriceListItems(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kInUse});
    EXPECT_EQ(itemCount(), 1);
}

// The run is not all or nothing. Marks are handled in the order c, a, d: c is deleted, a is locked
// and ends the run, and d stays although nobody holds it. The unmarked b must survive both runs.
TEST_F(ListCommands, MarkedItemsAreDeletedInMarkingOrderUntilALockStopsTheRun)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the other workstation here holds a lock file; a server firm's locks are "
                        "advisory locks, tested with a second process in store.lockserver";
    const qint64 a = item(QStringLiteral("Jistič 16A"));
    const qint64 b = item(QStringLiteral("Kabel CYKY"));
    const qint64 c = item(QStringLiteral("Zásuvka"));
    const qint64 d = item(QStringLiteral("Vypínač"));
    openLists();
    Dataset& items = db().adqZasoby;
    // Marked c, a, d: the second one (a) is being edited elsewhere.
    for (qint64 id : {c, a, d}) {
        // Locating comes first because the mark is put on the row that is current at that moment.
        ASSERT_TRUE(locateItem(id));
        items.setMarked(items.currentRow(), true);
    }
    holdItemLock(a);

    ui.confirmAnswers.enqueue(true);
    // A run over several marked items that a lock stops gives -2, where a single locked item gives
    // -1.
    EXPECT_EQ(DeletePriceListItems(), -2);
    EXPECT_TRUE(ui.saw(kAskMany));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kInUse});
    EXPECT_TRUE(ui.workingTexts.contains(QStringLiteral("Mazání položek\rprosím čekejte...")));
    // The progress text must be taken down even when the run ends early.
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_FALSE(field(c, QStringLiteral("ID")).isValid());
    EXPECT_TRUE(field(a, QStringLiteral("ID")).isValid());
    EXPECT_TRUE(field(b, QStringLiteral("ID")).isValid());
    EXPECT_TRUE(field(d, QStringLiteral("ID")).isValid());
    // The list lost the deleted row; the rows not deleted stay marked.
    EXPECT_EQ(items.rowCount(), 3);
    // Three marks less the deleted c leaves a and d, which lets the second run below work without
    // marking again.
    EXPECT_EQ(items.markedRows().size(), 2);

    // With the lock gone the same marks delete the rest, and the marks are cleared.
    holders.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(DeletePriceListItems(), 0);
    // Only the never marked b is left of the four.
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(items.rowCount(), 1);
    EXPECT_EQ(items.markedCount(), 0);
}

// The result tells the caller what to work on: 1 for groups, 2 for items, -1 with a message when
// nothing or both kinds are marked. The bool argument only changes the text for nothing marked, as
// the two first calls show.
TEST_F(ListCommands, MarkedSelectionMustBeOnlyGroupsOrOnlyItems)
{
    item(QStringLiteral("Kabel CYKY")); // in the basic group, the first one shown
    openLists(true);
    Dataset& groups = db().adqSkupiny;
    Dataset& items = db().adqZasoby;
    // Row 1 of the groups and row 0 of the items are marked by index below, so both must exist.
    ASSERT_GT(groups.rowCount(), 1);
    ASSERT_GT(items.rowCount(), 0);
    const QString none =
        QStringLiteral("Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.");

    EXPECT_EQ(CheckMarkedSelection(false), -1);
    EXPECT_EQ(ui.texts(Kind::Information), QStringList{none});
    ui.clear();
    EXPECT_EQ(CheckMarkedSelection(true), -1);
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{none + QStringLiteral("\r\rPokud se jedná o hromadnou změnu údajů nebo "
                                                "o hromadné přecenění, spusťte požadovanou funkci "
                                                "z hlavní plochy (menu Ostatní >> Operace s "
                                                "ceníkem).")});

    items.setMarked(0, true);
    ui.clear();
    EXPECT_EQ(CheckMarkedSelection(true), 2);
    EXPECT_TRUE(ui.messages.isEmpty());

    // The item marked above keeps its mark, which makes the selection mixed.
    groups.setMarked(1, true);
    EXPECT_EQ(CheckMarkedSelection(false), -1);
    EXPECT_TRUE(ui.saw(QStringLiteral(
        "Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny.")));

    // Only the item marks go; the group mark stays and turns the same call from -1 into 1.
    items.clearMarks();
    ui.clear();
    EXPECT_EQ(CheckMarkedSelection(false), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ListCommands, AnItemNotRecalculatedCannotBeTransferred)
{
    const qint64 good = item(QStringLiteral("Jistič 16A"));
    // The last argument sets Chyba, the column that makes the item unusable here; -1 puts it into
    // the basic group.
    const qint64 bad = item(QStringLiteral("Kabel CYKY"), -1, 100, true);
    openLists();
    ASSERT_TRUE(locateItem(bad));
    EXPECT_FALSE(CanTransferCurrentItem());
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{QStringLiteral("Položku nelze použít - opravte položku otevřením a "
                                         "přeuložením nebo proveďte přepočet cen.")});
    // Same list, other row: the refusal depends on the current item and leaves nothing behind that
    // blocks the next one.
    ASSERT_TRUE(locateItem(good));
    EXPECT_TRUE(CanTransferCurrentItem());
}
