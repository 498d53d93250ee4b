/*
 * Drives the sheet list, the group chooser and their cards as real widgets, with queued handlers
 * in place of a user. A test puts handlers into ui.dialogs and calls ChooseSheet or ChooseGroup; a
 * dialog that opens is given to the next handler, and the value the handler returns stands for the
 * dialog's result. Where one dialog opens another, the outer handler is queued first and the
 * card's second. The outcome is then read from the Sklady table, from the datasets of db() and
 * from the texts ui has collected.
 */
#include "pricelist/ui/SheetDialogs.h"
#include "pricelist/Sheets.h"
#include "pricelist/ui/TfrmKartaSkladu.h"
#include "pricelist/ui/TfrmKartaSkupiny.h"
#include "pricelist/ui/TfrmSklady.h"
#include "tests/pricelist/sheets/SheetsFixture.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using SheetDialogs = SheetsFixture;

// Reads the names from the database by Poradi, so a test sees the stored order and not the one a
// grid or dataset holds.
QStringList sheetNames()
{
    QStringList names;
    const Dataset order = db().agenda.query("SELECT Nazev FROM Sklady ORDER BY Poradi");
    for (int row = 0; row < order.rowCount(); ++row)
        names << order.text(row, 0);
    return names;
}

TEST_F(SheetDialogs, SheetListButtonsNeedASheetAndManageShowsTheListTools)
{
    const char* const tools[] = {"btnVyjmout", "btnObnovit", "btnListDopredu", "btnListDozadu",
                                 "lblPoradi"};
    // The dialog is built directly here, without ChooseSheet, so the test has to open the sheet
    // list itself first.
    priceListNavigation().OpenSheetList();
    {
        TfrmSklady list(1, false);
        list.show();
        EXPECT_FALSE(child<QPushButton>(list, "btnOK")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(list, "btnOpravit")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(list, "btnPridat")->isEnabled());
        // isHidden() tells whether the widget itself was hidden, while isVisible() would also
        // depend on its parents.
        for (const char* name : tools)
            EXPECT_TRUE(child<QWidget>(list, name)->isHidden()) << name;
    }
    sheet("A", 1);
    // Opened again after the insert, so that the second dialog starts with sheet A in its data.
    priceListNavigation().OpenSheetList();
    TfrmSklady list(1, true);
    list.show();
    EXPECT_TRUE(child<QPushButton>(list, "btnOK")->isEnabled());
    // Enabled although A is the single sheet and has nowhere to move.
    EXPECT_TRUE(child<QToolButton>(list, "btnListDozadu")->isEnabled());
    for (const char* name : tools)
        EXPECT_FALSE(child<QWidget>(list, name)->isHidden()) << name;
    EXPECT_EQ(child<QToolButton>(list, "btnListDopredu")->toolTip(),
              QStringLiteral("Posunout list dopredu"));
}

TEST_F(SheetDialogs, ArrowsMoveTheActiveSheetEnterChoosesItAndEscCancels)
{
    sheet("A", 1);
    const qint64 b = sheet("B", 2);
    sheet("C", 3);
    // The list opens on the sheet the profile names as active: B is second of three, hence row 1
    // below.
    firmProfile().activeSheetId = int(b);
    ui.dialogs << [](QDialog& d) {
        d.show();
        auto* grid = child<QTableView>(d, "grSklady");
        EXPECT_EQ(grid->currentIndex().row(), 1); // opened on the active sheet
        // B changes places with A, giving B, A, C, and the selection follows B from row 1 to row
        // 0.
        QTest::mouseClick(child<QToolButton>(d, "btnListDopredu"), Qt::LeftButton);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        return d.result();
    };
    EXPECT_EQ(ChooseSheet(1, true), QDialog::Accepted);
    EXPECT_EQ(sheetNames(), (QStringList{"B", "A", "C"}));
    // The result code does not say which sheet was picked; the dataset does, by standing on it.
    EXPECT_EQ(currentId(db().adqSklady), b);

    ui.dialogs << [](QDialog& d) {
        d.show();
        // Starts from B, A, C with B current, so one step down gives A, B, C again.
        QTest::mouseClick(child<QToolButton>(d, "btnListDozadu"), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    };
    EXPECT_EQ(ChooseSheet(1, true), QDialog::Rejected);
    // Esc cancels the choice but not the move: the order changed by the arrow stays stored.
    EXPECT_EQ(sheetNames(), (QStringList{"A", "B", "C"}));
}

TEST_F(SheetDialogs, AddModeOpensTheCardAtOnceAndTheCardRefusesAnEmptyName)
{
    sheet("A", 1);
    ui.dialogs << [](QDialog& list) {
        list.show();
        QCoreApplication::processEvents(); // the card runs here
        // Sheet A has row 0, so row 1 is the sheet the card has just added.
        EXPECT_EQ(child<QTableView>(list, "grSklady")->currentIndex().row(), 1);
        QTest::mouseClick(child<QPushButton>(list, "btnOK"), Qt::LeftButton);
        return list.result();
    };
    ui.dialogs << [](QDialog& card) {
        EXPECT_EQ(card.windowTitle(), QStringLiteral("Ceníkový list"));
        card.show();
        auto* edit = child<QLineEdit>(card, "edtNazev");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(card.isVisible()); // still open after the message
        QTest::keyClicks(edit, QStringLiteral("Plechy"));
        QTest::keyClick(edit, Qt::Key_Return);
        return card.result();
    };
    EXPECT_EQ(ChooseSheet(2, false), QDialog::Accepted);
    // One message for two presses of Return: the empty name is refused, and with "Plechy" typed
    // the card closes silently.
    EXPECT_EQ(ui.texts(), QStringList{"Musíte zadat název listu."});
    EXPECT_EQ(sheetNames(), (QStringList{"A", "Plechy"}));
    EXPECT_EQ(db().adqSklady.text("Nazev"), QStringLiteral("Plechy"));
}

TEST_F(SheetDialogs, GroupChooserNeedsAGroupForOkAndAddsThroughTheCard)
{
    // A sheet without groups, so that the chooser opens with nothing to confirm.
    firm().execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Prázdný', 1)");
    const qint64 empty = lastId();
    ui.dialogs << [](QDialog& chooser) {
        chooser.show();
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Výběr skladové skupiny"));
        EXPECT_FALSE(child<QPushButton>(chooser, "btnOK")->isEnabled());
        // The card runs inside this click, so its handler has finished and the new group exists
        // when the next line looks at OK.
        QTest::mouseClick(child<QPushButton>(chooser, "btnPridat"), Qt::LeftButton);
        EXPECT_TRUE(child<QPushButton>(chooser, "btnOK")->isEnabled());
        QTest::mouseClick(child<QPushButton>(chooser, "btnOK"), Qt::LeftButton);
        return chooser.result();
    };
    ui.dialogs << [](QDialog& card) {
        card.show();
        child<QLineEdit>(card, "edtNazev")->setText(QStringLiteral("Kabely"));
        // Typed key by key, unlike the name, to exercise what the field does with typed letters:
        // "kb" must become "KB".
        QTest::keyClicks(child<QLineEdit>(card, "edtKod"), QStringLiteral("kb"));
        EXPECT_EQ(child<QLineEdit>(card, "edtKod")->text(), QStringLiteral("KB"));
        QTest::mouseClick(child<QPushButton>(card, "btnOK"), Qt::LeftButton);
        return card.result();
    };
    EXPECT_EQ(ChooseGroup(empty), QDialog::Accepted);
    EXPECT_EQ(db().agendaFree1.text("Nazev"), QStringLiteral("Kabely"));
    EXPECT_EQ(db().agendaFree1.text("Kod"), QStringLiteral("KB"));
}

TEST_F(SheetDialogs, ReadOnlyGroupCardCannotBeConfirmed)
{
    TfrmKartaSkupiny card;
    card.setValues({QStringLiteral("Nářadí"), QStringLiteral("NR"), true});
    card.show();
    EXPECT_FALSE(child<QPushButton>(card, "btnOK")->isEnabled());
    QTest::keyClick(child<QLineEdit>(card, "edtNazev"), Qt::Key_Return);
    EXPECT_TRUE(card.isVisible());
    // Rejected is also the result of a dialog that was never closed; here it shows that Return did
    // not accept the card.
    EXPECT_EQ(card.result(), QDialog::Rejected);
    EXPECT_EQ(child<QLineEdit>(card, "edtKod")->maxLength(), 10);
    EXPECT_EQ(child<QLineEdit>(card, "edtNazev")->maxLength(), 50);
}

TEST_F(SheetDialogs, CtrlQInADialogSwitchesThePurchasePriceDisplay)
{
    // Starts with prices shown, so the answers yes, no, yes lead to hidden, still hidden, shown.
    app().purchasePricesShown = true;
    TfrmKartaSkladu card;
    card.show();
    // A Qt shortcut in its default context fires only in the active window.
    QApplication::setActiveWindow(&card);
    // Each switch asks first; No leaves the display as it is.
    ui.confirmAnswers << true << false << true;
    QTest::keyClick(child<QLineEdit>(card, "edtNazev"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app().purchasePricesShown);
    QTest::keyClick(child<QLineEdit>(card, "edtNazev"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app().purchasePricesShown);
    QTest::keyClick(child<QLineEdit>(card, "edtNazev"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(app().purchasePricesShown);
    // The question depends on the state at that moment: once to switch off, then twice to switch
    // on, because the No in between left the prices hidden.
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation),
              (QStringList{"Opravdu chcete vypnout zobrazování nákupních cen a zisku ?",
                           "Opravdu chcete zapnout zobrazování nákupních cen a zisku ?",
                           "Opravdu chcete zapnout zobrazování nákupních cen a zisku ?"}));
}

} // namespace
