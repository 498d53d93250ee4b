/*
 * Drives the offer card window with simulated clicks and key presses against a newly created firm
 * database, then checks the widgets, the OfferCard behind them and the stored rows. The state is
 * shared through the globals db(), app() and firmProfile(), which the fixture sets up and puts
 * back around a test. OfferCard::open(Mode::Edit) is given no id, so the current row of
 * db().adqNabidky has to be the wanted offer before the call. The window works on the card passed
 * to it, and ScriptedUi plays the user for questions and nested dialogs, so answers must be queued
 * before the action that asks.
 */
#include "offers/OfferCard.h"
#include "offers/ui/OfferItemsGrid.h"
#include "offers/ui/TfrmNabidkaKart.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatasetModel.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Locks.h"
#include "store/Numbering.h"
#include "store/Schema.h"
#include "store/ui/DateEdit.h"
#include "store/ui/RichTextEditor.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// googletest builds a new fixture object for a test, so the temporary folder and the queues of
// ScriptedUi start afresh, while the globals behind db(), app() and firmProfile() live on and need
// the explicit resets below.
struct CardWindowTest : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    void SetUp() override
    {
        resetAppState();
        // The data folder is set before app() is asked for the database path, so that the new
        // database is created under the temporary folder.
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        createNumberingSeries(db().agenda);
        firmProfile() = FirmProfile();
        // Has to follow the assignment above, which replaces the whole profile and with it any
        // item columns built earlier.
        firmProfile().offerItems.build(QString(), QString());
        Dataset& list = db().adqNabidky;
        // The reference is bound to the global dataset, so this assignment replaces its contents
        // in place: the query, rows and position of an earlier test are gone before the new query
        // is set.
        list = Dataset();
        list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        list.open();
    }
    void TearDown() override
    {
        // The list was given a pointer to db().agenda, so it is emptied before the connections are
        // closed.
        db().adqNabidky = Dataset();
        db().closeAll();
        firmProfile() = FirmProfile();
        resetAppState();
    }
    // Stores one offer in state 1 with the given number of items and returns its id. Item i (from
    // 0) gets Poradi i + 1, a price of 100 x (i + 1) and a profit of 10 x (i + 1), so three items
    // add up to 600 and 60. With 0 the offer has no items. The list is left standing on the new
    // offer, ready for Mode::Edit.
    static qint64 addOffer(int items)
    {
        Connection& firm = db().agenda;
        firm.execute("INSERT INTO Nabidky (Doklad, IDStav, SazDPHZakl, SazDPHSniz, NabZaok) "
                     "VALUES ('NB00009', 1, 21, 12, 0)");
        // Read before the items are inserted, because their inserts change the last id of the
        // connection.
        const qint64 id = firm.lastInsertId();
        for (int i = 0; i < items; ++i)
            firm.execute("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, PocetMJ, PCBDPHPOL, "
                         "SazbaDPH, ZiskPol, NakCena) VALUES (:C, :O, :P, 1, :B, 21, :Z, 1)",
                         {{"C", id},
                          {"O", i + 1},
                          {"P", QStringLiteral("Položka %1").arg(i + 1)},
                          {"B", 100.0 * (i + 1)},
                          {"Z", 10.0 * (i + 1)}});
        // The list was opened in SetUp, before this offer existed; without the requery, locate
        // would search the old rows.
        db().adqNabidky.requery();
        db().adqNabidky.locate("ID", id);
        return id;
    }
};

TEST_F(CardWindowTest, ANewCardShowsTheAutomaticNumberAndEmptyItemCommands)
{
    // The card is declared before the window that works on it, so C++ destroys the window first.
    // The other tests keep the same order.
    OfferCard card;
    // 0 is the result of a successful open. A new card needs no row in the list, which is empty
    // here.
    ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
    TfrmNabidkaKart w(card);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Nabídka");
    auto* number = child<QLineEdit>(w, "edtCisloDokl");
    EXPECT_EQ(number->text(), "<automaticky>");
    EXPECT_FALSE(number->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "btnOpravitPol")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "btnVyjmoutPol")->isEnabled());
    // The address detail button appears once an address is linked; the test that chooses an
    // address checks the other half of this.
    EXPECT_FALSE(child<QPushButton>(w, "btnDetailAdresy")->isVisible());
    EXPECT_FALSE(child<DateEdit>(w, "edtDatVyrizeni")->isEnabled()); // state 0
    EXPECT_EQ(w.pages()->tabText(0), "Hlavička dokladu");
    EXPECT_EQ(w.pages()->count(), 5);
    // Filling the widgets while the window is built and shown must not count as a change, or Esc
    // would ask about leaving an untouched card.
    EXPECT_FALSE(card.modified());

    // Cancelling the automatic number opens the edit for typing.
    ui.confirmAnswers.enqueue(true);
    // The question is asked while the click is being handled, which is why its answer is already
    // in the queue.
    QTest::mouseClick(child<QPushButton>(w, "btnZrusCislo"), Qt::LeftButton);
    EXPECT_TRUE(number->isEnabled());
    // The text "<automaticky>" has to go as well, otherwise typing would be added to it and it
    // would become part of the number.
    EXPECT_TRUE(number->text().isEmpty());
}

TEST_F(CardWindowTest, EscAsksOnlyAfterAChangeAndNoKeepsTheCardOpen)
{
    // The profile setting switches the question on. It is set after SetUp has replaced the profile
    // and before the cards are opened.
    firmProfile().askOnLeave = true;
    OfferCard card;
    card.open(OfferCard::Mode::New);
    TfrmNabidkaKart w(card);
    w.show();
    // No answer is queued here, and the empty message list afterwards shows that no question was
    // put.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()); // unchanged: closes without asking
    EXPECT_TRUE(ui.messages.isEmpty());

    // The first window is closed by now, so the changed case gets its own card and window.
    OfferCard second;
    second.open(OfferCard::Mode::New);
    TfrmNabidkaKart w2(second);
    w2.show();
    // The keys are sent straight to the description field, so the change comes from typing, as
    // with a user, and not from setText.
    QTest::keyClicks(child<QLineEdit>(w2, "edtPopisDokl"), "Oprava");
    // false stands for "No": the card must stay open with the typed text still in it.
    ui.confirmAnswers.enqueue(false);
    QTest::keyClick(&w2, Qt::Key_Escape);
    EXPECT_TRUE(ui.saw("Opustit doklad bez uložení ?"));
    EXPECT_TRUE(w2.isVisible());
}

TEST_F(CardWindowTest, AnOfferLockedElsewhereHasOKDisabledAndShiftF12DoesNothing)
{
    const qint64 id = addOffer(1);
    // The lock is tied to the kind of record and the offer's id, so this path is the one the card
    // will meet when it opens the same offer.
    const QString path = recordLockPath(QString::fromLatin1(LockPart::Nabidky), id);
    // The lock file is created by another process, so the card meets it as a lock held by somebody
    // else. The child reports 'y' when the lock was created, and that result is awaited before the
    // card is opened, so the two cannot race.
    ChildProcess other([&] { return CreateLockFile(path) ? 'y' : 'n'; });
    ASSERT_EQ(other.result(), 'y');
    OfferCard card;
    // A locked offer still opens with 0, since it may be looked at; the lock shows in the disabled
    // OK button instead.
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    w.show();
    EXPECT_FALSE(w.okButton()->isEnabled());
    // Shift+F12 is the keyboard way to save, so it must respect the disabled button. Were it to go
    // round it, the window would close as accepted.
    QTest::keyClick(&w, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(CardWindowTest, ItemKeysMarksAndFooterWorkInTheGrid)
{
    addOffer(3);
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    w.show();
    // Qt gives the keyboard focus to widgets of the active window, so hasFocus() below would stay
    // false without this call.
    QApplication::setActiveWindow(&w);
    OfferItemsGrid* grid = w.itemsGrid();
    EXPECT_TRUE(child<QPushButton>(w, "btnOpravitPol")->isEnabled());
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(grid->hasFocus());

    // Ctrl+Down moves the first item down; the order stays by Poradi.
    card.items().setCurrentRow(0);
    // setCurrentRow moves the position in the dataset; the grid has to be brought to that row
    // before it receives the key.
    grid->showCurrentRow();
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(card.items().text(0, "Popis"), "Položka 2");
    // The current row travels with the moved item: "Položka 1" went from row 0 to row 1 and is
    // still the current one, so pressing the keys again would move the same item further.
    EXPECT_EQ(card.items().text(card.items().currentRow(), "Popis"), "Položka 1");
    EXPECT_TRUE(card.modified());

    // Ctrl+plus marks all: the label and the footer sums follow.
    w.findChild<QWidget*>("chckSouctovat")->setProperty("checked", true);
    // The summing check box was switched on first, because the footer depends on it as well as on
    // the marks. With the three items marked the price column adds 100 + 200 + 300 = 600.
    QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(w.marksLabel()->text(), " Označeno 3 z 3 ");
    EXPECT_TRUE(w.marksLabel()->isVisible());
    EXPECT_TRUE(grid->footerVisible());
    EXPECT_EQ(grid->footerText("PCBDPHPOL"), QString::fromUtf8("600,00 "));
    QTest::keyClick(grid, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_FALSE(w.marksLabel()->isVisible());
    // The footer sums the marked items, so without marks it shows zero and does not fall back to
    // the 60 of the three items together.
    EXPECT_EQ(grid->footerText("ZiskPol"), QString::fromUtf8("0,00 "));

    // Ctrl+Del removes the current item without asking.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // One of the three items goes, and the empty message list shows that nothing was asked.
    EXPECT_EQ(card.items().rowCount(), 2);
    EXPECT_TRUE(ui.messages.isEmpty());

    // In the Poradi order a letter does not open the quick find, a digit does.
    QTest::keyClick(grid, Qt::Key_A);
    EXPECT_FALSE(grid->isFindOpen());
    QTest::keyClick(grid, Qt::Key_3);
    EXPECT_TRUE(grid->isFindOpen());
}

TEST_F(CardWindowTest, TheItemsGridShowsItsTitlesAndAClickOnOneSorts)
{
    // The rows are written here and not by addOffer, which stores no Katalog and whose
    // descriptions already rise with Poradi, so a sort by Popis would change nothing visible.
    Connection& firm = db().agenda;
    firm.execute("INSERT INTO Nabidky (Doklad, IDStav, SazDPHZakl, SazDPHSniz, NabZaok) "
                 "VALUES ('NB00009', 1, 21, 12, 0)");
    const qint64 id = firm.lastInsertId();
    const QStringList popis{"Cement", "Anhydrit", "Beton"};
    // The values give three different orders: Katalog 100, 200, 300 yields Beton, Cement,
    // Anhydrit, Popis yields Anhydrit, Beton, Cement, and Poradi keeps the order of insertion. A
    // sort by the wrong field therefore cannot pass.
    const QStringList katalog{"200", "300", "100"};
    for (int i = 0; i < 3; ++i)
        firm.execute("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, PocetMJ) "
                     "VALUES (:C, :O, :P, :K, 1)",
                     {{"C", id}, {"O", i + 1}, {"P", popis[i]}, {"K", katalog[i]}});
    db().adqNabidky.requery();
    db().adqNabidky.locate("ID", id);

    // One row is one title to click. "Počet" has no sort field, so the click must leave the Poradi
    // order and the unmodified card as they were.
    const struct {
        const char* title;
        const char* sortField; // empty: the title does not sort
        QStringList order;
    } cases[] = {
        {"Popis", "Popis", {"Anhydrit", "Beton", "Cement"}},
        {"Katalog", "Katalog", {"Beton", "Cement", "Anhydrit"}},
        {"# Pořadí", "Poradi", {"Cement", "Anhydrit", "Beton"}},
        {"Počet", "", {"Cement", "Anhydrit", "Beton"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new card is opened for the case and is not saved afterwards, so a sort from the case
        // before does not carry over and modified() starts as false.
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
        TfrmNabidkaKart w(card);
        w.show();
        OfferItemsGrid* grid = w.itemsGrid();
        QHeaderView* header = grid->horizontalHeader();
        const int column = grid->datasetModel()->columnOfField(QStringLiteral("Popis"));
        ASSERT_GE(column, 0);
        // The title row is on screen above the rows, where a click reaches it;
        // with the sums row shown too, which must not take its place.
        for (const bool sums : {false, true}) {
            SCOPED_TRACE(sums ? "with sums" : "without sums");
            if (sums) {
                // The second pass needs the sums row on screen, which takes both the check box and
                // marked items; the assertion stops the case if the row did not appear.
                w.findChild<QWidget*>("chckSouctovat")->setProperty("checked", true);
                QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
                ASSERT_TRUE(grid->footerVisible());
            }
            EXPECT_TRUE(header->isVisible());
            EXPECT_GT(header->height(), 0);
            // The header must end at or above the top of the row area, so the two do not overlap.
            EXPECT_LE(header->geometry().bottom(), grid->viewport()->geometry().top());
            const QPoint onTitle(header->sectionViewportPosition(column) + 10,
                                 header->height() / 2);
            // childAt returns the topmost child at that point. Anything other than the header's
            // own viewport would mean that another widget covers the title and takes the click.
            EXPECT_EQ(grid->childAt(header->mapTo(grid, onTitle)), header->viewport());
            // The icon columns in front are not scrolled away.
            EXPECT_EQ(header->sectionViewportPosition(0), 0);
        }

        int logical = -1;
        // The column is found by the title the user sees, not by field name, so a renamed title
        // fails at the assertion after the loop, where the index is still -1.
        for (int i = 0; i < header->count(); ++i)
            if (grid->datasetModel()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() ==
                QString::fromUtf8(c.title))
                logical = i;
        ASSERT_GE(logical, 0);
        // The click goes to the middle of the title, because near a section's edge QHeaderView
        // starts resizing instead of reporting a click. The position is in the coordinates of the
        // header's viewport, which is the widget that gets the event.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                   header->height() / 2));
        // The order is read from the card's items and not from the grid, so the click must have
        // sorted the data itself.
        QStringList shown;
        for (int r = 0; r < card.items().rowCount(); ++r)
            shown << card.items().text(r, "Popis");
        EXPECT_EQ(shown, c.order);
        if (*c.sortField) {
            // Both names are put in capitals, so a difference in letter case alone does not fail
            // the test.
            EXPECT_EQ(card.items().sortField().toUpper(),
                      QString::fromLatin1(c.sortField).toUpper());
            // The sorted column comes first after the icon columns.
            EXPECT_EQ(header->visualIndex(logical), 3);
            // Choosing a sort counts as a change of the card, even for "# Pořadí", where the rows
            // stay in the order they already had.
            EXPECT_TRUE(card.modified());
        } else {
            EXPECT_FALSE(card.modified());
        }
    }
}

TEST_F(CardWindowTest, ChoosingAnAddressLinksItAndAsksAboutTheLevel)
{
    Connection& firm = db().agenda;
    firm.execute("INSERT INTO Adresar (Nazev, Misto, CenHladina, Zprava) VALUES ('Gama', 'Brno', "
                 "'MO', 'Jen zálohově')");
    // Taken before addOffer, whose inserts on the same connection change the last id.
    const qint64 gama = firm.lastInsertId();
    addOffer(2);
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    ASSERT_TRUE(card.levelFromAddress() == false);
    TfrmNabidkaKart w(card);
    w.show();
    auto* check = child<QWidget>(w, "chckCHzadresy");
    check->setProperty("checked", true);
    // Sets the flag on the card itself too, so the rest of the test does not depend on the check
    // box having passed its change on.
    card.setLevelFromAddress(true);

    // The address list answers with the chosen row.
    ui.dialogs.enqueue([gama](QDialog&) {
        // The chosen address is handed over as the current row of the shared address dataset plus
        // the Accepted result, so the script moves that row instead of clicking in the list.
        db().adqAdresar.locate("ID", gama);
        return int(QDialog::Accepted);
    });
    ui.confirmAnswers.enqueue(false); // the level question
    w.chooseAddress();
    // The note stored with the address is shown on choosing it, under the name and a blank line;
    // \r is the line break in these messages.
    EXPECT_TRUE(ui.saw(QString::fromUtf8("Gama\r\rJen zálohově")));
    EXPECT_TRUE(ui.sawContaining("Došlo ke změně adresy"));
    EXPECT_TRUE(ui.sawContaining("hladina \"MO\""));
    auto* name = child<QLineEdit>(w, "edtAdrNazev");
    EXPECT_EQ(name->text(), "Gama");
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(child<QPushButton>(w, "btnDetailAdresy")->isVisible());
    EXPECT_EQ(child<QPushButton>(w, "btnVyberAdresu")->toolTip(),
              QString::fromUtf8("Výběr jiné firmy z adresáře (Alt+A)"));
    // The level question was answered with no, yet the card takes over the level MO of the
    // address, so the answer does not decide about this field.
    EXPECT_EQ(child<QLineEdit>(w, "edtCenHlad")->text(), "MO");
    // The address list is open just for the choice and has to be closed again when chooseAddress
    // returns.
    EXPECT_FALSE(db().adqAdresar.isOpen());

    // Another choice first asks before the address is removed.
    ui.clear();
    ui.confirmAnswers.enqueue(false);
    // No dialog script is queued this time: after "No" the method must return before it gets to
    // the address list, with the name and the linked id as they were.
    w.chooseAddress();
    EXPECT_TRUE(ui.sawContaining("Opravdu chcete zrušit stávající adresu"));
    EXPECT_EQ(name->text(), "Gama");
    EXPECT_EQ(card.addressId(), gama);
}

TEST_F(CardWindowTest, AnItemFromTheItemDialogIsAppendedWithTheNextPoradi)
{
    addOffer(2);
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    w.show();
    QApplication::setActiveWindow(&w);
    // Stands in for the user in the item dialog. If the description field is not found it returns
    // Rejected, so the test fails on the row count instead of using a null pointer.
    ui.dialogs.enqueue([](QDialog& d) {
        auto* popis = d.findChild<QLineEdit*>("edtPopis");
        if (!popis)
            return int(QDialog::Rejected);
        popis->setText(QString::fromUtf8("Nová položka"));
        d.accept();
        return d.result();
    });
    QTest::keyClick(&w, Qt::Key_F2);
    Dataset& items = card.items();
    // An assertion, because the checks below read row 2, which exists when the append has worked.
    ASSERT_EQ(items.rowCount(), 3);
    EXPECT_EQ(items.text(2, "Popis"), QString::fromUtf8("Nová položka"));
    // The offer has items with Poradi 1 and 2, so the appended one gets 3. It also becomes the
    // current row, so the item commands apply to it at once.
    EXPECT_EQ(items.integer(2, "Poradi"), 3);
    EXPECT_EQ(items.integer(2, "LockID"), -1);
    EXPECT_EQ(items.currentRow(), 2);
    EXPECT_TRUE(child<QPushButton>(w, "btnOpravitPol")->isEnabled());
    EXPECT_TRUE(card.modified());
}

TEST_F(CardWindowTest, MarkedItemsAndADiscountDoNotWidenTheCard)
{
    addOffer(3);
    OfferCard plainCard;
    ASSERT_EQ(plainCard.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart plain(plainCard);
    plain.show();
    ASSERT_EQ(child<QPushButton>(plain, "btnSleva")->text(), "Sleva");
    // The reference width, taken while no item is marked and the button still has its short text.
    const int width = plain.minimumSizeHint().width();
    // The first card gives up the offer before a second card opens the same one; false is passed
    // as nothing was saved.
    plainCard.close(false);

    // The same offer with a discounted item ("Sleva !" in bold) and every item marked.
    db().agenda.execute("UPDATE NabPolozky SET Sleva = 10 WHERE Poradi = 1");
    OfferCard card;
    // The discount was written straight to NabPolozky and the list is not requeried, as it holds
    // rows of Nabidky; the card reads the items when it opens.
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(w.itemsGrid(), Qt::Key_Plus, Qt::ControlModifier);
    // This and the next assertion make sure that the marks label and the longer button text are
    // both present, otherwise equal widths would prove nothing.
    ASSERT_TRUE(w.marksLabel()->isVisible());
    ASSERT_EQ(child<QPushButton>(w, "btnSleva")->text(), "Sleva !");
    EXPECT_EQ(w.minimumSizeHint().width(), width);
}

TEST_F(CardWindowTest, DatesAreTakenAsTypedAndPlatnostMayBeEmptied)
{
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
    TfrmNabidkaKart w(card);
    w.show();
    QApplication::setActiveWindow(&w);
    auto* issued = child<DateEdit>(w, "edtDatVystaveni");
    auto* valid = child<DateEdit>(w, "edtDatPlatnost");
    // Replaces the content of a date field as a user would. The Delete key matters for an empty
    // text, where keyClicks sends nothing and the old date would remain. The closing key decides
    // how the field is left: Tab, Return, or not at all.
    auto type = [](DateEdit* field, const QString& text, Qt::Key key) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        if (key != Qt::Key_unknown) // otherwise the field keeps the focus
            QTest::keyClick(field, key);
    };
    type(valid, "15.1.2027", Qt::Key_Tab);
    EXPECT_EQ(valid->date(), QDate(2027, 1, 15));
    // A year of two digits is accepted and read as 2027, the same day as the full form typed
    // above.
    type(issued, "15.01.27", Qt::Key_Tab);
    EXPECT_EQ(issued->date(), QDate(2027, 1, 15));
    EXPECT_TRUE(card.modified());
    type(valid, "", Qt::Key_Tab); // "Platnost do" emptied stays empty
    EXPECT_FALSE(valid->date().isValid());
    EXPECT_TRUE(valid->text().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());

    // No date: said so, and Enter does not save the card.
    type(valid, "31.2.2027", Qt::Key_Return);
    // February 2027 has 28 days, so the text is refused with a message. The Return that ended the
    // typing must not close the window as accepted, and the field holds no date.
    EXPECT_TRUE(ui.sawContaining("„31.2.2027“ není platné datum"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(valid->date().isValid());

    // Shift+F12 straight from the field saves what was typed in it.
    type(valid, "1.2.2027", Qt::Key_unknown);
    // The field still has the focus and its text was not confirmed by leaving it, so the shortcut
    // has to read the text before it closes the window. Without that step the header would get the
    // empty date left by the refused entry.
    QTest::keyClick(valid, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(card.header().datPlatnosti, QDate(2027, 2, 1));
    EXPECT_EQ(card.header().datVystaveni, QDate(2027, 1, 15));
}

TEST_F(CardWindowTest, AYearlessValidityIsTheNextSuchDateAfterTheIssue)
{
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
    TfrmNabidkaKart w(card);
    w.show();
    QApplication::setActiveWindow(&w);
    // An issue date late in December makes the rule visible: 15.1. in the same year would lie
    // eleven months before the issue, so the date must fall in January 2027.
    child<DateEdit>(w, "edtDatVystaveni")->setDate(QDate(2026, 12, 20));
    for (const char* name : {"edtDatPlatnost", "edtDatVyrizeni"}) {
        auto* field = child<DateEdit>(w, name);
        // On a new card edtDatVyrizeni is disabled, and a disabled widget cannot take the focus,
        // so the field is enabled by hand.
        field->setEnabled(true);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "15.1.");
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(field->date(), QDate(2027, 1, 15)) << name;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CardWindowTest, TheCardFitsALaptopScreen)
{
    // Twelve items fill the grid, so the size and the tab order are judged on a card with content.
    addOffer(12);
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    expectFitsLaptop(w, "offer-card");
    expectTabFollowsLayout(w, "offer-card");
}

TEST_F(CardWindowTest, SavingAnUnchangedOfferKeepsItsStoredTexts)
{
    const qint64 id = addOffer(1);
    // Texts written by another program: another font and layout than this editor writes.
    const QString pred = QString::fromUtf8(
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fnil\\fcharset238 Sans Serif;}}\r\n"
        "\\pard\\f0\\fs18 V\\'e1\\'9een\\'ed \\b z\\'e1kazn\\'edci\\b0 ,\\par\r\n}");
    // This text differs from the first in font, size and colour. Both are compared character by
    // character further down, so even a rewrite that looks the same on screen would be noticed.
    const QString za = QString::fromUtf8(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\f0\\fs24\\cf1 S pozdravem\\par}");
    db().agenda.execute("UPDATE Nabidky SET TextPred = :P, TextZa = :Z WHERE ID = :ID",
                        {{"P", pred}, {"Z", za}, {"ID", id}});
    // The texts were written behind the list's back, so it is read again and put back on the offer
    // before the card opens from it.
    db().adqNabidky.requery();
    db().adqNabidky.locate("ID", id);
    // Both texts are fetched as one value with a bar between them. Neither contains a bar of its
    // own, so the value can be split again below.
    const QString textOf =
        "SELECT TextPred || '|' || TextZa FROM Nabidky WHERE ID = " + QString::number(id);

    {
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
        TfrmNabidkaKart w(card);
        w.show();
        w.okButton()->click();
        ASSERT_EQ(w.result(), int(QDialog::Accepted));
        // OK merely accepts the window; writing to the database is a separate step of the caller,
        // done here in the order save, then close.
        ASSERT_EQ(card.save(), 0);
        card.close(true);
    }
    EXPECT_EQ(db().agenda.scalar(textOf).toString().toStdString(),
              QString(pred + "|" + za).toStdString());

    // An edited text is written anew; the untouched one stays as it was.
    {
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
        TfrmNabidkaKart w(card);
        w.show();
        QTextEdit* edit = child<RichTextEditor>(w, "reTextZa")->edit();
        // insertPlainText writes at the cursor, so it is first moved to the end and the words are
        // appended.
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(QStringLiteral(" a díky"));
        w.okButton()->click();
        ASSERT_EQ(card.save(), 0);
        card.close(true);
    }
    const QStringList stored = db().agenda.scalar(textOf).toString().split('|');
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toStdString(), pred.toStdString());
    // Just a difference is demanded, as the editor writes RTF in its own form. The accented letter
    // typed above is expected as an RTF hex escape and not as a raw character.
    EXPECT_NE(stored[1], za);
    EXPECT_TRUE(stored[1].contains("d\\'ed ky") || stored[1].contains("d\\'edky"))
        << stored[1].toStdString();
}

} // namespace

TEST_F(CardWindowTest, TotalsShowTheListsFiguresAndTheRoundingOnItsOwnLine)
{
    Connection& firm = db().agenda;
    // The amounts are chosen so that rounding shows: 1234.40 + 259.22 = 1493.62, which the offer's
    // rounding takes up to 1494, leaving 0.38 for the separate line.
    firm.execute("INSERT INTO Nabidky (Doklad, IDStav, SazDPHZakl, SazDPHSniz, NabZaok) "
                 "VALUES ('NB00011', 0, 21, 12, 1)");
    firm.execute("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, PocetMJ, PCBDPHPOL, "
                 "VyseDPHPol, PCSDPHPOL, SazbaDPH, NakCena) VALUES (:C, 1, 'Montáž', 1, "
                 "1234.40, 259.22, 1493.62, 21, 1000)",
                 {{"C", firm.lastInsertId()}});
    db().adqNabidky.requery();
    db().adqNabidky.first();
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    w.show();
    // Uses the same formatter as the list model, so the expected texts follow its separators and
    // are not spelled out here.
    const auto money = [](double v) { return DatasetModel::formatNumber(v, 2, true); };
    // "Celkem bez DPH" is the figure the offer list shows (rounded with the setting).
    EXPECT_EQ(child<QLabel>(w, "lblCelkemBDPH")->text(), money(1234));
    EXPECT_EQ(child<QLabel>(w, "lblCelkemSDPH")->text(), money(1493.62));
    EXPECT_TRUE(child<QLabel>(w, "lblZaokrouhleni")->isVisible());
    EXPECT_EQ(child<QLabel>(w, "lblZaokrouhleni")->text(), money(0.38));
    EXPECT_EQ(child<QLabel>(w, "lblCelkemZaokr")->text(), money(1494));
    // The address fields carry their captions.
    EXPECT_EQ(child<QLineEdit>(w, "edtAdrNazev")->accessibleName(), "Odběratel - název firmy");
    EXPECT_EQ(child<QLineEdit>(w, "edtAdrMisto")->accessibleName(), "Odběratel - místo");
    // A picture is saved when the environment variable names a folder; unset or empty, the block
    // is skipped and the test's result is the same.
    if (const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS"); !folder.isEmpty()) {
        w.resize(1366, 740);
        // Lets the resize and the layout take effect before the window is drawn into the picture.
        QApplication::processEvents();
        w.grab().save(QDir(folder).filePath(QStringLiteral("offer-card-rounding.png")));
    }
    card.close(false);
}
