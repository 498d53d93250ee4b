// The price-list window as OpenPriceList shows it (offscreen): the modes and the
// keyboard, sorting by a title click with the quick find following the sort
// column, marks and how rows are drawn, the buttons for the focused grid, the
// purchase-price column under Ctrl+Q, help, the saved layout and the window kept
// open for the offer card.
#include "tests/pricelist/window/WindowFixture.h"

#include "pricelist/ui/PriceListGrid.h"
#include "pricelist/ui/TfrmKartaZasoby.h"
#include "store/DatasetModel.h"
#include "store/ui/TfrmNapoveda.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using Kind = Ui::MessageKind;

namespace {

// The cast is to a reference, so a dialog of another type throws std::bad_cast at once instead of
// giving a null pointer to work with.
TfrmZasoby& windowOf(QDialog& dialog)
{
    return dynamic_cast<TfrmZasoby&>(dialog);
}

// The scripted handler receives the dialog before it is on screen. Visibility, focus and key tests
// need a shown and active window, and processEvents lets the pending show and focus events arrive
// before the checks.
void showActive(QDialog& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
}

// Clicks 6 pixels inside the left edge of the title, at half its height. sectionViewportPosition
// takes the logical column and gives its present place, so the click still hits after columns have
// been moved. A failed ASSERT_GE leaves only this helper.
void clickTitle(PriceListGrid* grid, const QString& field)
{
    QHeaderView* header = grid->horizontalHeader();
    const int logical = grid->datasetModel()->columnOfField(field);
    ASSERT_GE(logical, 0) << field.toStdString();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(logical) + 6, header->height() / 2));
}

} // namespace

struct PriceListWindowTest : WindowFixture {};

// Enter means two things: in Browse it opens the item card, in Choose it accepts the window, but
// only on an item that can be transferred. Each OpenPriceList call runs the handler queued before
// it, and what that handler returns becomes the result of the dialog.
TEST_F(PriceListWindowTest, BrowseEditsOnEnterAndChooseTransfersAUsableItem)
{
    const qint64 good = item(QStringLiteral("Jistič 16A"));
    const qint64 bad = item(QStringLiteral("Kabel CYKY"), -1, 100, true);
    firmProfile().groupsShown = false;

    // Both start at the opposite of what is expected, so a handler that never ran would fail the
    // checks after the call.
    bool okShown = true;
    bool cardOpened = false;
    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        okShown = child<QToolButton>(d, "btnOK")->isVisible();
        // The loading text has to have been shown and already taken down when the window appears.
        EXPECT_TRUE(
            ui.workingTexts.contains(QStringLiteral("Načítám seznam Ceníku\rprosím čekejte...")));
        EXPECT_FALSE(ui.workingVisible);
        // Queued before Enter is pressed, because the card opens and closes inside that key press.
        ui.dialogs.enqueue([&](QDialog& card) {
            cardOpened = dynamic_cast<TfrmKartaZasoby*>(&card) != nullptr;
            return int(QDialog::Rejected);
        });
        QTest::keyClick(windowOf(d).itemsGrid(), Qt::Key_Return);
        // Escape follows once the card is closed and ends the list itself with Rejected.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal),
              int(QDialog::Rejected));
    EXPECT_FALSE(okShown);
    EXPECT_TRUE(cardOpened);

    int refused = -1;
    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        EXPECT_TRUE(child<QToolButton>(d, "btnOK")->isVisible());
        EXPECT_EQ(child<QToolButton>(d, "btnOK")->text(),
                  QStringLiteral("Přenést položku do nabídky (Enter)"));
        // locateItem moves only the dataset; showCurrentRow then brings the grid to the same row,
        // so that Enter acts on the intended item.
        EXPECT_TRUE(locateItem(bad));
        windowOf(d).itemsGrid()->showCurrentRow();
        QTest::keyClick(windowOf(d).itemsGrid(), Qt::Key_Return);
        // Read between the two key presses: Enter on the broken item must not have accepted the
        // dialog yet.
        refused = d.result();
        EXPECT_TRUE(locateItem(good));
        windowOf(d).itemsGrid()->showCurrentRow();
        QTest::keyClick(windowOf(d).itemsGrid(), Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(OpenPriceList(ListWindowMode::Choose, false, PriceListKeep::Normal),
              int(QDialog::Accepted));
    EXPECT_NE(refused, int(QDialog::Accepted));
    // One warning for the whole test: the broken item gives it, the good one goes through
    // silently.
    EXPECT_EQ(ui.texts(Kind::Warning).size(), 1);
    // The choice is handed over through the shared list, which still stands on the accepted item
    // after the window has closed.
    EXPECT_EQ(db().adqZasoby.integer(QStringLiteral("ID")), good);
}

// The three items are entered in an order that fits neither sorting, so each expected order has to
// come from the sort. By name Jistič is first; by price with VAT the order is 12,10, then 60,50,
// then 121,00.
TEST_F(PriceListWindowTest, ATitleClickSortsMovesTheColumnFirstAndQuickFindFollowsIt)
{
    item(QStringLiteral("Zásuvka"), -1, 100);                    // 121,00 with VAT
    item(QStringLiteral("Jistič"), -1, 10);                      // 12,10
    const qint64 middle = item(QStringLiteral("Kabel"), -1, 50); // 60,50
    firmProfile().groupsShown = false;

    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        PriceListGrid* grid = windowOf(d).itemsGrid();
        EXPECT_EQ(grid->firstColumnField(), QStringLiteral("Popis"));
        EXPECT_EQ(db().adqZasoby.text(0, QStringLiteral("Popis")), QStringLiteral("Jistič"));

        clickTitle(grid, QStringLiteral("PrCenaSDPH"));
        EXPECT_EQ(grid->firstColumnField(), QStringLiteral("PrCenaSDPH"));
        // The sort field is held in capitals while the column keeps its own spelling, so the two
        // are compared with different strings.
        EXPECT_EQ(grid->sortField(), QStringLiteral("PRCENASDPH"));
        EXPECT_EQ(firmProfile().itemSortField, QStringLiteral("PRCENASDPH"));
        // Rows 0 and 2 hold the lowest and the highest price, which fixes 60,50 in row 1 and shows
        // an ascending sort.
        EXPECT_DOUBLE_EQ(db().adqZasoby.number(0, QStringLiteral("PrCenaSDPH")), 12.1);
        EXPECT_DOUBLE_EQ(db().adqZasoby.number(2, QStringLiteral("PrCenaSDPH")), 121.0);
        // A title that cannot sort changes nothing.
        clickTitle(grid, QStringLiteral("TextMJ"));
        EXPECT_EQ(grid->firstColumnField(), QStringLiteral("PrCenaSDPH"));

        grid->setFocus();
        // The typed character opens the find box and is its first text. It is looked up in the
        // sort column: of 12,10, 60,50 and 121,00 only 60,50 begins with 6, so the list moves to
        // Kabel.
        QTest::keyClick(grid, Qt::Key_6);
        EXPECT_TRUE(grid->isFindOpen());
        EXPECT_EQ(grid->findBox()->text(), QStringLiteral("6"));
        // The box is sized from the sort column, 12 pixels narrower than it, so it has to follow
        // the column moved to the front.
        EXPECT_EQ(grid->findBox()->width(), grid->columnWidth(grid->datasetModel()->columnOfField(
                                                QStringLiteral("PrCenaSDPH"))) -
                                                12);
        EXPECT_EQ(db().adqZasoby.integer(QStringLiteral("ID")), middle);
        // The search moves the dataset; the current row of the grid must come along.
        EXPECT_EQ(grid->currentIndex().row(), db().adqZasoby.currentRow());
        auto* hint = grid->findChild<QLabel*>(QStringLiteral("lblHledat"));
        EXPECT_TRUE(hint &&
                    hint->text() == QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
        // The key goes to the find box, which takes the typing while open; closing it has to give
        // the focus back to the grid.
        QTest::keyClick(grid->findBox(), Qt::Key_Tab);
        EXPECT_FALSE(grid->isFindOpen());
        EXPECT_TRUE(grid->hasFocus());
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);

    // The layout the user left is kept in the profile.
    EXPECT_EQ(firmProfile().priceItems.columns().first().fieldName, QStringLiteral("PrCenaSDPH"));
    // The number of columns shows that the price column was moved, neither lost nor added twice.
    EXPECT_EQ(firmProfile().priceItems.columns().size(), 11);
}

// Colours are read from a picture of the grid. The leading A, B and C fix the row order under the
// sort by name, so that row 1 is the item with Chyba set.
TEST_F(PriceListWindowTest, MarkedAndBrokenRowsAreDrawnAsMarked)
{
    item(QStringLiteral("A jistič"));
    item(QStringLiteral("B kabel"), -1, 100, true);
    item(QStringLiteral("C zásuvka"));
    firmProfile().groupsShown = false;

    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        PriceListGrid* grid = windowOf(d).itemsGrid();
        grid->setFocus();
        // Ctrl with plus marks all three rows and Ctrl with minus takes all marks off, the same
        // commands that the context menu offers.
        QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(db().adqZasoby.markedCount(), 3);
        QTest::keyClick(grid, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(db().adqZasoby.markedCount(), 0);
        QStringList menu;
        for (QAction* a : grid->contextMenu()->actions())
            menu << a->text();
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        EXPECT_EQ(menu, (QStringList{QStringLiteral("Označit vše (Ctrl+plus)"),
                                     QStringLiteral("Zrušit označení (Ctrl+mínus)")}));

        // Row 2 marked (grey), row 0 current; row 1 not recalculated: red text.
        db().adqZasoby.setMarked(2, true);
        db().adqZasoby.setCurrentRow(0);
        grid->showCurrentRow();
        // The viewport leaves out the title row, so row n begins at n * h. The coordinates hold
        // while one logical pixel is one image pixel.
        const QImage image = grid->viewport()->grab().toImage();
        const int h = grid->rowHeight(0);
        // Two pixels from the left edge and at half height of row 2 lies background, not text.
        // With h = 20 the point would be (2, 50).
        EXPECT_EQ(QColor(image.pixel(2, 2 * h + h / 2)), QColor(128, 128, 128));
        // Red text struck out: a red line longer than any letter.
        int longestRedRun = 0;
        // Looks at the pixel lines of row 1 only, h to 2 * h - 1, within the first column. Any
        // pixel that is not pure red sets the run back to 0.
        for (int y = h; y < 2 * h; ++y) {
            int run = 0;
            for (int x = 0; x < grid->columnWidth(0); ++x) {
                run = QColor(image.pixel(x, y)) == QColor(Qt::red) ? run + 1 : 0;
                longestRedRun = std::max(longestRedRun, run);
            }
        }
        // The limit of 30 has to stay above the widest red stroke of a letter, or red text without
        // a line through it would pass.
        EXPECT_GT(longestRedRun, 30);
        // Marked and current: white on navy.
        db().adqZasoby.setCurrentRow(2);
        grid->showCurrentRow();
        // A new picture is needed, since the first one keeps the state from before the current row
        // changed.
        const QImage current = grid->viewport()->grab().toImage();
        EXPECT_EQ(QColor(current.pixel(2, 2 * h + h / 2)), QColor(0, 0, 128));
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);
}

// The only item is in the basic group, so moving to Kabely empties the item list, and hiding the
// groups brings the item back.
TEST_F(PriceListWindowTest, ButtonsAndTitlesFollowTheFocusedGrid)
{
    item(QStringLiteral("Jistič"), basicGroup);
    firmProfile().groupsShown = true;

    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        TfrmZasoby& w = windowOf(d);
        // The basic group is current and holds the item.
        EXPECT_TRUE(child<QToolButton>(d, "btnOK")->isEnabled());
        EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("lblPolozky"))
                        ->styleSheet()
                        .contains(QStringLiteral("#000080")));

        // The group "Kabely" has no items: item commands are off.
        const int cablesRow = db().adqSkupiny.find(QStringLiteral("ID"), cables);
        // Written as ADD_FAILURE and a return because ASSERT macros return without a value, which
        // a lambda returning int does not allow.
        if (cablesRow < 0) {
            ADD_FAILURE() << "no group Kabely";
            return 0;
        }
        // The row is set in the grid, not in the dataset, and the next check proves that the grid
        // passes it on.
        w.groupsGrid()->setCurrentIndex(w.groupsGrid()->model()->index(cablesRow, 0));
        EXPECT_EQ(db().adqSkupiny.integer(QStringLiteral("ID")), cables);

        w.groupsGrid()->setFocus();
        // Lets the focus change be handled before titles and buttons are read.
        QApplication::processEvents();
        EXPECT_TRUE(w.groupsFocused());
        EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("lblSkupiny"))
                        ->styleSheet()
                        .contains(QStringLiteral("#800000")));
        EXPECT_FALSE(child<QToolButton>(d, "btnOK")->isEnabled());
        // Editing stays possible here because the command now applies to the current group; once
        // the empty item grid has the focus, the same button goes off.
        EXPECT_TRUE(child<QToolButton>(d, "btnOpravit")->isEnabled());

        w.itemsGrid()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(db().adqZasoby.rowCount(), 0);
        EXPECT_FALSE(child<QToolButton>(d, "btnOpravit")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(d, "btnVyjmout")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(d, "btnOK")->isEnabled());

        // Alt+S hides the groups panel.
        QTest::keyClick(w.itemsGrid(), Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("panSkupiny"))->isVisible());
        EXPECT_TRUE(child<QToolButton>(d, "btnShowSkup")->isVisible());
        // With the panel hidden the list is no longer limited to the current group, so the count
        // goes from 0 to 1.
        EXPECT_EQ(db().adqZasoby.rowCount(), 1); // the whole sheet

        // "Filtr" accepted with its switch on: the button says so.
        ui.dialogs.enqueue([](QDialog&) { return int(QDialog::Accepted); });
        // The click opens the filter dialog and returns after it has closed, so the handler has to
        // be waiting before it.
        child<QToolButton>(d, "btnFiltr")->click();
        EXPECT_EQ(child<QToolButton>(d, "btnFiltr")->text(), QStringLiteral("Filtr !"));
        EXPECT_TRUE(child<QToolButton>(d, "btnFiltr")->font().bold());
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Choose, false, PriceListKeep::Normal);
    // Shown at the start and hidden by Alt+S: the state at closing is what the profile keeps.
    EXPECT_FALSE(firmProfile().groupsShown);
}

TEST_F(PriceListWindowTest, CtrlQBlanksThePurchasePriceColumnAndF1OpensTheHelp)
{
    item(QStringLiteral("Jistič"));
    firmProfile().groupsShown = false;
    // The state reset in SetUp also concerns this folder, so it is pointed at the Res folder of
    // the built program before F1 needs the help pages.
    app().resFolder = builtProgramFolder() + QStringLiteral("Res/");

    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        PriceListGrid* grid = windowOf(d).itemsGrid();
        DatasetModel* model = grid->datasetModel();
        // The column number stays valid through the whole test: blanking empties the title and
        // keeps the column in place.
        const int column = model->columnOfField(QStringLiteral("NakCena"));
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(),
                  QStringLiteral("Nákupní cena"));
        // One answer for each of the two Ctrl+Q presses below.
        ui.confirmAnswers << true << true;
        QTest::keyClick(grid, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(app().purchasePricesShown);
        EXPECT_TRUE(grid->isBlanked(QStringLiteral("NakCena")));
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), QString());
        QTest::keyClick(grid, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(grid->isBlanked(QStringLiteral("NakCena")));

        QTest::keyClick(grid, Qt::Key_F1);
        TfrmNapoveda* help = TfrmNapoveda::current();
        EXPECT_NE(help, nullptr);
        // Checked again because EXPECT_NE does not stop the handler, and a null pointer must not
        // be used.
        if (help) {
            EXPECT_EQ(help->topic(), QStringLiteral("pgSezCen.htm"));
            // The help window stays open beside the list, so it is deleted here and does not
            // remain for the next test.
            delete help;
        }
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);
}

// Keep leaves the lists open behind the closed window, the second opening reuses them, and Finish
// at last closes them without showing anything.
TEST_F(PriceListWindowTest, AWindowKeptOpenIsShownAgainAsItWasAndFinishedLater)
{
    item(QStringLiteral("A jistič"));
    const qint64 second = item(QStringLiteral("B kabel"));
    firmProfile().groupsShown = false;

    // The window is not shown here, as only the row it is left on matters.
    ui.dialogs.enqueue([&](QDialog& d) {
        EXPECT_TRUE(locateItem(second));
        windowOf(d).itemsGrid()->showCurrentRow();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(OpenPriceList(ListWindowMode::Choose, true, PriceListKeep::Keep),
              int(QDialog::Accepted));
    EXPECT_TRUE(db().adqZasoby.isOpen());
    // One loading text stands for one loading of the lists; the same count after the second
    // opening proves the reuse.
    EXPECT_EQ(ui.workingTexts.size(), 1);

    qint64 shownAgainOn = -1;
    ui.dialogs.enqueue([&](QDialog&) {
        // Read before anything is located again, so the value is the row left by the first
        // opening.
        shownAgainOn = db().adqZasoby.integer(QStringLiteral("ID"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(OpenPriceList(ListWindowMode::Choose, true, PriceListKeep::Keep),
              int(QDialog::Rejected));
    EXPECT_EQ(shownAgainOn, second);
    EXPECT_EQ(ui.workingTexts.size(), 1); // nothing was loaded again

    // No handler is queued for this call: Finish opens no dialog and returns 0.
    EXPECT_EQ(OpenPriceList(ListWindowMode::Browse, true, PriceListKeep::Finish), 0);
    EXPECT_FALSE(db().adqZasoby.isOpen());
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

// An exception from a command must end in a message inside the window. If it went on through
// trigger() into Qt's event handling, the program could end. The click on a tab afterwards shows
// that the window still obeys.
TEST_F(PriceListWindowTest, ACommandFailingWithAnyErrorIsReportedAndTheSheetTabsStillWork)
{
    // A second sheet gives the tab bar a second tab. It gets its own basic group, as the fixture
    // does for the first sheet.
    const qint64 second =
        insert(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List 2', 2)"));
    insert(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (%1, "
                          "'# Nezařazeno #', '', True)")
               .arg(second));
    firmProfile().groupsShown = false;

    bool escaped = false;
    qint64 activeAfterClick = 0;
    ui.dialogs.enqueue([&](QDialog& d) {
        showActive(d);
        // The item card fails with an error that is not the engine's.
        ui.dialogs.enqueue([](QDialog&) -> int { throw std::runtime_error("bad_alloc"); });
        try {
            d.findChild<QAction*>(QStringLiteral("acPridatPolozku"))->trigger();
        } catch (const std::exception&) {
            // Reached only if the window let the exception out. It is noted and checked after the
            // window has closed.
            escaped = true;
        }
        auto* tabs = d.findChild<QTabBar*>();
        EXPECT_EQ(tabs->count(), 2);
        // Tab 1 is the sheet inserted above, so the active sheet has to become its id.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        activeAfterClick = priceListNavigation().activeSheetId();
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);
    EXPECT_FALSE(escaped);
    EXPECT_EQ(
        ui.texts(Kind::Error),
        QStringList{QStringLiteral("Při provádění příkazu došlo k neočekávané chybě:\rbad_alloc")});
    EXPECT_EQ(activeAfterClick, second);
}
