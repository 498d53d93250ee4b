/*
 * Runs the price level operations against a test database and checks both the stored rows and the
 * messages shown. A ScriptedLevelCard plays the user: each step fills in the values for one
 * showing of the card, so the number of entries in `shown` tells how often the card came up.
 * Questions take their replies from `ui.confirmAnswers` in order, and the messages collect in `ui`
 * until `ui.clear()`. Editing and deleting work on the row where `adqCenHlad` stands, so these
 * tests normally position it with `standOn` first. Results are read back with SQL, one string per
 * row with the columns joined by "|".
 */
#include "pricelist/PriceLevels.h"
#include "store/DataModule.h"
#include "store/Locks.h"
#include "tests/pricelist/levels/LevelsDatabase.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/ScriptedCard.h"

#include <QFile>
#include <functional>

namespace {

using Kind = Ui::MessageKind;
// Compared with the shown question as a whole string, so the wording here has to equal the
// program's text to the letter, including the space before the question mark.
const QString kRename = "Změnu zkratky musí program promítnout i do souvisejících databází "
                        "(cenové skupiny, ceník, ...), což může při větším počtu záznamů "
                        "chvilku trvat. Opravdu chcete změnit zkratku této cenové hladiny ?";
// Asked as the second question of a rename, after kRename has been answered Yes.
const QString kRenameAddresses =
    "Chcete změnit zkratku cenové hladiny i v adesáři firem (doporučeno) ?";

using ScriptedLevelCard = ScriptedCard<PriceLevelValues>;

using PriceLevels = LevelsDatabase;

// Positions adqCenHlad on the level as the list window does before "Opravit".
void standOn(const QString& code)
{
    // FindPriceLevel moves the list as a side effect and returns -1 when nothing matches. A failed
    // ASSERT leaves just this helper, so the calling test would still run on from the wrong row.
    ASSERT_GE(FindPriceLevel(code), 0) << code.toStdString();
}

} // namespace

TEST_F(PriceLevels, NewLevelIsStoredTrimmedWithItsValuesAndTheListStandsOnIt)
{
    addLevel("ZAKL");
    ScriptedLevelCard card;
    // A step without a second member accepts the card; `false` as the second member closes it
    // without saving.
    card.steps << ScriptedLevelCard::Step{[](PriceLevelValues& v) {
        v.zkratka = "  VO_2 "; // "_" has no special meaning in a level code
        v.popis = "Velkoobchod";
        v.hodnota = 12.5;
        v.typHodnoty = 2;
        v.vychCena = 1;
        v.zaok = 2;
        v.sdph = true;
        v.prepocitat = false;
    }};
    ASSERT_EQ(EditPriceLevel(CardMode::New, card.fn()), 1);

    // The card opened empty: value 0, first entries, not fixed.
    ASSERT_EQ(card.shown.size(), 1);
    const PriceLevelValues& empty = card.shown[0];
    EXPECT_TRUE(empty.zkratka.isEmpty());
    EXPECT_EQ(empty.hodnota, 0);
    EXPECT_EQ(empty.typHodnoty + empty.vychCena + empty.zaok, 0);
    EXPECT_FALSE(empty.sdph);
    EXPECT_TRUE(empty.prepocitat);
    EXPECT_TRUE(card.canSave[0]);

    // True is stored as -1 and false as 0, hence "-1|0" for SDPH and Prepocitat. The spaces around
    // the code are gone.
    EXPECT_EQ(rows("SELECT Zkratka, Popis, Hodnota, TypHodnoty, VychCena, Zaok, SDPH, Prepocitat "
                   "FROM CenHlad WHERE Zkratka <> 'ZAKL'"),
              QStringList{"VO_2|Velkoobchod|12.5|2|1|2|-1|0"});
    // ZAKL was in the table first, so this shows that the list has moved to the added row.
    EXPECT_EQ(db().adqCenHlad.text("Zkratka"), "VO_2");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join("\n").toStdString();
}

TEST_F(PriceLevels, CodeChecksShowTheCardAgain)
{
    addLevel("VIP");
    const qint64 mo = addLevel("MO");

    // Adding: an empty code, then an existing one, then one differing only in case.
    ScriptedLevelCard adding;
    // The first three codes are refused and bring the card back, and NOVA is accepted, which makes
    // four showings and three messages. The message quotes the code as typed, so "vip" appears in
    // lower case although it collides with "VIP".
    for (const char* code : {"   ", "VIP", "vip", "NOVA"})
        adding.steps << ScriptedLevelCard::Step{[code](PriceLevelValues& v) { v.zkratka = code; }};
    ASSERT_EQ(EditPriceLevel(CardMode::New, adding.fn()), 1);
    EXPECT_EQ(adding.shown.size(), 4);
    EXPECT_EQ(ui.texts(Kind::Information),
              (QStringList{"Musíte zadat zkratku.",
                           "Zkratka \"VIP\" již v seznamu existuje, zadejte jinou.",
                           "Zkratka \"vip\" již v seznamu existuje, zadejte jinou."}));
    // VIP, MO and NOVA: the refused attempts have left no rows behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CenHlad"), 3);

    // Editing with the code unchanged is not a duplicate of itself; a change of the
    // code is asked about first, and No shows the card again.
    ui.clear();
    standOn("MO");
    ScriptedLevelCard editing;
    editing.steps << ScriptedLevelCard::Step{[](PriceLevelValues& v) { v.popis = "Malo"; }};
    ASSERT_EQ(EditPriceLevel(CardMode::Edit, editing.fn()), 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join("\n").toStdString();
    EXPECT_EQ(rows("SELECT Popis FROM CenHlad WHERE ID = " + QString::number(mo)),
              QStringList{"Malo"});

    standOn("MO");
    ScriptedLevelCard renaming;
    // Step one is answered No, so the card returns without a duplicate check. Step two is answered
    // Yes and then fails as a duplicate of VIP. Step three cancels, which gives the result 0.
    renaming.steps << ScriptedLevelCard::Step{[](PriceLevelValues& v) { v.zkratka = "VIP"; }}
                   << ScriptedLevelCard::Step{[](PriceLevelValues& v) { v.zkratka = "VIP"; }}
                   << ScriptedLevelCard::Step{{}, false};
    ui.confirmAnswers << false << true;
    EXPECT_EQ(EditPriceLevel(CardMode::Edit, renaming.fn()), 0);
    EXPECT_EQ(renaming.shown.size(), 3);
    // Two questions but one duplicate message: the question comes before the check for an existing
    // code.
    EXPECT_EQ(ui.texts(Kind::Confirmation), (QStringList{kRename, kRename}));
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{"Zkratka \"VIP\" již v seznamu existuje, zadejte jinou."});
    EXPECT_EQ(rows("SELECT Zkratka FROM CenHlad WHERE ID = " + QString::number(mo)),
              QStringList{"MO"});
}

TEST_F(PriceLevels, RenameIsCarriedIntoGroupsItemsAndOnRequestTheAddressBook)
{
    // Level "A_B" is referred to in several letter cases; "AXB" must not match it
    // ("_" is no wildcard in these statements).
    addLevel("A_B", 10, 0, 0, 1, false, false);
    addLevel("AXB");
    const qint64 g1 = addGroup("G1");
    const qint64 g2 = addGroup("G2");
    // `taken` takes its values over from the level, while `own` has its own values. The rename
    // must reach both, in whatever letter case they hold the code, but a changed value may reach
    // the first alone.
    const qint64 taken = addGroupLevel(g1, "A_B", true, 10, 0, 0, 1);
    const qint64 own = addGroupLevel(g2, "a_b", false, 33, 1, 1, 2, true);
    const qint64 other = addGroupLevel(g2, "AXB", true);
    // The old code sits in slots one and two of this item and in slot three of the next, so each
    // slot column is covered.
    const qint64 item1 = addItem("jedna", "A_B", "a_b", "AXB");
    const qint64 item2 = addItem("dva", "X", "Y", "a_B");
    addAddress("Firma A", "a_b");
    addAddress("Firma B", "AXB");

    // Finds the level stored as "A_B", as the search ignores letter case.
    standOn("a_b");
    ScriptedLevelCard card;
    card.steps << ScriptedLevelCard::Step{[](PriceLevelValues& v) {
        v.zkratka = "B";
        v.hodnota = 15;
        v.typHodnoty = 1;
    }};
    ui.confirmAnswers << true << true;
    ASSERT_EQ(EditPriceLevel(CardMode::Edit, card.fn()), 1);
    EXPECT_EQ(ui.texts(Kind::Confirmation), (QStringList{kRename, kRenameAddresses}));
    // The waiting notice comes up twice in a rename that includes the address book, and it must be
    // hidden again at the end.
    EXPECT_EQ(ui.workingTexts.count("Prosím čekejte..."), 2);
    EXPECT_FALSE(ui.workingVisible);

    const auto groupRow = [](qint64 id) {
        return rows("SELECT Zkratka, Hodnota, TypHodnoty, VychCena, Zaok, SDPH, Prepocitat FROM "
                    "CenSkupPol WHERE ID = " +
                    QString::number(id));
    };
    // Both rows take the new code; only the taken-over one takes the new values.
    EXPECT_EQ(groupRow(taken), QStringList{"B|15|1|0|1|0|-1"});
    EXPECT_EQ(groupRow(own), QStringList{"B|33|1|1|2|-1|-1"});
    EXPECT_EQ(groupRow(other), QStringList{"AXB|10|0|0|0|0|-1"});
    const auto itemSlots = [](qint64 id) {
        return rows("SELECT CenHlad1, CenHlad2, CenHlad3 FROM Zasoby WHERE ID = " +
                    QString::number(id));
    };
    EXPECT_EQ(itemSlots(item1), QStringList{"B|B|AXB"});
    EXPECT_EQ(itemSlots(item2), QStringList{"X|Y|B"});
    EXPECT_EQ(rows("SELECT CenHladina FROM Adresar ORDER BY ID"), (QStringList{"B", "AXB"}));

    // Without the second Yes the address book keeps the old code; a change of the
    // letter case alone is a change of the code too.
    standOn("B");
    ScriptedLevelCard again;
    again.steps << ScriptedLevelCard::Step{[](PriceLevelValues& v) { v.zkratka = "b"; }};
    ui.clear();
    // Yes to the rename, No to the address book.
    ui.confirmAnswers << true << false;
    ASSERT_EQ(EditPriceLevel(CardMode::Edit, again.fn()), 1);
    EXPECT_EQ(ui.texts(Kind::Confirmation), (QStringList{kRename, kRenameAddresses}));
    // The strings are compared with regard to case, so "b" here proves that the slots were
    // rewritten from "B".
    EXPECT_EQ(itemSlots(item1), QStringList{"b|b|AXB"});
    // Looks at the code alone: the row reads "b|33|...", and its first two characters are "b|".
    // `value(0)` gives an empty string if there is no row, so the check fails without a crash.
    EXPECT_EQ(groupRow(own).value(0).left(2), "b|");
    EXPECT_EQ(rows("SELECT CenHladina FROM Adresar ORDER BY ID"), (QStringList{"B", "AXB"}));
}

TEST_F(PriceLevels, LevelEditedByAnotherWorkstationIsReadOnlyAndCannotBeDeleted)
{
    const qint64 id = addLevel("VIP");
    const qint64 group = addGroup("G");
    addGroupLevel(group, "VIP", true);
    // The lock is tied to one row through its table part and ID, so the child process and the card
    // compete for the same file.
    const QString lock = recordLockPath(LockPart::CenHlad, id);
    {
        // The lock is held from a second process, which stands for the other workstation until the
        // end of this block.
        ChildProcess other([&] { return CreateLockFile(lock) && HoldLock(lock) ? 'T' : 'F'; });
        ASSERT_EQ(other.result(), 'T');

        standOn("VIP");
        ScriptedLevelCard card;
        card.steps << ScriptedLevelCard::Step{[](PriceLevelValues& v) { v.zkratka = "JINA"; }};
        // The step changes the code and accepts, yet the result is 0 and the row stays as it was,
        // because the card was opened with saving switched off.
        EXPECT_EQ(EditPriceLevel(CardMode::Edit, card.fn()), 0);
        EXPECT_EQ(card.canSave, QList<bool>{false});
        EXPECT_EQ(ui.texts(Kind::Information),
                  QStringList{"Záznam je právě používán jiným uživatelem. Případné změny nebude "
                              "možné uložit!"});
        EXPECT_EQ(rows("SELECT Zkratka FROM CenHlad"), QStringList{"VIP"});

        ui.clear();
        ui.confirmAnswers << true;
        // A Yes is ready, but the texts hold just the refusal and no delete question. -1 means
        // that nothing was deleted.
        EXPECT_EQ(DeletePriceLevel(), -1);
        EXPECT_EQ(ui.texts(), QStringList{"Záznam není možné smazat - je právě používán jiným "
                                          "uživatelem."});
        EXPECT_EQ(count("SELECT COUNT(*) FROM CenHlad"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CenSkupPol"), 1);
    }
    // The other workstation is gone: this card takes the lock while it is open.
    ui.clear();
    standOn("VIP");
    bool heldWhileOpen = false;
    ScriptedLevelCard card;
    // The lock is examined from inside the step, the one moment when the card is open. Closing
    // without saving must then remove the lock file too.
    card.steps << ScriptedLevelCard::Step{
        [&](PriceLevelValues&) { heldWhileOpen = isLockHeldHere(lock) && QFile::exists(lock); },
        false};
    EXPECT_EQ(EditPriceLevel(CardMode::Edit, card.fn()), 0);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PriceLevels, DeletedLevelLeavesAllGroupsButStaysInItemSlots)
{
    addLevel("A");
    const qint64 b = addLevel("B");
    addLevel("C");
    const qint64 g1 = addGroup("G1");
    const qint64 g2 = addGroup("G2");
    addGroupLevel(g1, "B", true);
    addGroupLevel(g1, "A", true);
    // A row with its own values and the code in lower case: it must go as well when level B is
    // deleted.
    addGroupLevel(g2, "b", false, 5, 0, 0, 0, false, true);
    addItem("položka", "b");

    standOn("B");
    ui.confirmAnswers << false;
    // Answering No gives -1, the same result as a locked row, and the three levels remain.
    EXPECT_EQ(DeletePriceLevel(), -1);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{"Opravdu chcete smazat cenovou hladinu B? Cenová hladina bude "
                          "vymazána také ze všech cenových skupin!"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM CenHlad"), 3);

    ui.confirmAnswers << true;
    EXPECT_EQ(DeletePriceLevel(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CenHlad WHERE ID = " + QString::number(b)), 0);
    // Both "B" in G1 and "b" in G2 are gone, so neither letter case nor own values protect a group
    // row.
    EXPECT_EQ(rows("SELECT Zkratka FROM CenSkupPol"), QStringList{"A"});
    EXPECT_EQ(rows("SELECT CenHlad1 FROM Zasoby"), QStringList{"b"});
    EXPECT_EQ(db().adqCenHlad.text("Zkratka"), "C"); // the next row
}

TEST_F(PriceLevels, LevelGoneUnderTheListOrUnderTheCard)
{
    const qint64 id = addLevel("VIP");
    const qint64 group = addGroup("G");
    addGroupLevel(group, "VIP", true);
    const QString refresh = "Při obnově tabulky došlo k chybě, požadovaný záznam byl "
                            "pravděpodobně smazán jiným uživatelem.";

    // Deleted by another workstation while the card is open: the update finds no
    // row, the failure is reported and nothing is carried into the groups.
    standOn("VIP");
    ScriptedLevelCard card;
    card.steps << ScriptedLevelCard::Step{[&](PriceLevelValues& v) {
        // Runs while the card is open, after the level was read and before it is saved.
        firm().execute("DELETE FROM CenHlad WHERE ID = " + QString::number(id));
        v.hodnota = 50;
    }};
    // The result 1 says that the card was accepted, not that the row was written: the update
    // failed here. The group row therefore keeps 10 and does not get 50.
    EXPECT_EQ(EditPriceLevel(CardMode::Edit, card.fn()), 1);
    EXPECT_EQ(ui.texts(Kind::Error),
              QStringList{"Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."});
    EXPECT_EQ(rows("SELECT Hodnota FROM CenSkupPol"), QStringList{"10"});

    // Gone before the card opens: the refresh warning and no card.
    ui.clear();
    // Has no steps, since the card must not be shown at all.
    ScriptedLevelCard never;
    EXPECT_EQ(EditPriceLevel(CardMode::Edit, never.fn()), 0);
    EXPECT_TRUE(never.shown.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{refresh});
}

TEST_F(PriceLevels, FindPriceLevelIgnoresCaseAndPositionsTheList)
{
    addLevel("MO");
    const qint64 vip = addLevel("Vip");
    // Returns the row's ID and not its position in the list.
    EXPECT_EQ(FindPriceLevel("vIP"), vip);
    EXPECT_EQ(db().adqCenHlad.text("Zkratka"), "Vip");
    EXPECT_EQ(db().adqCenHlad.sql(), "SELECT * FROM CenHlad");
    // The whole code has to match: "VI" is the beginning of "Vip" and still is not found.
    EXPECT_EQ(FindPriceLevel("VI"), -1);
    EXPECT_EQ(FindPriceLevel(QString()), -1);
    // The search leaves both rows and the plain SELECT in place, so the list is positioned and not
    // filtered.
    EXPECT_EQ(db().adqCenHlad.rowCount(), 2);
}
