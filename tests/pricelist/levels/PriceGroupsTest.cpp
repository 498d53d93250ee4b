/*
 * Tests the life of a price group: creating, editing, repairing, deleting, looking up and checking
 * it against the price levels. A scripted card stands in for the window, and EditPriceGroup shows
 * it and stores what it accepted. Other tests call the row functions and acceptPriceGroupCard
 * directly on a PriceGroupCard. Editing and deleting work on the current row of db().adqCenSkup,
 * so a test has to stand on the group first. Changes by another workstation are played by direct
 * SQL or by a child process holding a lock.
 */
#include "pricelist/PriceGroups.h"
#include "store/DataModule.h"
#include "store/Locks.h"
#include "tests/pricelist/levels/LevelsDatabase.h"
#include "tests/store/locks/ChildProcess.h"

#include <QFile>
#include <QQueue>
#include <functional>

namespace {

using Kind = Ui::MessageKind;
const QString kTooManyFixed = "Skupina může obsahovat maximálně 3 fixní hladiny.";
const QString kRepaired =
    "Upozornění: u některých cenových hladin došlo mezitím ke změně zkratky nebo některých "
    "hodnot, případně byla původní cenová hladina smazána. Zkontrolujte nyní upravenou definici "
    "cenové skupiny a znovu kartu uložte tlačítkem OK.";
const QString kRepriceNotice =
    "Pokud byly změněny údaje vztažené k základní prodejní ceně, změny na položkách v ceníku se "
    "projeví až po provedení přepočtu cen (funkci můžete spustit z hlavní plochy volbou Ostatní "
    ">> Operace s ceníkem >> Přecenění nákupních a prodejních cen nebo přímo ze seznamu ceníku).";
const QString kRenameGroup =
    "Změnu zkratky musí program promítnout i do souvisejících databází (ceník, ...), což může "
    "při větším počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této cenové skupiny ?";

// The group card as a user works it: each showing applies the next edit and
// presses OK, which runs the card's own check and stays open while it refuses
// (as the window does); Storno when no step is left.
struct ScriptedGroupCard {
    // One step is used up per press of OK, not per showing; steps left after an accepted card
    // serve the next showing.
    QQueue<std::function<void(PriceGroupCard&)>> steps;
    // Copies taken as the card opens, before a step edits it, so they hold what the user would
    // first see.
    QList<PriceGroupCard> shown;
    QList<bool> canSave;
    int refusals = 0;

    // The returned function captures this, so the script object has to outlive the EditPriceGroup
    // call that uses it.
    PriceGroupCardFn fn()
    {
        return [this](PriceGroupCard& card, bool save) {
            shown << card;
            canSave << save;
            while (!steps.isEmpty()) {
                steps.dequeue()(card);
                // A refused card stays open and the next step works on the same data. With one
                // refusal followed by one success, shown therefore has one entry and refusals is
                // 1.
                if (acceptPriceGroupCard(card))
                    return true;
                ++refusals;
            }
            return false;
        };
    }
};

// Builds level values in memory without a CenHlad row; fields not set here keep the defaults of
// PriceLevelValues.
PriceLevelValues level(const QString& code, bool fixed = false, double hodnota = 10)
{
    PriceLevelValues v;
    v.zkratka = code;
    v.prepocitat = !fixed;
    v.hodnota = hodnota;
    return v;
}

using PriceGroups = LevelsDatabase;

// FindPriceGroup moves the current row as well as returning the ID. The ASSERT leaves just this
// helper, so the test itself would go on after a failure.
void standOnGroup(const QString& code)
{
    ASSERT_GE(FindPriceGroup(code), 0) << code.toStdString();
}

// Lists code, taken-over mark, value and recalculation flag in storage order, for example
// "A|0|11|-1 ; C|-1|30|-1".
QString levelRows(qint64 group)
{
    return LevelsDatabase::rows("SELECT Zkratka, Prevzato, Hodnota, Prepocitat FROM CenSkupPol "
                                "WHERE IDCenSkup = " +
                                QString::number(group) + " ORDER BY ID")
        .join(" ; ");
}

} // namespace

// Follows a new group from the empty card to its stored rows.
TEST_F(PriceGroups, NewGroupStartsWithOwnSettingsAndIsStoredWithItsLevels)
{
    addLevel("SL", 10, 0, 0, 1, true);
    addLevel("FIX", 0, 0, 0, 0, true, true);
    ScriptedGroupCard card;
    card.steps << [](PriceGroupCard& c) {
        // The spaces are trimmed before storing, as the stored code VO shows.
        c.group.zkratka = " VO ";
        c.group.popis = "Velkoobchod";
        c.group.vlastni = false;
        c.group.typHodnoty = 1;
        c.group.rabat = 100; // a rabat of 100 % is a value like any other here
        c.group.prepocitat = true;
        PriceLevelValues sl, fix;
        // The level is stored as SL, so loading by "sl" proves that codes are found without regard
        // to case.
        ASSERT_TRUE(loadLevelValues("sl", sl));
        ASSERT_TRUE(loadLevelValues("FIX", fix));
        // Adding returns the row number, or -1 with a message when the code is already listed;
        // "Sl" counts as the same code as SL.
        EXPECT_EQ(addLevelToGroupCard(c.mtCenHladAdd, sl), 0);
        EXPECT_EQ(addLevelToGroupCard(c.mtCenHladAdd, fix), 1);
        EXPECT_EQ(addLevelToGroupCard(c.mtCenHladAdd, level("Sl")), -1);
    };
    ASSERT_EQ(EditPriceGroup(CardMode::New, card.fn()), 0);

    ASSERT_EQ(card.shown.size(), 1);
    const PriceGroupValues& fresh = card.shown[0].group;
    EXPECT_TRUE(fresh.vlastni);
    EXPECT_FALSE(fresh.sdph || fresh.prepocitat);
    EXPECT_EQ(fresh.zaok + fresh.typHodnoty, 0);
    EXPECT_EQ(fresh.marze + fresh.rabat, 0);
    EXPECT_EQ(card.shown[0].mtCenHladAdd.rowCount(), 0);

    EXPECT_EQ(ui.texts(), (QStringList{"Tato cenová hladina již v seznamu existuje."}));
    EXPECT_EQ(rows("SELECT Zkratka, Popis, Vlastni, TypHodnoty, Rabat, Prepocitat FROM CenSkup"),
              QStringList{"VO|Velkoobchod|0|1|100|-1"});
    // After saving, the dataset stands on the new group, which gives the test its ID.
    const qint64 id = db().adqCenSkup.integer("ID");
    EXPECT_EQ(db().adqCenSkup.text("Zkratka"), "VO");
    // Levels added from the list are marked as taken over, hence -1 in the second column. The last
    // column is 0 for FIX because a fixed level is not recalculated.
    EXPECT_EQ(rows("SELECT Zkratka, Prevzato, Hodnota, Zaok, SDPH, Prepocitat FROM CenSkupPol "
                   "WHERE IDCenSkup = " +
                   QString::number(id) + " ORDER BY ID"),
              (QStringList{"SL|-1|10|1|-1|-1", "FIX|-1|0|0|-1|0"}));
}

// The limit counts fixed levels, not rows: the final card has four rows and passes, since P1 is
// computed.
TEST_F(PriceGroups, AtMostThreeFixedLevels)
{
    for (const char* code : {"F1", "F2", "F3", "F4"})
        addLevel(code, 0, 0, 0, 0, false, true);
    addLevel("P1");
    ScriptedGroupCard card;
    card.steps << [](PriceGroupCard& c) {
        c.group.zkratka = "G";
        for (const char* code : {"F1", "P1", "F2", "F3", "F4"}) {
            PriceLevelValues v;
            loadLevelValues(code, v);
            // The fourth fixed level can still be added; the limit is enforced when OK is pressed.
            addLevelToGroupCard(c.mtCenHladAdd, v);
        }
    };
    // The rows are F1, P1, F2, F3, F4, so index 2 is F2, and three fixed levels remain.
    card.steps << [](PriceGroupCard& c) { c.mtCenHladAdd.removeRow(2); }; // F2
    ASSERT_EQ(EditPriceGroup(CardMode::New, card.fn()), 0);
    EXPECT_EQ(card.refusals, 1);
    EXPECT_EQ(ui.texts(), QStringList{kTooManyFixed});
    EXPECT_EQ(rows("SELECT Zkratka FROM CenSkupPol ORDER BY ID"),
              (QStringList{"F1", "P1", "F3", "F4"}));
}

// Accepting a card compares its rows with the present levels. If it had to repair something, it
// refuses once so that the user sees the changed definition before it is stored.
TEST_F(PriceGroups, CardRepairsRowsWhoseLevelChangedOrVanishedAndAsksForAnotherOk)
{
    const qint64 a = addLevel("A", 10);
    addLevel("B", 20);
    addLevel("C", 30);
    const qint64 group = addGroup("G");
    addGroupLevel(group, "A", true, 10);
    addGroupLevel(group, "B", true, 20);
    // The value 99 differs from the level's 30, but the row is not marked as taken over, so the
    // difference is legitimate.
    addGroupLevel(group, "C", false, 99, 2, 1, 2, true, false); // own values, kept
    standOnGroup("G");

    PriceGroupCard card;
    card.group.zkratka = "G";
    loadGroupLevels(group, card.mtCenHladAdd);
    // Nothing has changed yet, so the card passes; the later refusal must come from the changes
    // made in between.
    EXPECT_TRUE(acceptPriceGroupCard(card));

    // Meanwhile another workstation changes A and deletes B.
    firm().execute("UPDATE CenHlad SET Hodnota = 12, Zaok = 2 WHERE ID = " + QString::number(a));
    firm().execute("DELETE FROM CenHlad WHERE Zkratka = 'B'");
    EXPECT_FALSE(acceptPriceGroupCard(card));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kRepaired});
    // The row of the deleted B is removed, while the row of A stays and takes the new value and
    // rounding.
    ASSERT_EQ(card.mtCenHladAdd.rowCount(), 2);
    const PriceLevelValues repaired = groupLevelAt(card.mtCenHladAdd, 0);
    EXPECT_EQ(repaired.hodnota, 12);
    EXPECT_EQ(repaired.zaok, 2);
    // With B gone, C has moved up to row 1 and still has its own 99.
    EXPECT_EQ(groupLevelAt(card.mtCenHladAdd, 1).hodnota, 99);
    // The repaired definition passes the second OK.
    ui.clear();
    EXPECT_TRUE(acceptPriceGroupCard(card));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Contrasts editing a row's values inside the group with editing the original level behind it.
TEST_F(PriceGroups, RowsOfTheCardEditedThroughTheLevelCard)
{
    addLevel("A", 10, 0, 0, 0, false, false, "Hladina A");
    addLevel("B", 20);
    PriceGroupCard card;
    PriceLevelValues a, b;
    loadLevelValues("A", a);
    loadLevelValues("B", b);
    addLevelToGroupCard(card.mtCenHladAdd, a);
    addLevelToGroupCard(card.mtCenHladAdd, b);

    // "Upravit": own values when the take-over mark is cleared; the code is read-only.
    QString nameShown;
    EXPECT_EQ(editGroupLevelRow(card.mtCenHladAdd, 0,
                                [&](PriceLevelValues& v, bool& prevzato) {
                                    nameShown = v.popis;
                                    v.zkratka = "X";
                                    v.hodnota = 7;
                                    prevzato = false;
                                    return true;
                                }),
              0);
    EXPECT_EQ(nameShown, "Hladina A");
    // The typed code X is discarded: the code ties the row to its level and cannot be changed
    // here.
    EXPECT_EQ(card.mtCenHladAdd.text(0, "Zkratka"), "A");
    EXPECT_EQ(card.mtCenHladAdd.number(0, "Hodnota"), 7);
    EXPECT_FALSE(card.mtCenHladAdd.boolean(0, "Prevzato"));
    // With the mark set, the level's own values come back over what was typed.
    editGroupLevelRow(card.mtCenHladAdd, 0, [](PriceLevelValues& v, bool& prevzato) {
        v.hodnota = 8;
        prevzato = true;
        return true;
    });
    // The typed 8 loses against the level's 10, because setting the mark reloads the values from
    // CenHlad.
    EXPECT_EQ(card.mtCenHladAdd.number(0, "Hodnota"), 10);
    EXPECT_TRUE(card.mtCenHladAdd.boolean(0, "Prevzato"));

    // "Upravit hodnoty původní cenové hladiny": the level itself is edited and
    // renamed; the row takes the new code and values.
    ui.confirmAnswers << true << true << false;
    EXPECT_EQ(editOriginalLevelOfRow(card.mtCenHladAdd, 1,
                                     [](PriceLevelValues& v, bool) {
                                         v.zkratka = "BB";
                                         v.hodnota = 25;
                                         return true;
                                     }),
              0);
    EXPECT_EQ(card.mtCenHladAdd.text(1, "Zkratka"), "BB");
    EXPECT_EQ(card.mtCenHladAdd.number(1, "Hodnota"), 25);
    // The rename and the new value reached the level's own table, not just the row on the card.
    EXPECT_EQ(rows("SELECT Zkratka, Hodnota FROM CenHlad WHERE Zkratka = 'BB'"),
              QStringList{"BB|25"});

    // A level deleted meanwhile.
    firm().execute("DELETE FROM CenHlad");
    ui.clear();
    // Set by the card functions below, so if it stays false the card was not opened for a level
    // that no longer exists.
    bool shown = false;
    EXPECT_EQ(editGroupLevelRow(card.mtCenHladAdd, 0,
                                [&](PriceLevelValues&, bool&) { return shown = true; }),
              -1);
    ui.confirmAnswers << true;
    EXPECT_EQ(editOriginalLevelOfRow(card.mtCenHladAdd, 1,
                                     [&](PriceLevelValues&, bool) { return shown = true; }),
              -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(ui.texts(Kind::Warning), (QStringList{"Tato cenová hladina již neexistuje!",
                                                    "Chyba: tato cenová hladina již neexistuje!"}));
    // Refreshing fails with -1 as well, and has its own wording of the warning.
    EXPECT_EQ(RefreshTakenOverLevel(card.mtCenHladAdd, 0), -1);
    EXPECT_EQ(ui.texts(Kind::Warning).last(),
              "Chyba: původní cenová hladina již neexistuje v seznamu cenových hladin!");
}

// One edit goes through a declined rename, a code already in use and a successful rename that also
// replaces rows.
TEST_F(PriceGroups, EditedGroupStoresItsRowsAndCarriesARenameIntoItems)
{
    addLevel("A");
    addLevel("B", 20);
    addLevel("C", 30);
    addGroup("OTHER");
    // The underscore is a wildcard in SQL LIKE, where G_1 would match GX1 too. The item with GX1
    // shows that the rename hits the exact code, though without regard to case, as "g_1" is
    // renamed as well.
    const qint64 group = addGroup("G_1");
    const qint64 rowA = addGroupLevel(group, "A", true);
    addGroupLevel(group, "B", true, 20);
    addItem("jedna", {}, {}, {}, "G_1");
    addItem("dva", {}, {}, {}, "g_1");
    addItem("tři", {}, {}, {}, "GX1");

    standOnGroup("G_1");
    ScriptedGroupCard card;
    card.steps << [](PriceGroupCard& c) { c.group.zkratka = "OTHER"; };
    // The card is shown again with what was typed, so OTHER is still there and the same rename is
    // asked about a second time.
    card.steps << [](PriceGroupCard&) {}; // OK again with the same code
    card.steps << [](PriceGroupCard& c) {
        c.group.zkratka = "H";
        // B is removed before C is added, so A stays row 0 for the changes that follow and C
        // becomes row 1.
        c.mtCenHladAdd.removeRow(1); // B
        c.mtCenHladAdd.setValue(0, "Prevzato", false);
        c.mtCenHladAdd.setValue(0, "Hodnota", 11.0);
        PriceLevelValues lc;
        loadLevelValues("C", lc);
        addLevelToGroupCard(c.mtCenHladAdd, lc);
    };
    // The first rename is declined, the second meets an existing code, the third
    // goes through.
    ui.confirmAnswers << false << true << true;
    ASSERT_EQ(EditPriceGroup(CardMode::Edit, card.fn()), 0);
    // A declined or impossible rename reopens the card, so three steps make three showings.
    EXPECT_EQ(card.shown.size(), 3);
    EXPECT_EQ(card.shown[0].mtCenHladAdd.rowCount(), 2);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              (QStringList{kRenameGroup, kRenameGroup, kRenameGroup}));
    EXPECT_EQ(
        ui.texts(Kind::Information),
        (QStringList{"Zkratka \"OTHER\" již v seznamu existuje, zadejte jinou.", kRepriceNotice}));

    EXPECT_EQ(rows("SELECT Zkratka FROM CenSkup WHERE ID = " + QString::number(group)),
              QStringList{"H"});
    EXPECT_EQ(levelRows(group), "A|0|11|-1 ; C|-1|30|-1");
    // The row kept its ID, which proves an update and not a delete with a new insert.
    EXPECT_EQ(rows("SELECT ID FROM CenSkupPol WHERE Zkratka = 'A'"),
              QStringList{QString::number(rowA)}); // updated in place
    EXPECT_EQ(rows("SELECT CenSkupina FROM Zasoby ORDER BY ID"), (QStringList{"H", "H", "GX1"}));
    EXPECT_FALSE(ui.workingVisible);
}

// The group record is written before its level rows. When the first row cannot be stored, the rows
// after it are not attempted and the group record is not rolled back.
TEST_F(PriceGroups, FailedLevelRowStopsTheRestAndWhatWasStoredStays)
{
    addLevel("A");
    addLevel("B");
    const qint64 group = addGroup("G");
    const qint64 rowA = addGroupLevel(group, "A", true);
    standOnGroup("G");
    ScriptedGroupCard card;
    card.steps << [&](PriceGroupCard& c) {
        c.group.popis = "nový popis";
        PriceLevelValues b;
        loadLevelValues("B", b);
        addLevelToGroupCard(c.mtCenHladAdd, b);
        // Another workstation removes the stored row under the open card.
        firm().execute("DELETE FROM CenSkupPol WHERE ID = " + QString::number(rowA));
    };
    // The result is still 0 although a level row failed; the error message is the sign of the
    // failure.
    ASSERT_EQ(EditPriceGroup(CardMode::Edit, card.fn()), 0);
    EXPECT_EQ(ui.texts(Kind::Error),
              QStringList{"Při ukládání záznamu do \"CenSkupPol\" došlo k chybě: metoda "
                          "\"Execute\" selhala."});
    EXPECT_EQ(rows("SELECT Popis FROM CenSkup"), QStringList{"nový popis"});
    // A was deleted meanwhile, and B, which came after it, was not inserted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CenSkupPol"), 0);
}

// A locked group can be opened for viewing but neither stored nor deleted.
TEST_F(PriceGroups, GroupEditedElsewhereIsReadOnlyAndCannotBeDeleted)
{
    addLevel("A");
    const qint64 group = addGroup("G");
    addGroupLevel(group, "A", true);
    const QString lock = recordLockPath(LockPart::CenSkup, group);
    // The lock is taken in a separate process, as another workstation would do. Waiting for 'T'
    // ensures it is held before the card is opened.
    ChildProcess other([&] { return CreateLockFile(lock) && HoldLock(lock) ? 'T' : 'F'; });
    ASSERT_EQ(other.result(), 'T');

    standOnGroup("G");
    ScriptedGroupCard card;
    card.steps << [](PriceGroupCard& c) { c.group.zkratka = "H"; };
    EXPECT_EQ(EditPriceGroup(CardMode::Edit, card.fn()), 0);
    // The card function is told that saving is not possible. The script still presses OK with the
    // code H, and the group must stay G.
    EXPECT_EQ(card.canSave, QList<bool>{false});
    EXPECT_EQ(card.shown[0].mtCenHladAdd.rowCount(), 1); // still viewable
    EXPECT_EQ(ui.texts(), QStringList{"Záznam je právě používán jiným uživatelem. Případné změny "
                                      "nebude možné uložit!"});
    EXPECT_EQ(rows("SELECT Zkratka FROM CenSkup"), QStringList{"G"});

    ui.clear();
    // The user confirms the deletion, so it is the lock that stops it, before the group or its
    // levels are touched.
    ui.confirmAnswers << true;
    EXPECT_EQ(DeletePriceGroup(), -1);
    EXPECT_EQ(ui.texts(), QStringList{"Záznam není možné smazat - je právě používán jiným "
                                      "uživatelem."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM CenSkup"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CenSkupPol"), 1);
    // The refused operations must not remove the lock file, which belongs to the other process.
    EXPECT_TRUE(QFile::exists(lock));
}

// Deleting removes the group and its CenSkupPol rows but does not touch the items, which keep a
// code without a group.
TEST_F(PriceGroups, DeletedGroupTakesItsLevelRowsAndLeavesItsCodeOnItems)
{
    addLevel("A");
    const qint64 g1 = addGroup("G1");
    const qint64 g2 = addGroup("G2");
    addGroupLevel(g1, "A", true);
    addGroupLevel(g2, "A", true);
    addItem("jedna", {}, {}, {}, "G1");

    standOnGroup("g1");
    ui.confirmAnswers << true;
    EXPECT_EQ(DeletePriceGroup(), 0);
    // The question names the code as stored, although the group was looked up as "g1".
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{"Opravdu chcete smazat cenovou skupinu G1?"});
    EXPECT_EQ(rows("SELECT Zkratka FROM CenSkup"), QStringList{"G2"});
    EXPECT_EQ(rows("SELECT IDCenSkup FROM CenSkupPol"), QStringList{QString::number(g2)});
    EXPECT_EQ(rows("SELECT CenSkupina FROM Zasoby"), QStringList{"G1"});
    // The current row passes to the remaining group, so the dataset does not point at the deleted
    // one.
    EXPECT_EQ(db().adqCenSkup.text("Zkratka"), "G2");
}

TEST_F(PriceGroups, LookupsOfGroups)
{
    addGroup("MO");
    const qint64 vo = addGroup("Vo");
    EXPECT_EQ(FindPriceGroup("vO"), vo);
    EXPECT_EQ(db().adqCenSkup.text("Zkratka"), "Vo");
    // The whole code has to match; V is merely the beginning of Vo and finds nothing.
    EXPECT_EQ(FindPriceGroup("V"), -1);
    EXPECT_EQ(PriceGroupCode(vo, false), "Vo");
    // An ID without a group gives an empty code.
    EXPECT_EQ(PriceGroupCode(vo + 100, true), "");
}

// The check returns 0 in silence, or -1 after reporting one problem. Rows with their own values
// may differ from the level, but their level still has to exist.
TEST_F(PriceGroups, ConsistencyCheckReportsTheFirstProblem)
{
    const QString head = "Zjištěna nekonzistence v databázi:";
    const QString tail = "Nelze pokračovat, nejprve opravte cenovou skupinu!";
    const qint64 a = addLevel("A", 10);
    addLevel("B", 20);
    const qint64 g1 = addGroup("G1");
    const qint64 g2 = addGroup("G2");
    addGroupLevel(g1, "a", true, 10);     // same values, code in another case
    addGroupLevel(g1, "B", false, 77);    // own values
    // The orphaned row is passed over: the first run below returns 0 although GONE is not a level.
    addGroupLevel(g2 + 50, "GONE", true); // a row of a group that no longer exists
    QList<QStringList> shown;
    const InformationWindowFn window = [&](const QStringList& lines) { shown << lines; };
    EXPECT_EQ(CheckPriceGroupConsistency(window), 0);
    EXPECT_TRUE(shown.isEmpty());

    // A taken-over row whose level changed, then (second) a row whose level is gone.
    firm().execute("UPDATE CenHlad SET SDPH = 1 WHERE ID = " + QString::number(a));
    // Now two groups have a problem, and the report must contain just that of G1.
    addGroupLevel(g2, "ZRUSENA", false);
    EXPECT_EQ(CheckPriceGroupConsistency(window), -1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], (QStringList{head, "Cenová skupina \"G1\"",
                                     "• cenová hladina \"a\" - přebírá hodnoty z původní cen. "
                                     "hladiny, ale některý parametr neodpovídá",
                                     "", tail}));

    // Restoring the level cures G1, so the next run gets as far as G2.
    firm().execute("UPDATE CenHlad SET SDPH = 0 WHERE ID = " + QString::number(a));
    EXPECT_EQ(CheckPriceGroupConsistency(), -1); // no window given: a message box
    // The message box gets the same lines joined by "\r"; the empty line before the closing
    // sentence shows as the doubled "\r\r".
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{head +
                          "\rCenová skupina \"G2\"\r• cenová hladina \"ZRUSENA\" "
                          "neexistuje v seznamu cenových hladin\r\r" +
                          tail});
}
