/*
 * Moves items and groups between sheets and checks where they end up, what is reported and what is
 * left behind. MoveItems and MoveGroups share one pattern: a bad target is refused with a message
 * and -1, otherwise they return 0 and describe the outcome in the result. That 0 also covers runs
 * that were aborted or that skipped something, so the tests look at the result and the stored
 * places as well. An item stores both its sheet and its group, and the checks compare the two
 * together to catch a move that changes only one.
 */
#include "pricelist/ItemMoves.h"
#include "store/FileLock.h"
#include "store/Locks.h"
#include "tests/pricelist/bulk/BulkFirm.h"

namespace {

using Kind = Ui::MessageKind;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

struct Moves : BulkFirm {
    PressingProgress progress;
    MoveResult result;
    // One "name:sheet:group" text for each item, in the order the test added them. Later checks
    // rely on that order when they pick out part of the list with mid().
    QStringList places()
    {
        return column("SELECT Popis || ':' || Sklad || ':' || Skupina FROM Zasoby ORDER BY ID");
    }
    // Builds the expected text in the format that places() reads from the database.
    static QString at(const char* popis, qint64 sheet, qint64 group)
    {
        return QString("%1:%2:%3").arg(QString::fromUtf8(popis)).arg(sheet).arg(group);
    }
};

TEST_F(Moves, ItemsToAGroupOrToASheet)
{
    const qint64 a = addItem("a"), b = addItem("b");
    // For a move to a group the sheet is passed as 0, and the item must still end with sheet1
    // beside its new group. A move to a sheet names both.
    ASSERT_EQ(MoveItems(MoveKind::ItemsToGroup, {a}, 0, basic1, progress, result), 0);
    ASSERT_EQ(MoveItems(MoveKind::ItemsToSheet, {b}, sheet2, group2, progress, result), 0);
    EXPECT_EQ(places(), (QStringList{at("a", sheet1, basic1), at("b", sheet2, group2)}));
    // Two calls moved one item each, and the result shows 1: it describes the last call and does
    // not add up.
    EXPECT_EQ(result.moved, 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// A missing sheet or group, or a group of another sheet, is refused before any
// change.
TEST_F(Moves, RefusesAMissingOrForeignTarget)
{
    const qint64 a = addItem("a");
    struct Case {
        MoveKind kind;
        qint64 sheet, group;
        Kind message;
        QString text;
    };
    // An absent target, given as 0 or as the unknown id 999, brings an information. An existing
    // group that lies on another sheet, here group1 with sheet2, brings a warning.
    const QList<Case> cases = {
        {MoveKind::ItemsToSheet, 0, group2, Kind::Information, S(MoveMessages::NoSheet)},
        {MoveKind::ItemsToSheet, sheet2, 0, Kind::Information, S(MoveMessages::NoGroup)},
        {MoveKind::ItemsToGroup, 0, 999, Kind::Information, S(MoveMessages::NoGroup)},
        {MoveKind::ItemsToSheet, sheet2, group1, Kind::Warning, S(MoveMessages::WrongGroup)},
    };
    for (const Case& c : cases) {
        // Cleared in each round, so that exactly one message can be expected for each case.
        ui.clear();
        EXPECT_EQ(MoveItems(c.kind, {a}, c.sheet, c.group, progress, result), -1);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, c.message);
        EXPECT_EQ(ui.messages[0].text, c.text);
    }
    // Checked once after the four refusals: the item is still where addItem put it.
    EXPECT_EQ(places(), QStringList{at("a", sheet1, group1)});
    ui.clear();
    EXPECT_EQ(MoveGroups({group1}, 999, progress, result), -1);
    EXPECT_EQ(ui.texts(), QStringList{S(MoveMessages::NoSheet)});
}

// Moving groups including "# Nezařazeno #" moves the others with their items and
// warns once afterwards.
TEST_F(Moves, GroupsMoveWithTheirItemsButNotTheBasicGroup)
{
    addItem("kabel");
    addItem("nezařazená", {{"Skupina", basic1}});
    const qint64 third = addGroup(sheet1, "Lišty", false);
    addItem("lišta", {{"Skupina", third}});
    // The basic group stands in the middle of the list, so the move of `third` shows that skipping
    // it does not end the run.
    ASSERT_EQ(MoveGroups({group1, basic1, third}, sheet2, progress, result), 0);
    // Items of a moved group keep their group and change only their sheet; those of the basic
    // group keep both.
    EXPECT_EQ(places(), (QStringList{at("kabel", sheet2, group1), at("nezařazená", sheet1, basic1),
                                     at("lišta", sheet2, third)}));
    EXPECT_EQ(column("SELECT Sklad FROM Skupiny WHERE ID IN (" + QString::number(group1) + "," +
                     QString::number(third) + ")"),
              (QStringList{QString::number(sheet2), QString::number(sheet2)}));
    // Counts groups, not items; the basic group is not included.
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(ui.texts(), QStringList{S(MoveMessages::BasicGroup)});
}

// The abort button: after every fifth item, after every group; what moved stays.
TEST_F(Moves, AbortStopsAfterTheTestedItemOrGroup)
{
    QList<qint64> ids;
    for (int i = 0; i < 7; ++i)
        ids << addItem(QString("p%1").arg(i));
    // The flag goes up at the second item but is tested after the fifth, so five of the seven are
    // moved.
    progress.at = 2;
    ASSERT_EQ(MoveItems(MoveKind::ItemsToGroup, ids, 0, basic1, progress, result), 0);
    EXPECT_TRUE(result.aborted);
    // No item was in basic1 before, so its count is the number moved. The second connection shows
    // that they are committed.
    EXPECT_EQ(
        seenElsewhere("SELECT COUNT(*) FROM Zasoby WHERE Skupina = " + QString::number(basic1)),
        QStringList{"5"});
    // The second run must start with the flag down, or it could stop for a reason that is not
    // tested here.
    app().cancelRequested = false;
    const qint64 third = addGroup(sheet1, "Lišty", false);
    // Has to be set again, because PressingProgress went back to -1 after the first press. Groups
    // are tested one by one, so `third` is not reached.
    progress.at = 1;
    ASSERT_EQ(MoveGroups({group1, third}, sheet2, progress, result), 0);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(column("SELECT Sklad FROM Skupiny WHERE ID = " + QString::number(third)),
              QStringList{QString::number(sheet1)});
}

// An item or a group whose card another workstation has open stays where it is
// and is listed; a group moves with all its items or not at all, so a group with
// a locked item stays too.
TEST_F(Moves, ItemsAndGroupsLockedElsewhereStayAndAreListed)
{
    // Both items lie in group1 by default. The locked one stays there, which is what later holds
    // back the whole group.
    const qint64 free = addItem("volná"), locked = addItem("otevřená jinde");
    const qint64 third = addGroup(sheet1, "Lišty", false);
    const qint64 fourth = addGroup(sheet1, "Krabice", false);
    addItem("lišta", {{"Skupina", third}});
    addItem("krabice", {{"Skupina", fourth}});
    // Both locks are held through the two moves that follow and released by hand before the last
    // one.
    FileLock item, group;
    ASSERT_TRUE(item.acquire(recordLockPath(QString::fromLatin1(LockPart::Zasoby), locked),
                             FileLock::Mode::Exclusive));
    ASSERT_TRUE(group.acquire(recordLockPath(QString::fromLatin1(LockPart::Skupiny), third),
                              FileLock::Mode::Exclusive));

    ASSERT_EQ(MoveItems(MoveKind::ItemsToSheet, {free, locked}, sheet2, group2, progress, result),
              0);
    EXPECT_EQ(result.moved, 1);
    // A header and then one line for each item left behind.
    EXPECT_EQ(result.lines,
              (QStringList{S(MoveMessages::InfoHeader), lockedItemLine("otevřená jinde")}));
    EXPECT_EQ(places().mid(0, 2),
              (QStringList{at("volná", sheet2, group2), at("otevřená jinde", sheet1, group1)}));

    // group1 holds the locked item, `third` is locked itself; `fourth` moves.
    ASSERT_EQ(MoveGroups({group1, third, fourth}, sheet2, progress, result), 0);
    EXPECT_EQ(result.moved, 1);
    // The header and two lines, in the order in which the groups were passed.
    ASSERT_EQ(result.lines.size(), 3);
    EXPECT_TRUE(result.lines[1].contains("\"Kabely\"")) << result.lines[1].toStdString();
    EXPECT_TRUE(result.lines[2].contains("\"Lišty\"")) << result.lines[2].toStdString();
    // Ordered by ID, which is the order of creation: group1, `third`, `fourth`.
    EXPECT_EQ(
        column("SELECT Sklad FROM Skupiny WHERE ID IN (" + QString::number(group1) + "," +
               QString::number(third) + "," + QString::number(fourth) + ") ORDER BY ID"),
        (QStringList{QString::number(sheet1), QString::number(sheet1), QString::number(sheet2)}));
    // The first two items were checked above. The remaining ones show that the item of the locked
    // group stayed with it and the other followed its group.
    EXPECT_EQ(places().mid(2),
              (QStringList{at("lišta", sheet1, third), at("krabice", sheet2, fourth)}));

    // Once the other workstation closed its cards, the move goes through.
    item.release();
    group.release();
    ASSERT_EQ(MoveGroups({group1, third}, sheet2, progress, result), 0);
    EXPECT_EQ(result.moved, 2);
    // No header either when nothing was left behind, and the lines of the previous call are gone.
    EXPECT_TRUE(result.lines.isEmpty());
}

} // namespace
