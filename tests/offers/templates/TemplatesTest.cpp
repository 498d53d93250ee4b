/*
 * Tests the commands that create, edit and delete offer templates, without any window.
 * EditTemplate gets a function in place of the card: it receives the values and whether saving is
 * allowed, changes the values and answers OK or Cancel. Refused values bring the card up again, so
 * one command can use several steps. In these tests a command returns 0 when it succeeds or is
 * cancelled and -1 when it can't be carried out, and messages are collected in ui.
 */
#include "tests/offers/templates/TemplatesFixture.h"

#include "store/DataAccess.h"
#include "tests/support/ScriptedCard.h"
#include "tests/support/TestDatabase.h"

namespace {

using Kind = Ui::MessageKind;
const QString kMissing = QStringLiteral("Musíte zadat zkratku.");

// The template card as a user fills it (see ScriptedCard), with a shortcut for
// typing just the code.
struct TemplateCard : ScriptedCard<TemplateValues> {
    // Changes only the code and leaves the other fields as the card showed them. The text is
    // captured by value because the step runs later, inside EditTemplate. With ok false the step
    // ends in Cancel.
    void code(const QString& c, bool ok = true)
    {
        steps << Step{[c](TemplateValues& v) { v.zkratka = c; }, ok};
    }
};

using Templates = TemplatesFixture;

TEST_F(Templates, NewTemplateIsStoredInUpperCaseAndTheListStandsOnIt)
{
    addTemplate("ZAK");
    addTemplate("VELKO");
    OpenTemplateQuery();
    TemplateCard card;
    card.code("   "); // refused: no code
    card.steps << TemplateCard::Step{[](TemplateValues& v) {
        // The spaces and lower case are deliberate: " std " must be stored as "STD".
        v.zkratka = " std ";
        v.nazev = "Standardní";
        v.nadpis = "Cenová nabídka";
        v.textPred = "{\\rtf1 Vážený zákazníku,}";
        v.textZa = "{\\rtf1 S pozdravem}";
    }};
    ASSERT_EQ(EditTemplate(CardMode::New, card.fn()), 0);

    EXPECT_EQ(ui.texts(), QStringList{kMissing});
    // Together with the line above this shows that the warning was the only message of any kind.
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kMissing});
    // Two cards for one command: the first was refused for its blank code, the second was saved.
    ASSERT_EQ(card.shown.size(), 2);
    EXPECT_EQ(card.shown[0].zkratka, QString()); // a new card starts empty
    EXPECT_EQ(card.shown[0].textPred, QString());
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(card.canSave, (QList<bool>{true, true}));

    const Dataset& list = db().adqNabSablony;
    ASSERT_EQ(list.rowCount(), 3);
    // The new row has the highest ID and is the third of three, so reading STD here shows that the
    // list was loaded again and moved to it.
    const TemplateValues stored = currentTemplate();
    EXPECT_EQ(stored.zkratka, QStringLiteral("STD"));
    EXPECT_EQ(stored.nazev, QStringLiteral("Standardní"));
    EXPECT_EQ(stored.nadpis, QStringLiteral("Cenová nabídka"));
    EXPECT_EQ(stored.textPred, QStringLiteral("{\\rtf1 Vážený zákazníku,}"));
    EXPECT_EQ(stored.textZa, QStringLiteral("{\\rtf1 S pozdravem}"));
}

TEST_F(Templates, StornoStoresNothing)
{
    const qint64 id = addTemplate("STD");
    standOn("STD");
    TemplateCard card;
    card.steps << TemplateCard::Step{[](TemplateValues& v) { v.nazev = "Jiný"; }, false};
    EXPECT_EQ(EditTemplate(CardMode::Edit, card.fn()), 0);
    // value(0) returns an empty record if no card was shown, so the test then fails here instead
    // of reading past the end of the list.
    EXPECT_EQ(card.shown.value(0).id, id);
    EXPECT_EQ(card.shown.value(0).textZa, QStringLiteral("{\\rtf1 Za STD}"));
    EXPECT_EQ(firm().scalar("SELECT Nazev FROM NabSablony").toString(),
              QStringLiteral("STD název"));
    EXPECT_TRUE(ui.texts().isEmpty());
    // Cancel has to release the record lock as well, or the template would stay blocked for
    // others.
    EXPECT_FALSE(isLockHeldHere(recordLockPath(QString::fromLatin1(LockPart::NabSablony), id)));
}

// Which codes the card accepts: each row types codes until one is accepted.
TEST_F(Templates, ACodeAnotherTemplateHasIsRefusedAndTheOwnCodeIsKept)
{
    struct Case {
        const char* what;
        CardMode mode;
        QStringList typed;   // the last one is accepted
        QStringList refused; // codes named by the duplicate message
        QStringList codesAfter;
    };
    // In the first case "zak" becomes ZAK, the edited row's own code, and isn't a duplicate. In
    // the second, "std" and "Std " both become STD and are refused, so the message names STD twice
    // before ZAK2 is accepted.
    const Case cases[] = {
        {"edit keeps its code", CardMode::Edit, {"zak"}, {}, {"STD", "ZAK"}},
        {"edit renamed to another's code",
         CardMode::Edit,
         {"std", "Std ", "ZAK2"},
         {"STD", "STD"},
         {"STD", "ZAK2"}},
        {"new with an existing code",
         CardMode::New,
         {"zak", "NOVA"},
         {"ZAK"},
         {"STD", "ZAK", "NOVA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the same two rows, with the list on ZAK.
        firm().execute("DELETE FROM NabSablony");
        addTemplate("STD");
        addTemplate("ZAK");
        standOn("ZAK");
        ui.clear();
        TemplateCard card;
        for (const QString& code : c.typed)
            card.code(code);
        ASSERT_EQ(EditTemplate(c.mode, card.fn()), 0);
        QStringList expected;
        for (const QString& code : c.refused)
            expected << "Zkratka \"" + code + "\" již v seznamu existuje, zadejte jinou.";
        EXPECT_EQ(ui.texts(Kind::Information), expected);
        // The total equals the number of duplicate messages, so no message of another kind
        // appeared.
        EXPECT_EQ(ui.texts().size(), expected.size());
        // Every typed code needs a card of its own: three codes with two refusals show three
        // cards.
        EXPECT_EQ(card.shown.size(), c.typed.size());
        EXPECT_EQ(storedCodes(), c.codesAfter);
        // A new template is appended after STD and ZAK, at index 2; an edited one stays at index
        // 1.
        EXPECT_EQ(currentTemplate().zkratka, c.codesAfter.value(c.mode == CardMode::New ? 2 : 1));
    }
}

TEST_F(Templates, TheCardHoldsTheLockAndALockHeldElsewhereMakesItReadOnly)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the other workstation here holds a lock file; a server firm's locks are "
                        "advisory locks, tested with a second process in store.lockserver";
    const qint64 id = addTemplate("STD");
    const QString lock = recordLockPath(QString::fromLatin1(LockPart::NabSablony), id);
    standOn("STD");
    bool heldWhileOpen = false;
    // The lock can be observed only from inside the card function, since it is taken before the
    // card opens and is free again once the command returns.
    ASSERT_EQ(EditTemplate(CardMode::Edit,
                           [&](TemplateValues& v, bool canSave) {
                               heldWhileOpen = isLockHeldHere(lock) && canSave;
                               v.nazev = "Upraveno";
                               return true;
                           }),
              0);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(isLockHeldHere(lock));
    EXPECT_EQ(currentTemplate().nazev, QStringLiteral("Upraveno"));

    lockedElsewhere(id);
    TemplateCard card;
    // The step ends with OK, yet nothing may be stored: the refusal must come from the command and
    // not from the user.
    card.steps << TemplateCard::Step{[](TemplateValues& v) { v.nazev = "Cizí změna"; }};
    EXPECT_EQ(EditTemplate(CardMode::Edit, card.fn()), 0);
    EXPECT_EQ(card.canSave, QList<bool>{false});
    EXPECT_EQ(ui.texts(Kind::Information), QStringList{QString::fromUtf8(kRecordInUse)});
    EXPECT_EQ(firm().scalar("SELECT Nazev FROM NabSablony").toString(), QStringLiteral("Upraveno"));

    // Nor can it be deleted.
    ui.clear();
    // The list still stands on STD from the first part of the test, so this tries to delete the
    // template that the other process holds.
    EXPECT_EQ(DeleteTemplate(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRecordInUseNoDelete)});
    EXPECT_EQ(count("SELECT count(*) FROM NabSablony"), 1);
}

TEST_F(Templates, ATemplateDeletedElsewhereIsReportedAndNoCardOpens)
{
    const qint64 id = addTemplate("STD");
    addTemplate("ZAK");
    standOn("STD");
    // The row goes after the list has been loaded, so the list still shows a template that the
    // database no longer has. The command must notice this before it opens a card.
    firm().execute("DELETE FROM NabSablony WHERE ID = " + QString::number(id));
    TemplateCard card;
    EXPECT_EQ(EditTemplate(CardMode::Edit, card.fn()), -1);
    EXPECT_TRUE(card.shown.isEmpty());
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});

    ui.clear();
    standOn("ZAK");
    // The same situation for deleting: the list stands on ZAK, but the table is already empty.
    firm().execute("DELETE FROM NabSablony");
    EXPECT_EQ(DeleteTemplate(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});
}

TEST_F(Templates, AFailedSaveIsReportedAndStoresNothing)
{
    addTemplate("STD");
    // The engine refuses every write to the table from now on.
    addRefusingTrigger(firm(), "noInsert", "NabSablony", "INSERT", "", TriggerAction::Refuse,
                       "disk full");
    addRefusingTrigger(firm(), "noUpdate", "NabSablony", "UPDATE", "", TriggerAction::Refuse,
                       "disk full");
    const QString failed = saveFailedMessage();
    for (const CardMode mode : {CardMode::New, CardMode::Edit}) {
        SCOPED_TRACE(mode == CardMode::New ? "new" : "edit");
        standOn("STD");
        ui.clear();
        TemplateCard card;
        card.code("NOVA");
        EXPECT_EQ(EditTemplate(mode, card.fn()), -1);
        EXPECT_EQ(ui.texts(Kind::Error), QStringList{failed});
        // The old code must survive in both modes: no row is added and STD isn't renamed.
        EXPECT_EQ(storedCodes(), QStringList{"STD"});
        // A failed save must not leave the lock behind on the template the list stands on.
        EXPECT_FALSE(isLockHeldHere(
            recordLockPath(QString::fromLatin1(LockPart::NabSablony), currentTemplate().id)));
    }
}

TEST_F(Templates, DeleteStandsOnTheNextTemplateWithoutAQuestion)
{
    addTemplate("A");
    addTemplate("B");
    addTemplate("C");
    standOn("B");
    // From A, B, C with the list on B, deleting moves to C. Deleting C leaves nothing after it, so
    // the list falls back to A, and deleting A empties it.
    EXPECT_EQ(DeleteTemplate(), 0);
    EXPECT_EQ(currentTemplate().zkratka, QStringLiteral("C"));
    EXPECT_EQ(DeleteTemplate(), 0); // the last row: the previous one follows
    EXPECT_EQ(currentTemplate().zkratka, QStringLiteral("A"));
    EXPECT_EQ(DeleteTemplate(), 0);
    EXPECT_TRUE(db().adqNabSablony.isEmpty());
    EXPECT_TRUE(ui.texts().isEmpty()); // no confirmation was asked
    EXPECT_EQ(count("SELECT count(*) FROM NabSablony"), 0);
}

} // namespace
