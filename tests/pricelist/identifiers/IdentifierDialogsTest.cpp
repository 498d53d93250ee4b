/*
 * Checks the identifier card, the list of identifiers and the editor of one record's codes by
 * working their widgets and then reading the SezIdentif table, the messages and the lock files.
 * The card works on the current row of an open list dataset, so tests open and position that list
 * before calling EditIdentifier or deleteIdentifier. Editing takes a per-record lock file that
 * must be gone once the card has closed. The editor works on a "_A_B_" string instead and reaches
 * the list as a nested dialog, so handlers in ui.dialogs are queued in the order of opening.
 */
#include "pricelist/ui/IdentifierDialogs.h"
#include "pricelist/Identifiers.h"
#include "pricelist/ui/TfrmEditorIdentif.h"
#include "pricelist/ui/TfrmIdentifDetail.h"
#include "pricelist/ui/TfrmSezIdentif.h"
#include "store/Locks.h"
#include "tests/pricelist/filters/PriceListFirm.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Sends key strokes instead of calling setText, so the field's own handling of typed text, such as
// turning "x_y" into "X_Y", takes part in the test. The field is emptied first because keys add to
// what is already there.
void typeInto(QDialog& d, const char* name, const QString& text)
{
    QLineEdit* e = child<QLineEdit>(d, name);
    e->clear();
    QTest::keyClicks(e, text);
}
// Selects a grid row the way a click does.
void selectRow(QDialog& d, const char* grid, int row)
{
    auto* view = d.findChild<QTableView*>(grid);
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
}

const QString kInUse = "Záznam je právě používán jiným uživatelem. Případné změny nebude možné "
                       "uložit!";

using IdentifierCard = PriceListFirm;

TEST_F(IdentifierCard, NewCodeIsCheckedTypedInUpperCaseAndMustBeFree)
{
    addIdentifier("KABEL", "Kabely");
    Dataset& list = openIdentifierList();
    QStringList stillOpen;
    // A single call of EditIdentifier uses both handlers. The card itself refuses a blank code and
    // one with "_", and stays open; a code that is already taken is found only after the card was
    // accepted, and the card is then shown again.
    ui.dialogs << [&](QDialog& d) {
        EXPECT_TRUE(child<QLineEdit>(d, "edtZkratka")->text().isEmpty());
        typeInto(d, "edtZkratka", "   ");
        child<QPushButton>(d, "btnOK")->click();
        // The underscore separates codes in an item's identifier string, so a code containing it
        // would be read back as two.
        typeInto(d, "edtZkratka", "x_y");
        EXPECT_EQ(child<QLineEdit>(d, "edtZkratka")->text(), "X_Y");
        child<QPushButton>(d, "btnOK")->click();
        // "0" is QDialog::Rejected, the value before a dialog is finished, so neither of the two
        // refused attempts has accepted the card.
        stillOpen << QString::number(d.result());
        typeInto(d, "edtZkratka", " kabel ");
        child<QPushButton>(d, "btnOK")->click();
        return d.result(); // accepted by the card, refused by the list
    };
    ui.dialogs << [&](QDialog& d) {
        // The reopened card keeps what was entered, already trimmed and in upper case: " kabel "
        // has become "KABEL".
        EXPECT_EQ(child<QLineEdit>(d, "edtZkratka")->text(), "KABEL");
        typeInto(d, "edtZkratka", "led");
        // The apostrophes check that the description reaches the database unharmed, as a bare
        // quote would end an SQL text literal.
        child<QLineEdit>(d, "edtPopis")->setText("Žárovky 'LED'");
        d.findChild<QCheckBox*>("chckNepouzivat")->setChecked(true);
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(EditIdentifier(CardMode::New, list), QDialog::Accepted);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information),
              (QStringList{"Musíte zadat zkratku.", "Zkratka nesmí obsahovat znak \"_\".",
                           "Zkratka \"KABEL\" již v seznamu existuje, zadejte jinou."}));
    EXPECT_EQ(stillOpen, QStringList{"0"});
    EXPECT_EQ(identifierCodes(), (QStringList{"KABEL", "LED"}));
    // The list stands on the new row.
    const IdentifierValues saved = identifierValuesOf(list);
    EXPECT_EQ(saved.zkratka, "LED");
    EXPECT_EQ(saved.popis, "Žárovky 'LED'");
    EXPECT_TRUE(saved.nepouzivat);
}

TEST_F(IdentifierCard, EditKeepsItsOwnCodeAndRefusesAnotherOnesInAnyCase)
{
    addIdentifier("A", "první");
    const qint64 b = addIdentifier("B", "druhý");
    Dataset& list = openIdentifierList();
    ASSERT_TRUE(list.locate("ID", b));
    // The lock belongs to one record of one table, so its path is built from the table's part and
    // the record's ID.
    const QString lock = recordLockPath(LockPart::SezIdentif, b);
    ui.dialogs << [&](QDialog& d) {
        EXPECT_TRUE(isLockHeldHere(lock)); // held while the card is open
        EXPECT_EQ(child<QLineEdit>(d, "edtPopis")->text(), "druhý");
        typeInto(d, "edtPopis", "opraveno");
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(EditIdentifier(CardMode::Edit, list), QDialog::Accepted);
    // Saving B under its unchanged code gives no message: the search for duplicates must leave out
    // the record being edited.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(isLockHeldHere(lock));
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(identifierValuesOf(list).popis, "opraveno");

    // Changes the stored code to lower case directly in the database, so that typing "A" can
    // collide with it only if the comparison ignores case.
    db().agenda.execute("UPDATE SezIdentif SET Zkratka = 'a' WHERE Zkratka = 'A'");
    ui.dialogs << [&](QDialog& d) {
        child<QLineEdit>(d, "edtZkratka")->setText("A");
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    // After the refusal the card opens again, and this handler cancels it. That is why the whole
    // call ends as Rejected and B keeps its code.
    ui.dialogs << [&](QDialog&) { return int(QDialog::Rejected); };
    EXPECT_EQ(EditIdentifier(CardMode::Edit, list), QDialog::Rejected);
    EXPECT_EQ(ui.texts(), QStringList{"Zkratka \"A\" již v seznamu existuje, zadejte jinou."});
    EXPECT_EQ(identifierCodes(), (QStringList{"a", "B"}));
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(IdentifierCard, IdentifierEditedElsewhereOpensReadOnly)
{
    const qint64 id = addIdentifier("KABEL");
    Dataset& list = openIdentifierList();
    const QString lock = recordLockPath(LockPart::SezIdentif, id);
    // The lock is held by a second process, so this process meets it the way it would meet another
    // user's. The result 'T' has to arrive before the card opens, or the test would run against a
    // free record.
    ChildProcess other([&] { return CreateLockFile(lock) && HoldLock(lock) ? 'T' : 'F'; });
    ASSERT_EQ(other.result(), 'T');

    // Starts as true, so the later check fails if the card was never shown.
    bool okEnabled = true;
    ui.dialogs << [&](QDialog& d) {
        okEnabled = child<QPushButton>(d, "btnOK")->isEnabled();
        typeInto(d, "edtZkratka", "JINY");
        // A click on a disabled button does nothing, so the typed "JINY" is not saved and the
        // dialog's result stays Rejected.
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(EditIdentifier(CardMode::Edit, list), QDialog::Rejected);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(ui.texts(), QStringList{kInUse});
    EXPECT_EQ(identifierCodes(), QStringList{"KABEL"});
    EXPECT_TRUE(QFile::exists(lock)); // the other user's lock stays

    // Nor can it be deleted meanwhile.
    ui.clear();
    ui.confirmAnswers << true;
    // The lock is tested before the question is asked, so -1 comes back with the queued answer
    // still unused.
    EXPECT_EQ(deleteIdentifier(list), -1);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Záznam není možné smazat - je právě používán jiným uživatelem."});
    EXPECT_EQ(ui.confirmAnswers.size(), 1); // not even asked
    EXPECT_EQ(identifierCodes(), QStringList{"KABEL"});
}

TEST_F(IdentifierCard, RowDeletedByAnotherUserIsNotEdited)
{
    const qint64 id = addIdentifier("KABEL");
    Dataset& list = openIdentifierList();
    // The open list still shows the deleted row. EditIdentifier has to notice this when it
    // refreshes the record, so no handler for a card is queued.
    db().agenda.execute("DELETE FROM SezIdentif WHERE ID = " + QString::number(id));
    EXPECT_EQ(EditIdentifier(CardMode::Edit, list), QDialog::Rejected);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                          "smazán jiným uživatelem."});
    EXPECT_EQ(ui.dialogs.size(), 0);
    EXPECT_FALSE(QFile::exists(recordLockPath(LockPart::SezIdentif, id)));
}

TEST_F(IdentifierCard, DeleteAsksAndStandsOnTheNeighbour)
{
    addIdentifier("A");
    const qint64 b = addIdentifier("B");
    const qint64 c = addIdentifier("C");
    Dataset& list = openIdentifierList();
    ASSERT_TRUE(list.locate("ID", b));
    // Covers both answers: a refusal returns -1 and leaves the row, consent returns 0 and removes
    // it. Each call asks once and names the code, hence two equal questions.
    ui.confirmAnswers << false;
    EXPECT_EQ(deleteIdentifier(list), -1);
    ui.confirmAnswers << true;
    EXPECT_EQ(deleteIdentifier(list), 0);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation),
              (QStringList{"Opravdu chcete smazat identifikátor B?",
                           "Opravdu chcete smazat identifikátor B?"}));
    EXPECT_EQ(identifierCodes(), (QStringList{"A", "C"}));
    // With B gone from A, B, C, the list stands on the following row C and not on the first one.
    EXPECT_EQ(list.integer("ID"), c);
}

TEST_F(IdentifierCard, ListChoosesARowAndClosesItsQuery)
{
    addIdentifier("A");
    addIdentifier("KABEL", "Kabely");
    QStringList enabled;
    ui.dialogs << [&](QDialog& d) {
        EXPECT_NE(qobject_cast<TfrmSezIdentif*>(&d), nullptr);
        d.show();
        selectRow(d, "grSezIdentif", 1);
        // Return accepts the current row just as btnOK would, so the caller gets "KABEL" from row
        // 1.
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    };
    QString code;
    EXPECT_EQ(ChooseIdentifier(1, &code), QDialog::Accepted);
    EXPECT_EQ(code, "KABEL");
    EXPECT_FALSE(db().agendaFree1.isOpen());

    // An empty list offers only adding; Enter chooses nothing.
    db().agenda.execute("DELETE FROM SezIdentif");
    ui.dialogs << [&](QDialog& d) {
        for (const char* name : {"btnOK", "btnOpravit", "btnVyjmout", "btnPridat"})
            if (child<QPushButton>(d, name)->isEnabled())
                enabled << name;
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    };
    // The marker shows that a chooser closed without a choice does not touch the caller's
    // variable.
    code = "none";
    EXPECT_EQ(ChooseIdentifier(1, &code), QDialog::Rejected);
    EXPECT_EQ(enabled, QStringList{"btnPridat"});
    EXPECT_EQ(code, "none");
}

// ---- the per-record editor

TEST_F(IdentifierCard, EditorRemovesAndAddsCodesFromTheList)
{
    addIdentifier("A");
    addIdentifier("B");
    addIdentifier("LED");
    QString string = "_A_B_";
    QStringList codesShown;
    // Handlers are used in the order editor, list, list, as each btnPridat click opens the list.
    // The table goes from A, B to B, stays B when B is refused, and becomes B, LED, which gives
    // "_B_LED_".
    ui.dialogs << [&](QDialog& d) {
        auto* grid = d.findChild<QTableView*>("grIdentif");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            codesShown << grid->model()->index(r, 0).data().toString();
        EXPECT_EQ(grid->currentIndex().row(), 0);
        child<QPushButton>(d, "btnVyjmout")->click(); // A, without a question
        child<QPushButton>(d, "btnPridat")->click();  // B again: refused
        child<QPushButton>(d, "btnPridat")->click();  // LED
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    ui.dialogs << [&](QDialog& d) { // the list, choosing B
        selectRow(d, "grSezIdentif", 1);
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    ui.dialogs << [&](QDialog& d) { // the list, choosing LED
        selectRow(d, "grSezIdentif", 2);
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(EditIdentifierList(string, true), QDialog::Accepted);
    EXPECT_EQ(codesShown, (QStringList{"A", "B"}));
    EXPECT_EQ(string, "_B_LED_");
    EXPECT_EQ(ui.texts(), QStringList{"Zkratka \"B\" již v seznamu existuje."});
    // An empty queue proves that the list was opened twice, so B was refused only after it had
    // been chosen.
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

TEST_F(IdentifierCard, EditorCancelOrNoShowLeavesTheStringAndEmptyingClearsIt)
{
    QString string = "_A_B_";
    // With false as the second argument no dialog is shown: the call returns -1, which is neither
    // Accepted nor Rejected, and leaves the string alone.
    EXPECT_EQ(EditIdentifierList(string, false), -1);
    EXPECT_EQ(string, "_A_B_");
    ui.dialogs << [&](QDialog& d) {
        // Removes A from the editor's own table only. The caller's string is rewritten on
        // acceptance, so cancelling needs nothing to be undone.
        child<QPushButton>(d, "btnVyjmout")->click();
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(EditIdentifierList(string, true), QDialog::Rejected);
    EXPECT_EQ(string, "_A_B_");

    bool removeEnabledWhenEmpty = true;
    ui.dialogs << [&](QDialog& d) {
        child<QPushButton>(d, "btnVyjmout")->click();
        // After the first removal the next row becomes current, so a second click without a new
        // selection removes B as well.
        child<QPushButton>(d, "btnVyjmout")->click();
        removeEnabledWhenEmpty = child<QPushButton>(d, "btnVyjmout")->isEnabled();
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(EditIdentifierList(string, true), QDialog::Accepted);
    // No codes give an empty string, not a lone separator.
    EXPECT_EQ(string, "");
    EXPECT_FALSE(removeEnabledWhenEmpty);
}

} // namespace
