/*
 * Drives the address card, contact and link windows with scripted answers in place of a user. A
 * function queued in ui.dialogs stands in for a modal dialog: it receives the dialog, works its
 * fields and returns the result. Confirmations and chosen files come from queues of their own,
 * which have to be filled before the call that uses them. Other tests build a window directly on
 * an open AddressCard and check the card, the widgets or the messages afterwards. The fixture is
 * the card tests' own, under a second name that gives these tests a separate suite.
 */
#include "../card/CardFixture.h"

#include "addressbook/ui/AddressCardWindow.h"
#include "addressbook/ui/TfrmAdrKart.h"
#include "addressbook/ui/TfrmKontakt.h"
#include "addressbook/ui/TfrmOdkaz.h"

#include "store/DatasetModel.h"
#include "store/FirmProfile.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
} // namespace

using CardWindows = CardFixture;

TEST_F(CardWindows, EditAddressCardSavesWhatTheWindowEditedAndCancelWritesNothing)
{
    const qint64 id = addAddress("Alfa");
    addContact(id, "Novák", true);
    ui.dialogs << [](QDialog& d) {
        // The cast holds only because EditAddressCardOf() opens a TfrmAdrKart; a queued function
        // has to match the dialog that takes it.
        auto& card = static_cast<TfrmAdrKart&>(d);
        EXPECT_FALSE(child<QPushButton>(d, "btnOK")->isHidden());
        // The address has a contact but no document, so only the contact's edit button has
        // something to work on.
        EXPECT_TRUE(child<QPushButton>(d, "btnOpravitKont")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(d, "btnOpravitDoc")->isEnabled());
        card.edit("Nazev")->setText("Beta");
        card.edit("Zprava")->setText("Volat předem");
        // The result is returned directly, without calling accept() on the window; Accepted is
        // what lets the caller save.
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(EditAddressCardOf(id, CardMode::Edit), 0);
    EXPECT_EQ(rows("SELECT Nazev, Zprava FROM Adresar"), QStringList{"Beta|Volat předem"});

    ui.dialogs << [](QDialog& d) {
        static_cast<TfrmAdrKart&>(d).edit("Nazev")->setText("Gama");
        return int(QDialog::Rejected);
    };
    // Cancelling returns 0 as well, so the return value does not tell whether anything was
    // written. Only the database does.
    EXPECT_EQ(EditAddressCardOf(id, CardMode::Edit), 0);
    EXPECT_EQ(rows("SELECT Nazev FROM Adresar"), QStringList{"Beta"});
}

TEST_F(CardWindows, ATitleClickSortsTheDocumentsAndMovesTheColumnFirst)
{
    const qint64 id = addAddress("Alfa");
    // Descriptions and file names run in opposite order, B with a.pdf and A with b.pdf, so the
    // first row shows which sort is in force.
    addLink(id, "B", "/x/a.pdf");
    addLink(id, "A", "/x/b.pdf");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    // The window works on the card itself, not on a copy, so the card is declared first and
    // destroyed last.
    TfrmAdrKart window(card);
    auto* grid = window.findChild<QTableView*>("grDokumenty");
    auto* model = static_cast<DatasetModel*>(grid->model());
    EXPECT_EQ(card.documents().text(0, "Popis"), "A"); // ordered by description
    window.sortGrid(grid, model, 2, 1);                // "Odkaz na soubor" is not sortable
    EXPECT_EQ(card.documents().text(0, "Popis"), "A");
    // A refused sort must leave the columns alone too: column 2 is still in third place.
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(2), 2);
    // Sorting the dataset directly bypasses the grid, so the model has to be reset to catch up. By
    // file, a.pdf comes first, which is row B.
    card.documents().sortBy("File");
    model->reset();
    ASSERT_EQ(card.documents().text(0, "Popis"), "B");
    window.sortGrid(grid, model, 1, 1); // back to the description, which stays after the icon
    EXPECT_EQ(card.documents().text(0, "Popis"), "A");
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(1), 1);
}

TEST_F(CardWindows, ViewingShowsTheCaptionAndNoOK)
{
    const qint64 id = addAddress("Alfa");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::View, id), 0);
    TfrmAdrKart window(card);
    EXPECT_EQ(window.windowTitle(), "Karta adresy - prohlížení");
    // Both states are checked, because a button can be hidden and still be enabled.
    EXPECT_TRUE(child<QPushButton>(window, "btnOK")->isHidden());
    EXPECT_FALSE(child<QPushButton>(window, "btnOK")->isEnabled());
}

TEST_F(CardWindows, CardCommandsGoThroughTheirDialogsAndTheShell)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    TfrmAdrKart window(card);
    // The refused accept() leaves the result unset, and the same window is used for the commands
    // that follow.
    window.accept(); // no name yet
    EXPECT_TRUE(ui.saw("Musíte vyplnit název adresy."));
    EXPECT_NE(window.result(), QDialog::Accepted);

    ui.dialogs << [](QDialog& d) {
        auto* primary = child<QCheckBox>(d, "chckZobrazit");
        EXPECT_TRUE(primary->isChecked()); // the first contact starts primary
        child<QLineEdit>(d, "edtPrijmeni")->setText("Svoboda");
        // Unlike a fixed return value, accept() runs the dialog's own checks, and result() passes
        // on what they decided.
        d.accept();
        return d.result();
    };
    window.addContact();
    // The contact is so far only in the card's list; this test never saves the card.
    ASSERT_EQ(card.contacts().rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(window, "btnVyjmoutKont")->isEnabled());
    // Removing a contact asks first, and a question without a queued answer counts as No, so the
    // Yes has to be in place before the call.
    ui.confirmAnswers << true;
    window.removeContact();
    EXPECT_EQ(card.contacts().rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(window, "btnVyjmoutKont")->isEnabled());

    window.edit("Email")->setText("obchod@firma.cz");
    window.edit("WWW")->setText("www.firma.cz");
    child<QPushButton>(window, "btnGoEmail")->click();
    child<QPushButton>(window, "btnGoWWW")->click();
    EXPECT_EQ(ui.openedUrls, (QStringList{"mailto:obchod@firma.cz", "http://www.firma.cz"}));
}

TEST_F(CardWindows, ContactDialogNeedsASurname)
{
    // The title is given at the start and never touched, so finding it in values() at the end
    // shows that the refused accept() lost nothing.
    TfrmKontakt dialog({{"Jmeno", "Jan"}, {"TitulPred", "Ing."}});
    dialog.accept();
    EXPECT_TRUE(ui.saw("Musíte vyplnit alespoň Příjmení."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    child<QLineEdit>(dialog, "edtPrijmeni")->setText("Dvořák");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values().value("TitulPred").toString(), "Ing.");
    EXPECT_EQ(dialog.values().value("Prijmeni").toString(), "Dvořák");
}

// Tab follows the form: the name as it is written (title, first name, surname,
// title after), then down the form; Tab leaves the note, Ctrl+Tab types a tab.
TEST_F(CardWindows, ContactDialogTabFollowsTheFormAndLeavesTheNote)
{
    TfrmKontakt dialog({{"Prijmeni", "Dvořák"}, {"Jmeno", "Jan"}, {"TitulPred", "Ing."}});
    expectTabFollowsLayout(dialog, "contact-dialog");
    saveScreenshot(dialog, "contact-dialog");
    QStringList order;
    // Collects the names in the order Tab visits them. Only the first four are fixed below; the
    // layout check above covers the chain as a whole.
    for (QWidget* w : tabChain(dialog))
        order << focusName(w);
    ASSERT_GE(order.size(), 4);
    EXPECT_EQ(order.mid(0, 4),
              (QStringList{"cbxTitulPred", "edtJmeno", "edtPrijmeni", "cbxTitulZa"}));

    // Qt gives keyboard focus only within the active window, so without this the hasFocus() check
    // below could not hold.
    QApplication::setActiveWindow(&dialog);
    auto* note = child<QPlainTextEdit>(dialog, "memPoznamka");
    note->setFocus();
    QTest::keyClicks(note, "a");
    // Plain Tab leaves the note, so Ctrl+Tab is the way to type one: a, Ctrl+Tab, b gives "a\tb".
    QTest::keyClick(note, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(note, "b");
    EXPECT_EQ(note->toPlainText(), "a\tb");
    QTest::keyClick(note, Qt::Key_Tab);
    EXPECT_TRUE(child<QCheckBox>(dialog, "chckZobrazit")->hasFocus());
    // The text is the same as before, so the last Tab moved the focus without also being typed.
    EXPECT_EQ(note->toPlainText(), "a\tb");
}

// Esc on a card with changes asks; No keeps it open, an unchanged card closes.
TEST_F(CardWindows, EscAsksBeforeChangesAreDropped)
{
    // The profile is shared state. This test relies on the setting being on, turns it off for the
    // last step and puts it back at the end.
    firmProfile().askOnLeave = true;
    const QString question = "Opustit kartu bez uložení změn ?";
    {
        TfrmKontakt dialog({{"Prijmeni", "Dvořák"}});
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()); // unchanged: no question
        EXPECT_TRUE(ui.messages.isEmpty());
    }
    {
        TfrmKontakt dialog({{"Prijmeni", "Dvořák"}});
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QTest::keyClicks(child<QLineEdit>(dialog, "edtJmeno"), "Jan");
        // The answer No must leave the dialog open with the change still in it, since the same
        // dialog is asked again below.
        ui.confirmAnswers << false;
        QTest::keyClick(child<QLineEdit>(dialog, "edtJmeno"), Qt::Key_Escape);
        EXPECT_TRUE(ui.saw(question));
        EXPECT_TRUE(dialog.isVisible());
        // Drops the recorded messages, so that the next ui.saw() can only be met by a question
        // asked again.
        ui.clear();
        ui.confirmAnswers << true;
        QTest::keyClick(child<QLineEdit>(dialog, "edtJmeno"), Qt::Key_Escape);
        EXPECT_TRUE(ui.saw(question));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    ui.clear();
    const qint64 id = addAddress("Alfa");
    addContact(id, "Novák", true);
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    TfrmAdrKart window(card);
    window.show();
    // Sorting the contacts is no change.
    auto* grid = window.findChild<QTableView*>("grKontakty");
    window.sortGrid(grid, static_cast<DatasetModel*>(grid->model()), 1, 1);
    // QDialog answers Esc by calling reject(), so calling it directly takes the same path.
    window.reject();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(window.isVisible());
    // Closing only hid the window; it still works on the same card and can be shown again.
    window.show();
    window.edit("Nazev")->setText("Beta");
    window.reject(); // unanswered = No
    EXPECT_TRUE(ui.saw(question));
    EXPECT_TRUE(window.isVisible());
    firmProfile().askOnLeave = false; // the user does not want to be asked
    ui.clear();
    // The name is still changed and unsaved here, so only the setting keeps the question away.
    window.reject();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(window.isVisible());
    firmProfile().askOnLeave = true;
}

TEST_F(CardWindows, AddressCardTabFollowsTheLayout)
{
    const qint64 id = addAddress("Alfa");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    TfrmAdrKart window(card);
    expectTabFollowsLayout(window, "address-card");
    saveScreenshot(window, "address-card");
}

TEST_F(CardWindows, LinkDialogProposesTheNameAndShowsTheSharedFolder)
{
    const QString file = writeFile(tmp.file("docs/report.final.pdf"));
    TfrmOdkaz adding(1, 4, CardMode::New, QString(), QString());
    ui.fileAnswers << file;
    adding.chooseFile();
    // Only the last extension is dropped, so report.final.pdf proposes "report.final".
    EXPECT_EQ(adding.popis(), "report.final");
    EXPECT_EQ(adding.link(), file);
    // The folder is kept in the class, not in the dialog, so it outlasts this one. It ends with a
    // slash.
    EXPECT_EQ(TfrmOdkaz::lastFolder(), tmp.file("docs/"));
    adding.accept();
    EXPECT_EQ(adding.result(), QDialog::Accepted);

    TfrmOdkaz editing(2, 9, CardMode::Edit, "Nabídka", "%SDILENA_SLOZKA%n.pdf");
    EXPECT_EQ(editing.windowTitle(), "Opravit odkaz na dokument");
    // The link is already shared, so there is no copying to offer and no other file to choose; the
    // dialog shows the owner's folder instead.
    EXPECT_TRUE(child<QCheckBox>(editing, "chckZkopirovat")->isHidden());
    EXPECT_FALSE(child<QPushButton>(editing, "btnVyberSoubor")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(editing, "edtSdilenySoubor")->text(), documentFolder(2, 9));
    ui.confirmAnswers << false; // the file is not in the offer's folder: keep editing
    editing.accept();
    EXPECT_NE(editing.result(), QDialog::Accepted);
    // The question names the resolved path, with the folder of owner 9 in place of the
    // placeholder.
    EXPECT_TRUE(ui.sawContaining(documentFolder(2, 9) + "n.pdf není platný"));
}
