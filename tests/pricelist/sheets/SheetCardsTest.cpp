/*
 * Tests the cards that create, rename and copy sheets and groups, driven by callbacks that stand
 * in for the dialogs. RunSheetCard and RunGroupCard hand the callback the card's values, which it
 * may change, and it returns true to confirm or false to cancel. The tests then check the return
 * code, the messages, the stored rows, the lists and the record lock, which is held while an edit
 * card is open. Locks held elsewhere, rows deleted elsewhere and refused writes are each produced
 * on purpose.
 */
#include "pricelist/Sheets.h"
#include "store/DataAccess.h"
#include "store/RecordLock.h"
#include "tests/pricelist/sheets/SheetsFixture.h"

#include <QFile>

using Kind = Ui::MessageKind;

namespace {

using SheetCards = SheetsFixture;

const QString kRefresh = QString::fromUtf8(kRefreshFailed);
const QString kInUse = QString::fromUtf8(kRecordInUse);

TEST_F(SheetCards, BasicGroupIsCreatedFoundAndAFailedInsertIsReported)
{
    // Inserted by hand because the sheet() helper would add a basic group, and the first lookup
    // must find none.
    firm().execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('A', 1)");
    const qint64 id = lastId();
    // Zero stands for no basic group; a found one is returned by its ID.
    EXPECT_EQ(FindBasicGroup(id), 0);
    ASSERT_EQ(CreateBasicGroup(id), 0);
    // A second, ordinary group makes sure that the lookup goes by the Zakladni flag and doesn't
    // simply take whatever group the sheet has.
    group(id, "Ostatní");
    const Dataset basic = firm().query("SELECT * FROM Skupiny WHERE Zakladni <> 0");
    ASSERT_EQ(basic.rowCount(), 1);
    EXPECT_EQ(basic.text(0, "Nazev"), QStringLiteral("# Nezařazeno #"));
    EXPECT_EQ(basic.integer(0, "Sklad"), id);
    EXPECT_TRUE(basic.text(0, "Kod").isEmpty());
    EXPECT_EQ(FindBasicGroup(id), basic.integer(0, "ID"));
    EXPECT_EQ(FindBasicGroup(id + 1), 0);

    // From here on the database refuses inserts into Skupiny, so the failing path is reached
    // through a real error of the engine.
    addRefusingTrigger(firm(), "refuse", "Skupiny", "INSERT", "");
    EXPECT_EQ(CreateBasicGroup(id), -1);
    EXPECT_EQ(ui.texts(Kind::Error),
              QStringList{"Při přidávání záznamu do \"Skupiny\" došlo k chybě: metoda "
                          "\"Execute\" selhala."});
}

TEST_F(SheetCards, NewSheetGoesAfterTheLastWithItsBasicGroupAndAnEmptyNameIsAskedAgain)
{
    PriceListNavigation& nav = priceListNavigation();
    nav.OpenSheetList();
    // The first sheet of an empty list; the card is shown again after an empty name.
    int shown = 0;
    // The callback runs once for each showing: the first time it confirms an empty name, the
    // second time "Stroje". One call therefore gives two showings, one message and one stored
    // sheet.
    ASSERT_EQ(RunSheetCard(CardMode::New,
                           [&](SheetCardValues& v) {
                               EXPECT_TRUE(v.nazev.isEmpty());
                               EXPECT_FALSE(v.readOnly);
                               v.nazev = ++shown == 1 ? QString() : QStringLiteral("Stroje");
                               return true;
                           }),
              0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ui.texts(), QStringList{"Musíte zadat název listu."});
    EXPECT_EQ(db().adqSklady.integer("Poradi"), 1);

    // Gapped order: the next one follows the last, with a name cut to 30 characters.
    sheet("Gap", 7);
    ASSERT_EQ(RunSheetCard(CardMode::New,
                           [](SheetCardValues& v) {
                               v.nazev = QString(40, QLatin1Char('N'));
                               return true;
                           }),
              0);
    const Dataset& sheets = db().adqSklady;
    ASSERT_EQ(sheets.rowCount(), 3);
    // The order values are now 1, 7 and 8, so the new sheet stands at row 2, and the list has
    // picked up "Gap" as well.
    EXPECT_EQ(sheets.currentRow(), 2);
    EXPECT_EQ(sheets.text("Nazev"), QString(30, QLatin1Char('N')));
    EXPECT_EQ(sheets.integer("Poradi"), 8);
    EXPECT_GT(FindBasicGroup(sheets.integer("ID")), 0);
    // One for each sheet: two made by the card, one by the helper.
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny WHERE Zakladni <> 0"), 3);
    ASSERT_EQ(nav.sheetTabs().size(), 3);
    EXPECT_EQ(nav.sheetTabs().last().caption, QString(30, QLatin1Char('N')));

    // A cancelled sheet card returns -1 and leaves the three sheets as they were.
    EXPECT_EQ(RunSheetCard(CardMode::New, [](SheetCardValues&) { return false; }), -1);
    EXPECT_EQ(count("SELECT count(*) FROM Sklady"), 3);
}

TEST_F(SheetCards, RenameHoldsTheSheetLockAndALockHeldElsewhereMakesTheCardReadOnly)
{
    const qint64 id = sheet("Stroje", 1);
    const QString lockPath = recordLockPath(LockPart::Sklady, id);
    priceListNavigation().OpenSheetList();
    ASSERT_EQ(RunSheetCard(CardMode::Edit,
                           [&](SheetCardValues& v) {
                               EXPECT_EQ(v.nazev, QStringLiteral("Stroje"));
                               // Checked inside the callback, the only moment when the card is
                               // open; after the call the lock must be gone again.
                               EXPECT_TRUE(isLockHeldHere(lockPath));
                               v.nazev = QStringLiteral("Nářadí");
                               return true;
                           }),
              0);
    EXPECT_FALSE(isLockHeldHere(lockPath));
    EXPECT_EQ(db().adqSklady.text("Nazev"), QStringLiteral("Nářadí"));
    EXPECT_EQ(priceListNavigation().sheetTabs().value(0).caption, QStringLiteral("Nářadí"));

    // The card still opens, but read-only. The callback changes the name and confirms all the
    // same, which proves that the typed value is dropped.
    lockedElsewhere(LockPart::Sklady, id);
    bool readOnly = false;
    EXPECT_EQ(RunSheetCard(CardMode::Edit,
                           [&](SheetCardValues& v) {
                               readOnly = v.readOnly;
                               v.nazev = QStringLiteral("Jiné");
                               return true;
                           }),
              -1);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(ui.texts(), QStringList{kInUse});
    EXPECT_EQ(firm().scalar("SELECT Nazev FROM Sklady").toString(), QStringLiteral("Nářadí"));
}

TEST_F(SheetCards, SheetDeletedElsewhereIsNotOpenedForRenaming)
{
    sheet("A", 1);
    const qint64 b = sheet("B", 2);
    priceListNavigation().OpenSheetList();
    ASSERT_TRUE(db().adqSklady.locate("ID", b));
    {
        Connection other;
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        // The list was read before this, so B is still its current row. The card has to notice the
        // missing row before it shows anything.
        other.execute(QStringLiteral("DELETE FROM Sklady WHERE ID = ") + QString::number(b));
    }
    bool shown = false;
    EXPECT_EQ(RunSheetCard(CardMode::Edit,
                           [&](SheetCardValues&) {
                               shown = true;
                               return true;
                           }),
              -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kRefresh});
}

struct GroupCards : SheetsFixture {
    qint64 sheetId = 0;
    qint64 basic = 0;
    qint64 naradi = 0;
    void SetUp() override
    {
        SheetsFixture::SetUp();
        sheetId = sheet("Stroje", 1, &basic);
        naradi = group(sheetId, "Nářadí", "NR");
        firmProfile().activeSheetId = int(sheetId);
        // Opens the window on this sheet with its group list loaded; the cards below work on the
        // current row of that list.
        priceListNavigation().Open();
    }
    static Dataset& groups() { return db().adqSkupiny; }
    // Builds a callback that fills in both fields and confirms. If seen is given, it gets a copy
    // taken before the fields are overwritten, so it shows what the card offered. The pointer is
    // captured by value, so its target must live until the card has returned.
    static GroupCardForm answer(const QString& nazev, const QString& kod,
                                GroupCardValues* seen = nullptr)
    {
        return [=](GroupCardValues& v) {
            if (seen)
                *seen = v;
            v.nazev = nazev;
            v.kod = kod;
            return true;
        };
    }
};

TEST_F(GroupCards, AddEditAndCopyFollowTheBasicGroupRules)
{
    // Adding: an ordinary group with its code in upper case, current in the list,
    // and the items list follows it.
    ASSERT_EQ(RunGroupCard(CardMode::New, GroupCardOrigin::PriceList, sheetId, groups(),
                           answer("Kabely", "kb-1")),
              0);
    const qint64 kabely = currentId(groups());
    const Dataset added =
        firm().query("SELECT * FROM Skupiny WHERE ID = " + QString::number(kabely));
    ASSERT_EQ(added.rowCount(), 1);
    EXPECT_EQ(added.text(0, "Nazev"), QStringLiteral("Kabely"));
    EXPECT_EQ(added.text(0, "Kod"), QStringLiteral("KB-1"));
    EXPECT_FALSE(added.boolean(0, "Zakladni"));
    EXPECT_EQ(added.integer(0, "Sklad"), sheetId);
    // The item list must already select by the new group, which the end of its SQL shows.
    EXPECT_TRUE(db().adqZasoby.sql().endsWith("Skupina = " + QString::number(kabely)));

    // The basic group cannot be edited, but a copy of it is an ordinary group.
    ASSERT_TRUE(groups().locate("ID", basic));
    EXPECT_EQ(RunGroupCard(CardMode::Edit, GroupCardOrigin::PriceList, sheetId, groups(),
                           answer("X", "")),
              -1);
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{"Skupinu # Nezařazeno # nelze měnit. Vyberte jinou skupinu."});
    // The copy card comes filled with the name of its source. Saved under that same name, the copy
    // makes two groups called alike but only one with Zakladni set: the flag, not the name, makes
    // a group the basic one.
    GroupCardValues seen;
    ASSERT_EQ(RunGroupCard(CardMode::Copy, GroupCardOrigin::PriceList, sheetId, groups(),
                           answer("# Nezařazeno #", "", &seen)),
              0);
    EXPECT_EQ(seen.nazev, QStringLiteral("# Nezařazeno #"));
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny WHERE Nazev = '# Nezařazeno #'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny WHERE Zakladni <> 0"), 1);

    // Editing holds the group's lock while the card is open.
    ASSERT_TRUE(groups().locate("ID", naradi));
    const QString lockPath = recordLockPath(LockPart::Skupiny, naradi);
    // Only the name is changed here, so the code the card was opened with, "NR", is passed back as
    // it came.
    ASSERT_EQ(RunGroupCard(CardMode::Edit, GroupCardOrigin::PriceList, sheetId, groups(),
                           [&](GroupCardValues& v) {
                               EXPECT_EQ(v.nazev, QStringLiteral("Nářadí"));
                               EXPECT_EQ(v.kod, QStringLiteral("NR"));
                               EXPECT_TRUE(isLockHeldHere(lockPath));
                               v.nazev = QStringLiteral("Ruční nářadí");
                               return true;
                           }),
              0);
    EXPECT_FALSE(isLockHeldHere(lockPath));
    EXPECT_EQ(currentId(groups()), naradi);
    EXPECT_EQ(groups().text("Nazev"), QStringLiteral("Ruční nářadí"));
    // The basic group, the edited one, the added one and the copy.
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny"), 4);
}

TEST_F(GroupCards, RefusalsAndFailuresSaveNothing)
{
    // Groups hidden: the window's card does not open; the chooser's does.
    priceListNavigation().ShowGroupPanel(false);
    bool shown = false;
    EXPECT_EQ(RunGroupCard(CardMode::New, GroupCardOrigin::PriceList, sheetId, groups(),
                           [&](GroupCardValues&) { return shown = true; }),
              -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{"Chcete-li přidat skupinu, zapněte nejprve zobrazení skupin (malé "
                          "tlačítko \"S\" v levém horním rohu)."});
    // The chooser works on a list of its own, here the spare dataset agendaFree1, so it doesn't
    // depend on the window's hidden group list.
    db().openFree(db().agendaFree1, firm(),
                  "SELECT * FROM Skupiny WHERE Sklad = " + QString::number(sheetId));
    ASSERT_EQ(RunGroupCard(CardMode::New, GroupCardOrigin::Chooser, sheetId, db().agendaFree1,
                           answer("Z", "")),
              0);
    EXPECT_EQ(db().agendaFree1.text("Nazev"), QStringLiteral("Z"));
    // The steps below use the window's list again, and that list is closed while the groups are
    // hidden.
    priceListNavigation().ShowGroupPanel(true);
    ui.clear();

    // An empty name asks again; cancel then saves nothing and still returns 0.
    int asked = 0;
    EXPECT_EQ(RunGroupCard(CardMode::New, GroupCardOrigin::PriceList, sheetId, groups(),
                           [&](GroupCardValues&) { return ++asked == 1; }),
              0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ui.texts(), QStringList{"Musíte zadat název skupiny."});

    // Another workstation edits the group: read-only card, nothing saved.
    ASSERT_TRUE(groups().locate("ID", naradi));
    lockedElsewhere(LockPart::Skupiny, naradi);
    GroupCardValues seen;
    ui.clear();
    // A read-only group card also returns 0, where the sheet card gives -1; callers can't take 0
    // as proof that something was saved.
    EXPECT_EQ(RunGroupCard(CardMode::Edit, GroupCardOrigin::PriceList, sheetId, groups(),
                           answer("Jiné", "", &seen)),
              0);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(ui.texts(), QStringList{kInUse});
    EXPECT_EQ(count("SELECT count(*) FROM Skupiny WHERE Nazev = 'Jiné'"), 0);
    // The lock has to go before the next step, or the card would be read-only again and the
    // refused write would never be tried.
    holders.clear();

    // The engine refuses the write: the message names the table, the lock is let go.
    addRefusingTrigger(firm(), "refuse", "Skupiny", "UPDATE", "");
    ui.clear();
    EXPECT_EQ(RunGroupCard(CardMode::Edit, GroupCardOrigin::PriceList, sheetId, groups(),
                           answer("Jiné", "")),
              -1);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList{saveFailedMessage("Skupiny")});
    EXPECT_FALSE(QFile::exists(recordLockPath(LockPart::Skupiny, naradi)));

    // A group written to another sheet is not in this list to stand on.
    const qint64 other = sheet("Jiný", 2);
    ui.clear();
    EXPECT_EQ(RunGroupCard(CardMode::New, GroupCardOrigin::PriceList, other, groups(),
                           answer("Cizí", "")),
              -1);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList{"Chyba: nelze nalézt nově vložený záznam!"});
}

TEST_F(GroupCards, GroupDeletedElsewhereIsFoundMissingWhenTheStampIsNewer)
{
    ASSERT_TRUE(groups().locate("ID", naradi));
    {
        Connection other;
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        other.execute("DELETE FROM Skupiny WHERE ID = " + QString::number(naradi));
    }
    // The other workstation stamped Skupiny after this list was read.
    WriteChangeStamp("Skupiny");
    rememberedStamps().group -= 1.0;
    bool shown = false;
    EXPECT_EQ(RunGroupCard(CardMode::Edit, GroupCardOrigin::PriceList, sheetId, groups(),
                           [&](GroupCardValues&) { return shown = true; }),
              -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kRefresh});
}

} // namespace
