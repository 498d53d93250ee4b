/*
 * Runs the bulk actions of the price list window on marked items and checks that they refuse to
 * start without marks. OpenPriceList gives the window to the first queued handler, which marks
 * rows and triggers an action; the dialog this opens is served by a handler queued inside the
 * first one. The marks are set through db().adqZasoby, which the window works on too, so the grid
 * need not be touched. The window handler returns Rejected to leave, and the stored values are
 * then checked with field().
 */
#include "tests/pricelist/window/WindowFixture.h"

#include "pricelist/ItemMoves.h"
#include "pricelist/Repricing.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

namespace {

using BulkEntries = WindowFixture;

// Returns only after the click has been handled, including a modal dialog the button may have
// opened.
void click(QWidget& w, const char* name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// "Přecenit nákupní a prodejní ceny" on the marked items: the wizard without the
// filter page reprices those items only; afterwards the window clears the marks,
// re-reads the items and stands on the item it stood on.
TEST_F(BulkEntries, RepricingTheMarkedItemsFromTheWindow)
{
    const qint64 a = item("A jistič"), b = item("B kabel"), c = item("C zásuvka");
    firmProfile().groupsShown = false;
    ui.dialogs.enqueue([&](QDialog& window) {
        Dataset& items = db().adqZasoby;
        // Rows 0 and 2 are a and c. The unmarked b is made current, so the test can tell the
        // marked items from the current one.
        items.setMarked(0, true);
        items.setMarked(2, true);
        items.setCurrentRow(1);
        // Must be queued before the trigger below, which returns only when the wizard has closed.
        ui.dialogs.enqueue([&](QDialog& wizard) {
            EXPECT_EQ(wizard.objectName(), "frmPreceneni");
            wizard.show();
            child<QCheckBox>(wizard, "chckNastavitHodnoty")->setChecked(true);
            click(wizard, "btnDalsi");
            child<QCheckBox>(wizard, "chckNakCena")->setChecked(true);
            child<QDoubleSpinBox>(wizard, "curNakCena")->setValue(5);
            click(wizard, "btnDalsi");
            click(wizard, "btnDalsi"); // the last question, no filter page
            return wizard.result();
        });
        child<QAction>(window, "acPreceneni")->trigger();
        EXPECT_EQ(items.markedCount(), 0);
        EXPECT_EQ(items.integer(QStringLiteral("ID")), b);
        // Read from the window's own dataset while the window is still open, so 5 here means that
        // the rows were read again.
        EXPECT_DOUBLE_EQ(items.number(items.find("ID", a), "NakCena"), 5);
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);
    EXPECT_DOUBLE_EQ(field(a, "NakCena").toDouble(), 5);
    // Being current is not being marked, so b keeps the purchase price of 80 it was created with.
    EXPECT_DOUBLE_EQ(field(b, "NakCena").toDouble(), 80);
    EXPECT_DOUBLE_EQ(field(c, "NakCena").toDouble(), 5);
    EXPECT_TRUE(ui.saw(repricingDoneText(2)));
}

// "Přesunout do skupiny..." on marked items: the move dialog with the group of
// the active sheet chosen; marked groups are refused.
TEST_F(BulkEntries, MovingMarkedItemsToAGroup)
{
    const qint64 a = item("A jistič"), b = item("B kabel");
    firmProfile().groupsShown = false;
    ui.dialogs.enqueue([&](QDialog& window) {
        // Only b is marked; a stays in the basic group as the counterexample.
        db().adqZasoby.setMarked(1, true);
        ui.dialogs.enqueue([&](QDialog& move) {
            EXPECT_EQ(move.objectName(), "frmPresunZkopiruj");
            move.show();
            EXPECT_TRUE(child<QWidget>(move, "edtList")->isHidden());
            // Third level of nesting: the chooser opens during the click on btnSkupina. Locating
            // the group in agendaFree1 stands for picking its row, and Accepted makes the move
            // dialog take it.
            ui.dialogs.enqueue([&](QDialog&) { // the group chooser
                EXPECT_TRUE(db().agendaFree1.locate("ID", cables));
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(child<QWidget>(move, "btnSkupina"), Qt::LeftButton);
            click(move, "btnOK");
            return move.result();
        });
        child<QAction>(window, "acPresunDoSkupiny")->trigger();
        EXPECT_EQ(db().adqZasoby.markedCount(), 0);
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);
    EXPECT_EQ(field(a, "Skupina").toLongLong(), basicGroup);
    EXPECT_EQ(field(b, "Skupina").toLongLong(), cables);
}

// Nothing marked: the bulk entries say so and open nothing.
TEST_F(BulkEntries, WithoutMarksNothingOpens)
{
    item("A jistič");
    firmProfile().groupsShown = false;
    ui.dialogs.enqueue([&](QDialog& window) {
        for (const char* action : {"acPreceneni", "acHromadneNastaveni", "acPresunDoListu"})
            child<QAction>(window, action)->trigger();
        return int(QDialog::Rejected);
    });
    OpenPriceList(ListWindowMode::Browse, false, PriceListKeep::Normal);
    const QString none = "Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.";
    // One text for each triggered action, in the same order: the first two add the hint about the
    // main menu, acPresunDoListu gives the short text alone.
    EXPECT_EQ(ui.texts(), (QStringList{none + "\r\rPokud se jedná o hromadnou změnu údajů nebo o "
                                              "hromadné přecenění, spusťte požadovanou funkci z "
                                              "hlavní plochy (menu Ostatní >> Operace s ceníkem).",
                                       none + "\r\rPokud se jedná o hromadnou změnu údajů nebo o "
                                              "hromadné přecenění, spusťte požadovanou funkci z "
                                              "hlavní plochy (menu Ostatní >> Operace s ceníkem).",
                                       none}));
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

} // namespace
