/*
 * Checks what deleting a whole sheet or a single group leaves behind, by return code, by exact
 * message text and by the rows left in Sklady, Skupiny and Zasoby. Each fixture writes its rows
 * with SQL first. The navigation then opens its lists, and the deletion under test works on the
 * row where a list stands or on a given sheet ID. Confirmations are queued in ui.confirmAnswers
 * before the call that asks for them. Record locks come from child processes, and clearing holders
 * ends them between the steps of one test.
 */
#include "pricelist/Sheets.h"
#include "store/DataAccess.h"
#include "tests/pricelist/sheets/SheetsFixture.h"

#include <QDir>
#include <QFile>

using Kind = Ui::MessageKind;

namespace {

const QString kSheetQuestion =
    "Varování: mazání CELÉHO LISTU!\r\rVyjmutí listu je nevratná operace, opravdu chcete "
    "pokračovat ? Budou smazány všechny položky a skupiny v listu!";
// The sheet text speaks of locked items or groups, the group text below only of items: a lock on
// the group itself is refused earlier, with kNoDelete.
const QString kSheetStopped =
    "Operaci nebylo možné dokončit: některé položky nebo skupiny v listu jsou právě zamknuté "
    "jiným uživatelem! Upozornění: u některých položek však již došlo k vymazání cenových "
    "hladin - dokončete proto operaci mazání nebo proveďte přepočet cen!";
const QString kGroupStopped =
    "Operaci nebylo možné dokončit: některé položky v listu jsou právě zamknuté jiným "
    "uživatelem! Upozornění: u některých položek však již došlo k vymazání cenových hladin - "
    "dokončete proto operaci mazání nebo proveďte přepočet cen!";
const QString kNoDelete = QString::fromUtf8(kRecordInUseNoDelete);

// Two sheets: A with one item in its basic group; B with a group G and an item in
// each of its two groups.
struct SheetDeletion : SheetsFixture {
    qint64 a = 0, b = 0, basicA = 0, basicB = 0, g = 0, itemA = 0, itemB1 = 0, itemB2 = 0;
    void SetUp() override
    {
        SheetsFixture::SetUp();
        // The order values 1 and 2 make B the last tab, so removing B leaves A as its only
        // neighbour.
        a = sheet("A", 1, &basicA);
        b = sheet("B", 2, &basicB);
        g = group(b, "G");
        itemA = item(a, basicA, "a");
        itemB1 = item(b, basicB, "b1");
        itemB2 = item(b, g, "b2");
    }
    // A sheet is found in Sklady by its own ID, but in Skupiny and Zasoby by the Sklad column. For
    // sheet 2, "Zasoby" gives SELECT count(*) FROM Zasoby WHERE Sklad = 2.
    QString of(const char* table, qint64 sheetId) const
    {
        return QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table) +
               (QLatin1String(table) == QLatin1String("Sklady") ? " WHERE ID = "
                                                                : " WHERE Sklad = ") +
               QString::number(sheetId);
    }
    // An untouched sheet B counts as 1, 2, 2: its row, its basic group plus G, and b1 plus b2. The
    // 3 expected for A is its row, its basic group and its one item, so this helper can't be used
    // after a test has deleted A.
    void expectSheetB(int sheets, int groups, int items) const
    {
        EXPECT_EQ(count(of("Sklady", b)), sheets);
        EXPECT_EQ(count(of("Skupiny", b)), groups);
        EXPECT_EQ(count(of("Zasoby", b)), items);
        // Sheet A is never touched.
        EXPECT_EQ(count(of("Sklady", a)) + count(of("Skupiny", a)) + count(of("Zasoby", a)), 3);
    }
};

TEST_F(SheetDeletion, SheetGoesWithItsGroupsAndItemsAndTheWindowMovesToTheLastTab)
{
    // Set before Open so that the window starts on the sheet about to be removed and has to move
    // away from it.
    firmProfile().activeSheetId = int(b);
    PriceListNavigation& nav = priceListNavigation();
    nav.Open();
    // RemoveCurrentSheet takes no ID; the current row of the sheet list decides what is deleted.
    ASSERT_TRUE(db().adqSklady.locate("ID", b));
    ui.confirmAnswers << true;
    ASSERT_EQ(RemoveCurrentSheet(), 0);
    // Compares the whole list of messages, so a second message of whatever kind would fail the
    // test as well.
    EXPECT_EQ(ui.texts(), QStringList{kSheetQuestion});
    expectSheetB(0, 0, 0);
    EXPECT_TRUE(ui.workingTexts.contains("Mazání listu\rprosím čekejte..."));
    EXPECT_FALSE(ui.workingVisible);
    // The list stands on the neighbour; the window shows the sheet that is left.
    EXPECT_EQ(currentId(db().adqSklady), a);
    EXPECT_EQ(nav.activeSheetId(), a);
    ASSERT_EQ(nav.sheetTabs().size(), 1);
    ASSERT_EQ(db().adqZasoby.rowCount(), 1);
    // The item list must have been read again for sheet A; a list left from B would show b1 or b2.
    EXPECT_EQ(db().adqZasoby.integer("ID"), itemA);
}

TEST_F(SheetDeletion, NoAnswerAndTheLastSheetDeleteNothing)
{
    // No answer is queued here, and the scripted window takes that as No.
    priceListNavigation().OpenSheetList();
    EXPECT_EQ(RemoveCurrentSheet(), -1); // the question answered No
    expectSheetB(1, 2, 2);
    // DeleteSheet goes straight to the deletion without a question, which is why nothing is queued
    // for it. It leaves B as the only sheet for the next step.
    ASSERT_EQ(DeleteSheet(a), 0);
    priceListNavigation().OpenSheetList();
    ui.clear();
    // With Yes queued, the refusal below can only come from the rule that one sheet must remain,
    // not from a declined question.
    ui.confirmAnswers << true;
    EXPECT_EQ(RemoveCurrentSheet(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{"Záznam nelze smazat: ceník musí obsahovat alespoň jeden list."});
    EXPECT_EQ(count("SELECT count(*) FROM Sklady"), 1);
}

// The return value tells how far it got: -1 means the deletion never began, -2 that it was stopped
// on the way. The steps block the sheet, then an item, then a group, and show that items go before
// groups and the sheet row goes last.
TEST_F(SheetDeletion, LocksHeldElsewhereStopTheDeletionWhereTheRulesSay)
{
    // The sheet itself: not started.
    lockedElsewhere(LockPart::Sklady, b);
    EXPECT_EQ(DeleteSheet(b), -1);
    EXPECT_EQ(ui.texts(), QStringList{kNoDelete});
    // The wait notice is not even raised when the sheet itself is locked.
    EXPECT_TRUE(ui.workingTexts.isEmpty());
    expectSheetB(1, 2, 2);
    // Ends the child process and with it the lock; otherwise the next step would be stopped by
    // this lock instead of its own.
    holders.clear();

    // One of its items: stopped before anything is deleted.
    ui.clear();
    lockedElsewhere(LockPart::Zasoby, itemB2);
    EXPECT_EQ(DeleteSheet(b), -2);
    EXPECT_EQ(ui.texts(), QStringList{kSheetStopped});
    EXPECT_FALSE(ui.workingVisible);
    // The unlocked b1 is still there too, so a single locked item keeps all the items of the
    // sheet.
    expectSheetB(1, 2, 2);
    holders.clear();

    // One of its groups: the items are gone, the groups and the sheet stay.
    ui.clear();
    lockedElsewhere(LockPart::Skupiny, g);
    EXPECT_EQ(DeleteSheet(b), -2);
    EXPECT_EQ(ui.texts(), QStringList{kSheetStopped});
    expectSheetB(1, 2, 0);
    holders.clear();

    // Repeated once the group is free, it finishes.
    ui.clear();
    // Starts from the half-finished state with no items left, so the deletion must cope with a
    // sheet whose groups are already empty.
    EXPECT_EQ(DeleteSheet(b), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    expectSheetB(0, 0, 0);
}

TEST_F(SheetDeletion, StaleLockFileOfACrashedWorkstationDoesNotStopIt)
{
    // A lock counts only while some process holds it. The file made here merely exists and is
    // closed before the deletion, so it must not block, and it must be gone afterwards.
    const QString stale = recordLockPath(LockPart::Zasoby, itemB1);
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(DeleteSheet(b), 0);
    EXPECT_FALSE(QFile::exists(stale));
    expectSheetB(0, 0, 0);
}

// One sheet with the basic group and three groups; Beta holds two items, Alfa one.
struct GroupDeletion : SheetsFixture {
    qint64 s = 0, basic = 0, alfa = 0, beta = 0, gama = 0, itemAlfa = 0, itemBeta1 = 0;
    void SetUp() override
    {
        SheetsFixture::SetUp();
        s = sheet("A", 1, &basic);
        alfa = group(s, "Alfa");
        beta = group(s, "Beta");
        gama = group(s, "Gama");
        itemAlfa = item(s, alfa, "a");
        itemBeta1 = item(s, beta, "b1");
        item(s, beta, "b2");
        firmProfile().activeSheetId = int(s);
        // Comes after the inserts, so the group list read here already holds all four groups.
        priceListNavigation().Open();
    }
    static Dataset& groups() { return db().adqSkupiny; }
    // SelectGroup wants a row of the list, not an ID, so the row is looked up first. The last
    // check makes sure the list really stands on the group before DeleteGroup, which takes no ID,
    // is called.
    void standOn(qint64 groupId)
    {
        const int row = groups().find("ID", groupId);
        ASSERT_GE(row, 0);
        priceListNavigation().SelectGroup(row);
        ASSERT_EQ(currentId(groups()), groupId);
    }
    void deleteAnswered(qint64 groupId, int expected)
    {
        standOn(groupId);
        ui.confirmAnswers << true;
        EXPECT_EQ(DeleteGroup(), expected);
    }
};

TEST_F(GroupDeletion, GroupGoesWithItsItemsAndTheNextGroupBecomesCurrent)
{
    deleteAnswered(beta, 0);
    EXPECT_EQ(ui.texts(),
              QStringList{"Varování: mazání CELÉ SKUPINY!\r\rVyjmutí skupiny je nevratná operace, "
                          "opravdu chcete pokračovat ? Budou smazány všechny položky ve skupině!"});
    EXPECT_TRUE(ui.workingTexts.contains("Mazání skupiny\rprosím čekejte..."));
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny WHERE ID = " + QString::number(beta)), 0);
    // Of the three items only Alfa's is left, as b1 and b2 went with Beta.
    EXPECT_EQ(count("SELECT count(*) FROM Zasoby"), 1);
    EXPECT_EQ(currentId(groups()), gama);
    EXPECT_TRUE(db().adqZasoby.isEmpty()); // Gama's items

    // The last group of the list: the previous one takes its place.
    deleteAnswered(gama, 0);
    EXPECT_EQ(currentId(groups()), alfa);
    ASSERT_EQ(db().adqZasoby.rowCount(), 1);
    EXPECT_EQ(db().adqZasoby.integer("ID"), itemAlfa);
}

TEST_F(GroupDeletion, BasicGroupLocksAndVanishedGroupsDeleteNothing)
{
    // Yes is queued for this call as well, so the basic group is kept by its own rule and not by a
    // declined question.
    deleteAnswered(basic, -1);
    EXPECT_EQ(ui.texts(Kind::Information), QStringList{"Skupinu # Nezařazeno # nelze mazat."});

    ui.clear();
    lockedElsewhere(LockPart::Skupiny, beta);
    deleteAnswered(beta, -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kNoDelete});
    holders.clear();

    ui.clear();
    lockedElsewhere(LockPart::Zasoby, itemBeta1);
    // The group lock gave -1 above, an item lock gives -2, the same split as for sheets. All three
    // items survive, including Beta's unlocked b2.
    deleteAnswered(beta, -2);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kGroupStopped});
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_EQ(count("SELECT count(*) FROM Zasoby"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny"), 4);
    holders.clear();

    ui.clear();
    // The list must stand on Gama before the other connection deletes it; the row is then still
    // shown here though it is gone from the database.
    standOn(gama);
    {
        Connection other;
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        other.execute("DELETE FROM Skupiny WHERE ID = " + QString::number(gama));
    }
    ui.confirmAnswers << true;
    EXPECT_EQ(DeleteGroup(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});
    // Three of the four groups remain because the other connection removed Gama; DeleteGroup
    // itself took nothing.
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM Zasoby"), 3);
}

} // namespace
