// The item card as EditItemCard runs it: where a new item goes, the record lock
// for the card's lifetime and the read-only card, an item that vanished, the
// recomputation of an item marked as not recalculated, an unknown VAT rate, the
// description check and the item filter resting while the card is open.
#include "tests/pricelist/window/WindowFixture.h"

#include "pricelist/ItemCard.h"
#include "pricelist/ui/TfrmKartaZasoby.h"
#include "store/DataAccess.h"
#include "store/FirmProfile.h"
#include "store/ui/AmountBox.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using Kind = Ui::MessageKind;

namespace {

// The queue hands over a plain QDialog. Casting to a reference throws std::bad_cast if some other
// dialog has come up, so handlers queued in the wrong order fail at once instead of working with a
// null pointer.
TfrmKartaZasoby& cardOf(QDialog& dialog)
{
    return dynamic_cast<TfrmKartaZasoby&>(dialog);
}

// Presses OK and reports the card's result, as the modal loop would.
int pressOk(QDialog& dialog)
{
    // Goes through the real button: a disabled OK ignores the click, and an enabled one runs the
    // card's own checks before anything is accepted.
    cardOf(dialog).okButton()->click();
    return dialog.result();
}

} // namespace

// Adds nothing to WindowFixture; it gives these tests a suite name and a fixture type of their
// own.
struct EditItemCardTest : WindowFixture {};

TEST_F(EditItemCardTest, ANewItemGoesToTheBasicGroupWhileGroupsAreHidden)
{
    // The existing item lies in cables, so a new item that wrongly took over its group would fail
    // the Skupina check below.
    item(QStringLiteral("Jistič 16A"), cables);
    openLists(false);
    ui.dialogs.enqueue([](QDialog& d) {
        child<QLineEdit>(d, "edtPopis")->setText(QStringLiteral("Svorka WAGO"));
        child<QDoubleSpinBox>(d, "curPrCena")->setValue(100);
        return pressOk(d);
    });

    // The return value does not tell whether anything was saved: tests below also get 0 after
    // Storno and from a read-only card. An item that no longer exists gives -1.
    EXPECT_EQ(EditItemCard(CardMode::New), 0);

    // After saving, the list has to stand on the new item; its ID is taken from there to read the
    // stored record.
    const qint64 id = db().adqZasoby.integer(QStringLiteral("ID"));
    EXPECT_EQ(field(id, QStringLiteral("Popis")).toString(), QStringLiteral("Svorka WAGO"));
    EXPECT_EQ(field(id, QStringLiteral("Skupina")).toLongLong(), basicGroup);
    EXPECT_EQ(field(id, QStringLiteral("Sklad")).toLongLong(), sheetId);
    // Not entered on the card but computed from the net price and the 21 % rate: 100 x 1.21 = 121.
    EXPECT_DOUBLE_EQ(field(id, QStringLiteral("PrCenaSDPH")).toDouble(), 121.0);
    EXPECT_EQ(field(id, QStringLiteral("Chyba")).toInt(), 0);
    EXPECT_TRUE(ui.workingTexts.contains(QStringLiteral("Načítám položku\rprosím čekejte...")));
    EXPECT_TRUE(ui.workingTexts.contains(QStringLiteral("Ukládání položky\rprosím čekejte...")));
    // Both notices appeared on the way, and neither may be left on the screen afterwards.
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EditItemCardTest, ANewOrCopiedItemGoesToTheCurrentGroupWhileGroupsAreShown)
{
    const qint64 original = item(QStringLiteral("Kabel CYKY 3x2,5"), cables, 40);
    openLists(true);
    Dataset& groups = db().adqSkupiny;
    // The order matters: the group is made current first, then its items are loaded, and only then
    // can the original be located among them.
    ASSERT_TRUE(groups.locate(QStringLiteral("ID"), cables));
    priceListNavigation().LoadGroupItems();
    ASSERT_TRUE(locateItem(original));

    ui.dialogs.enqueue([](QDialog& d) {
        // The copy opens filled in from the original. The changed description tells the two
        // records apart later.
        EXPECT_EQ(child<QLineEdit>(d, "edtPopis")->text(), QStringLiteral("Kabel CYKY 3x2,5"));
        child<QLineEdit>(d, "edtPopis")->setText(QStringLiteral("Kabel CYKY 3x1,5"));
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Copy), 0);

    const qint64 copy = db().adqZasoby.integer(QStringLiteral("ID"));
    EXPECT_NE(copy, original);
    EXPECT_EQ(field(copy, QStringLiteral("Skupina")).toLongLong(), cables);
    // The price was not touched on the card, so the 40 must come from the original.
    EXPECT_DOUBLE_EQ(field(copy, QStringLiteral("PrCenaBDPH")).toDouble(), 40.0);
    EXPECT_EQ(field(original, QStringLiteral("Popis")).toString(),
              QStringLiteral("Kabel CYKY 3x2,5"));
    EXPECT_EQ(db().adqZasoby.rowCount(), 2);
}

TEST_F(EditItemCardTest, TheCardHoldsTheItemsLockUntilItCloses)
{
    const qint64 id = item(QStringLiteral("Jistič 16A"));
    openLists();
    ASSERT_TRUE(locateItem(id));
    // The lock belongs to a single item: its path is made from the part name for Zasoby and the
    // item's ID.
    const QString lock = recordLockPath(QString::fromLatin1(LockPart::Zasoby), id);
    bool heldWhileOpen = false;
    ui.dialogs.enqueue([&](QDialog& d) {
        // Has to be asked inside the handler, the one moment when the card is open; the answer is
        // kept in a local for the check after the return.
        heldWhileOpen = isLockHeldHere(lock);
        child<QLineEdit>(d, "edtKatalog")->setText(QStringLiteral("JB16"));
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(isLockHeldHere(lock));
    EXPECT_EQ(field(id, QStringLiteral("Katalog")).toString(), QStringLiteral("JB16"));
    // The line above looks at the stored record, this one at the row in the list, which must show
    // the new value too.
    EXPECT_EQ(db().adqZasoby.text(QStringLiteral("Katalog")), QStringLiteral("JB16"));

    // Storno releases it too and writes nothing.
    ui.dialogs.enqueue([&](QDialog& d) {
        child<QLineEdit>(d, "edtKatalog")->setText(QStringLiteral("X"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_FALSE(isLockHeldHere(lock));
    EXPECT_EQ(field(id, QStringLiteral("Katalog")).toString(), QStringLiteral("JB16"));
}

// Esc on the card asks once something was changed; an unchanged card closes.
TEST_F(EditItemCardTest, EscAsksBeforeChangesAreDropped)
{
    // Switched on explicitly, because the question before leaving is what this test is about.
    firmProfile().askOnLeave = true;
    const qint64 id = item(QStringLiteral("Jistič 16A"), -1, 100);
    openLists();
    ASSERT_TRUE(locateItem(id));
    bool closedUnchanged = false, keptOpen = false;
    ui.dialogs.enqueue([&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        // Esc goes to the focused widget, as it would from the keyboard, or to the card itself
        // when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d,
                        Qt::Key_Escape);
        closedUnchanged = !d.isVisible() && ui.messages.isEmpty();
        // The first Esc has closed the card. It is shown again so that the same call of
        // EditItemCard can also try Esc after a change.
        d.show();
        auto* purchase = child<AmountBox>(d, "curNakCena");
        purchase->setFocus();
        // With the old amount selected, the typed 55 replaces it instead of being added to it. Tab
        // then leaves the field, which ends the entry before Esc is pressed.
        purchase->selectAll();
        QTest::keyClicks(purchase, "55");
        QTest::keyClick(purchase, Qt::Key_Tab);
        // Queued before the key, because the question is asked and answered within keyClick(). No
        // keeps the card open; the Yes queued later lets the next Esc drop the change.
        ui.confirmAnswers << false;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d,
                        Qt::Key_Escape);
        keptOpen = d.isVisible() && ui.saw("Opustit kartu bez uložení změn ?");
        ui.confirmAnswers << true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d,
                        Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_TRUE(closedUnchanged);
    EXPECT_TRUE(keptOpen);
    // One question for each Esc after the change; the Esc on the unchanged card asked nothing.
    EXPECT_EQ(ui.texts(Kind::Confirmation).size(), 2);
    EXPECT_NE(field(id, QStringLiteral("NakCena")).toDouble(), 55.0);
}

TEST_F(EditItemCardTest, AnItemEditedElsewhereOpensReadOnly)
{
    const qint64 id = item(QStringLiteral("Jistič 16A"));
    openLists();
    ASSERT_TRUE(locateItem(id));
    // Takes the item's lock before the card can, so the card finds the record in use.
    holdItemLock(id);
    // Starts as true, so the check below also fails if the handler never ran.
    bool okEnabled = true;
    ui.dialogs.enqueue([&](QDialog& d) {
        okEnabled = cardOf(d).okButton()->isEnabled();
        child<QLineEdit>(d, "edtPopis")->setText(QStringLiteral("Změna"));
        cardOf(d).accept(); // even a forced OK saves nothing
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(ui.texts(Kind::Information), QStringList{QString::fromUtf8(kRecordInUse)});
    EXPECT_EQ(field(id, QStringLiteral("Popis")).toString(), QStringLiteral("Jistič 16A"));
}

TEST_F(EditItemCardTest, AnItemDeletedElsewhereDoesNotOpen)
{
    const qint64 a = item(QStringLiteral("Jistič 16A"));
    item(QStringLiteral("Kabel CYKY"));
    openLists();
    ASSERT_TRUE(locateItem(a));
    // Deleted after the lists were loaded, so the list still offers an item that the database no
    // longer has.
    deleteElsewhere(a);
    // A card, if one opened, would use up this handler; finding it still queued below shows that
    // none did.
    ui.dialogs.enqueue([](QDialog&) { return int(QDialog::Accepted); });

    EXPECT_EQ(EditItemCard(CardMode::Edit), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});
    EXPECT_EQ(ui.dialogs.size(), 1); // no card
    // The list has dropped the vanished item as well: one of its two rows is left.
    EXPECT_EQ(db().adqZasoby.rowCount(), 1);
    // The refused opening must clean up after itself, so neither the working notice nor the lock
    // may remain.
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_FALSE(isLockHeldHere(recordLockPath(QString::fromLatin1(LockPart::Zasoby), a)));
}

TEST_F(EditItemCardTest, AnItemNotRecalculatedOpensRecomputedAndIsSavedClean)
{
    // Stored with a stale price with VAT: the card recomputes it from the net price.
    const qint64 id = item(QStringLiteral("Jistič 16A"), -1, 100, true);
    // Written past the card, so the stored gross price of 5 contradicts the net price of 100 until
    // the card recomputes it: 100 x 1.21 = 121.
    db().agenda.execute(QStringLiteral("UPDATE Zasoby SET PrCenaSDPH = 5 WHERE ID = ") +
                        QString::number(id));
    openLists();
    ASSERT_TRUE(locateItem(id));
    // Refused while the item is marked as not recalculated. The same call succeeds at the end,
    // once saving has set Chyba to 0.
    EXPECT_FALSE(CanTransferCurrentItem());

    double shownGross = 0;
    ui.dialogs.enqueue([&](QDialog& d) {
        // Read before OK, which shows that the recomputation happens on opening and not just on
        // saving.
        shownGross = child<QDoubleSpinBox>(d, "curPrCena2")->value();
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_DOUBLE_EQ(shownGross, 121.0);
    EXPECT_DOUBLE_EQ(field(id, QStringLiteral("PrCenaSDPH")).toDouble(), 121.0);
    EXPECT_EQ(field(id, QStringLiteral("Chyba")).toInt(), 0);
    ui.clear();
    EXPECT_TRUE(CanTransferCurrentItem());
}

TEST_F(EditItemCardTest, ARateNotInTheSettingsIsKeptWithAWarning)
{
    // The last argument is the VAT rate; 15 is not among the rates 0, 21 and 12 that the settings
    // offer.
    const qint64 id = item(QStringLiteral("Jistič 16A"), -1, 100, false, 15);
    openLists();
    ASSERT_TRUE(locateItem(id));
    QStringList rates;
    QString selected;
    ui.dialogs.enqueue([&](QDialog& d) {
        auto* box = child<QComboBox>(d, "cbxSazbaDPH");
        for (int i = 0; i < box->count(); ++i)
            rates << box->itemText(i);
        selected = box->currentText();
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{QStringLiteral("Upozornění: sazba DPH na kartě neodpovídá aktuálně "
                                         "nastavené sazbě v programu!")});
    // The rates from the settings come first and in this order; the item's own 15 is added behind
    // them.
    EXPECT_EQ(rates.mid(0, 3), (QStringList{"0", "21", "12"}));
    EXPECT_TRUE(rates.contains(QStringLiteral("15")));
    EXPECT_EQ(selected, QStringLiteral("15"));
    // Saving with OK must not replace the unknown rate by one from the settings.
    EXPECT_DOUBLE_EQ(field(id, QStringLiteral("SazbaDPH")).toDouble(), 15.0);
}

TEST_F(EditItemCardTest, AnEmptyDescriptionKeepsTheCardOpen)
{
    openLists();
    int firstTry = -1;
    ui.dialogs.enqueue([&](QDialog& d) {
        // Spaces instead of an empty text: a description of blanks has to count as empty.
        child<QLineEdit>(d, "edtPopis")->setText(QStringLiteral("   "));
        firstTry = pressOk(d);
        // After the message the cursor waits in the field that has to be filled in.
        EXPECT_EQ(d.focusWidget(), cardOf(d).descriptionEdit());
        child<QLineEdit>(d, "edtPopis")->setText(QStringLiteral("Vypínač"));
        // The same card is confirmed again, so the refused attempt must leave it usable.
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::New), 0);
    EXPECT_NE(firstTry, int(QDialog::Accepted));
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{QStringLiteral("Musíte vyplnit popis položky.")});
    // A single record: the refused attempt stored nothing.
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(EditItemCardTest, TheItemFilterRestsWhileTheCardIsOpen)
{
    const qint64 cable = item(QStringLiteral("Kabel CYKY"));
    item(QStringLiteral("Jistič 16A"));
    openLists();
    Dataset& items = db().adqZasoby;
    // Leaves only the cable, one row of two, so the lifted filter can be recognised by the row
    // count.
    ASSERT_TRUE(items.setFilter(QStringLiteral("Popis LIKE '*Kabel*'")));
    ASSERT_EQ(items.rowCount(), 1);
    ASSERT_TRUE(locateItem(cable));
    int rowsDuringCard = 0;
    ui.dialogs.enqueue([&](QDialog& d) {
        // Both items are visible here, because the filter is off for as long as the card is open.
        rowsDuringCard = db().adqZasoby.rowCount();
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_EQ(rowsDuringCard, 2);
    // The filter returns with the same text. Setting a filter can move the current row, so the ID
    // is checked as well.
    EXPECT_EQ(items.filter(), QStringLiteral("Popis LIKE '*Kabel*'"));
    EXPECT_EQ(items.rowCount(), 1);
    EXPECT_EQ(items.integer(QStringLiteral("ID")), cable);
}

TEST_F(EditItemCardTest, PricePageReactsAndHidesPurchasePricesOnCtrlQ)
{
    const qint64 id = item(QStringLiteral("Jistič 16A"), -1, 100);
    openLists();
    ASSERT_TRUE(locateItem(id));
    ui.dialogs.enqueue([&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        // Margin 25 % on a purchase price of 80 with recalculation: 100 without VAT.
        child<QCheckBox>(d, "chckPrepocitat")->setChecked(true);
        child<QDoubleSpinBox>(d, "curNakCena")->setValue(80);
        child<QDoubleSpinBox>(d, "curMarze")->setValue(25);
        // 80 x 1.25 = 100 without VAT, and 100 x 1.21 = 121 with it.
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "curPrCena")->value(), 100.0);
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "curPrCena2")->value(), 121.0);
        // The actual margin follows from the two prices, (100 - 80) / 80 = 25 %, and so agrees
        // with the one entered.
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "curSkutMarze")->value(), 25.0);
        // Profit of 5 pieces: 5 x (100 - 80).
        child<QDoubleSpinBox>(d, "curPocet")->setValue(5);
        EXPECT_EQ(child<QLabel>(d, "lblZisk")->text(), QStringLiteral("100,00"));
        EXPECT_TRUE(child<QLabel>(d, "lblZadneHladiny")->isVisible());
        // The entered price with VAT: the second price type shows the opposite.
        child<QComboBox>(d, "cbxTypCeny")->setCurrentIndex(1);
        EXPECT_EQ(child<QComboBox>(d, "cbxTypCeny2")->currentText(), QStringLiteral("bez daně"));

        // One answer for each Ctrl+Q: the first hides the purchase prices, the second shows them
        // again.
        ui.confirmAnswers << true << true;
        QTest::keyClick(cardOf(d).descriptionEdit(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(app().purchasePricesShown);
        // The purchase price disappears together with the recalculation box and the profit group,
        // while the selling price stays visible.
        EXPECT_FALSE(child<QDoubleSpinBox>(d, "curNakCena")->isVisible());
        EXPECT_FALSE(child<QCheckBox>(d, "chckPrepocitat")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(d, "gbZisk")->isVisible());
        EXPECT_TRUE(child<QDoubleSpinBox>(d, "curPrCena")->isVisible());
        QTest::keyClick(cardOf(d).descriptionEdit(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(child<QDoubleSpinBox>(d, "curNakCena")->isVisible());

        // F2 shows the picture page and back.
        QTest::keyClick(cardOf(d).descriptionEdit(), Qt::Key_F2);
        EXPECT_TRUE(cardOf(d).picturePageShown());
        // The caption names what the next F2 will do, so it changes with the page.
        EXPECT_EQ(child<QPushButton>(d, "btnObrazek")->text(), QStringLiteral("Zpět (F2)"));
        QTest::keyClick(cardOf(d).descriptionEdit(), Qt::Key_F2);
        EXPECT_EQ(child<QPushButton>(d, "btnObrazek")->text(), QStringLiteral("Obrázek (F2)"));
        // A button can be clicked by code while its window is hidden; it only has to be enabled.
        d.hide();
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    EXPECT_DOUBLE_EQ(field(id, QStringLiteral("NakCena")).toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(field(id, QStringLiteral("Marze")).toDouble(), 25.0);
    // The price type chosen above is stored with the item: index 1, with VAT, gives SDPH = 1.
    EXPECT_EQ(field(id, QStringLiteral("SDPH")).toInt(), 1);
    EXPECT_EQ(field(id, QStringLiteral("Nakladova")).toInt(), 0);
}

TEST_F(EditItemCardTest, PricesTypedWithADecimalPointAreStoredAsTyped)
{
    const qint64 id = item(QStringLiteral("Jistič 16A"), -1, 100);
    openLists();
    ASSERT_TRUE(locateItem(id));
    ui.dialogs.enqueue([&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        // Positions and sizes are settled only once the card has been shown, so both layout checks
        // come after show().
        expectFitsLaptop(d, "item-card");
        expectTabFollowsLayout(d, "item-card");
        // Every amount field of the card is the shared one.
        for (QDoubleSpinBox* box : d.findChildren<QDoubleSpinBox*>())
            EXPECT_NE(qobject_cast<AmountBox*>(box), nullptr) << box->objectName().toStdString();
        auto* purchase = child<AmountBox>(d, "curNakCena");
        purchase->setFocus();
        purchase->selectAll();
        // The field displays a decimal comma, yet a typed point has to work as well: "12.5" means
        // 12.5, and after Tab it reads "12,5000".
        QTest::keyClicks(purchase, "12.5");
        QTest::keyClick(purchase, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(purchase->value(), 12.5);
        EXPECT_EQ(purchase->text(), QStringLiteral("12,5000"));
        auto* margin = child<AmountBox>(d, "curMarze");
        margin->setFocus();
        margin->selectAll();
        // A minus alone is not a number. The message comes when Tab tries to leave the field.
        QTest::keyClicks(margin, "-");
        QTest::keyClick(margin, Qt::Key_Tab);
        EXPECT_TRUE(ui.saw("„-“ není platné číslo."));
        d.hide();
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    // The rejected minus in the margin did not prevent saving, and the purchase price was stored
    // with its decimals.
    EXPECT_DOUBLE_EQ(field(id, QStringLiteral("NakCena")).toDouble(), 12.5);
}

TEST_F(EditItemCardTest, APriceGroupBringsItsLevelsToThePanelAndCancellingRemovesThem)
{
    // The ID is kept because the two levels below refer to the group through IDCenSkup.
    const qint64 group = insert(QStringLiteral(
        "INSERT INTO CenSkup (Zkratka, Popis, Marze, Rabat, SDPH, Prepocitat, Zaok, Vlastni, "
        "TypHodnoty) VALUES ('MO', 'Maloobchod', 0, 0, False, False, 0, True, 0)"));
    // A discount of 10 % and a fixed level.
    insert(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, "
                          "VychCena, Prevzato, Zaok, Prepocitat, SDPH) VALUES (%1, 'SLEVA10', "
                          "10, 0, 0, False, 0, True, False)")
               .arg(group));
    // Differs from the first level in Hodnota 0 and Prepocitat False; the panel shows it as
    // "fixní" and in blue.
    insert(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, "
                          "VychCena, Prevzato, Zaok, Prepocitat, SDPH) VALUES (%1, 'FIX', 0, 0, 0, "
                          "False, 0, False, False)")
               .arg(group));
    // The net price of 100, with the purchase price of 80 from the fixture, is the base of the
    // amounts below.
    const qint64 id = item(QStringLiteral("Jistič 16A"), -1, 100);
    openLists();
    ASSERT_TRUE(locateItem(id));

    ui.dialogs.enqueue([&](QDialog& d) {
        d.show();
        auto* levels = cardOf(d).levelGrid();
        // The grid and the label lblZadneHladiny take turns: without a price group the label is
        // shown, with levels the grid.
        EXPECT_FALSE(levels->isVisible());
        EXPECT_TRUE(child<QLabel>(d, "lblZadneHladiny")->isVisible());

        // "Výběr cenové skupiny": the group list answers with MO.
        ui.dialogs.enqueue([&](QDialog& list) {
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Cenové skupiny"));
            // Locating the row stands for selecting it in the list. If MO were not found, Rejected
            // would leave the card without a group and the checks below would fail.
            return db().adqCenSkup.locate(QStringLiteral("ID"), group) ? int(QDialog::Accepted)
                                                                       : int(QDialog::Rejected);
        });
        child<QToolButton>(d, "btnVyberCenSkup")->click();
        EXPECT_EQ(child<QLineEdit>(d, "edtCenSkupina")->text(), QStringLiteral("MO"));
        EXPECT_TRUE(levels->isVisible());
        EXPECT_FALSE(child<QLabel>(d, "lblZadneHladiny")->isVisible());
        EXPECT_EQ(levels->rowCount(), 2);
        EXPECT_EQ(levels->item(0, 0)->text(), QStringLiteral("SLEVA10"));
        // 10 % off the net price of 100 leaves 90, shown with four decimals.
        EXPECT_EQ(levels->item(0, 3)->text(), QStringLiteral("90,0000"));
        EXPECT_EQ(levels->item(1, 1)->text(), QStringLiteral("fixní"));
        EXPECT_EQ(levels->item(1, 0)->foreground().color(), QColor(Qt::blue));
        // The profit of the current level: 1 x (90 - 80).
        EXPECT_EQ(child<QLabel>(d, "lblZiskHladinaPopis")->text(),
                  QStringLiteral("Zisk z hladiny SLEVA10"));
        EXPECT_EQ(child<QLabel>(d, "lblZiskHladina")->text(), QStringLiteral("10,00"));

        // A double-click on a level opens the fixed-level price dialog.
        QString levelDialog;
        ui.dialogs.enqueue([&](QDialog& price) {
            levelDialog = price.windowTitle();
            return int(QDialog::Rejected);
        });
        // Called directly with row 1, the level FIX, instead of aiming a mouse at the cell.
        // levelDialog stays empty if no dialog opens.
        cardOf(d).editLevelPrice(1);
        EXPECT_EQ(levelDialog, QStringLiteral("Cenová hladina"));

        // "Zrušení cenové skupiny".
        child<QToolButton>(d, "btnZrusitCenSkup")->click();
        EXPECT_TRUE(child<QLineEdit>(d, "edtCenSkupina")->text().isEmpty());
        EXPECT_FALSE(levels->isVisible());
        // With the queue empty the group list counts as cancelled, and cancelling must not bring
        // the removed group back.
        child<QToolButton>(d, "btnVyberCenSkup")->click(); // no answer: Storno
        EXPECT_TRUE(child<QLineEdit>(d, "edtCenSkupina")->text().isEmpty());
        d.hide();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    // The card, the group list and the price dialog have each taken their handler.
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

TEST_F(EditItemCardTest, APictureIsCopiedUnderAShortenedNameAndAMissingFileIsReported)
{
    // Points the picture folder into the test's temporary directory, where the copied file is
    // looked for at the end.
    firmSettings().pictureFolder = tmp.file("DATA/DOKUMENTY/FIRMA1/OBRAZKY/");
    const qint64 id = item(QStringLiteral("Jistič 16A"));
    // Set by SQL, because no such file exists that could be chosen on the card.
    db().agenda.execute(QStringLiteral("UPDATE Zasoby SET Obrazek = 'ztraceny.jpg' WHERE ID = ") +
                        QString::number(id));
    const QString source = tmp.file("Jistic_jednopolovy_16A_char_B_6kA.jpg"); // 37 characters
    {
        // A real JPEG is needed, since the card has to load it: the pixmap is checked below.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(source, "JPG"));
    }
    openLists();
    ASSERT_TRUE(locateItem(id));

    ui.dialogs.enqueue([&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QTest::keyClick(cardOf(d).descriptionEdit(), Qt::Key_F2);
        EXPECT_TRUE(cardOf(d).picturePageShown());
        // The stored name points at nothing.
        EXPECT_TRUE(child<QLabel>(d, "lblObrazekNenalezen")->isVisible());
        EXPECT_EQ(child<QLabel>(d, "lblObrazekNenalezen")->text(),
                  QStringLiteral("Soubor s obrázkem nebyl na disku nalezen!"));
        // A name without a file can still be removed from the item, but there is no picture to
        // display.
        EXPECT_TRUE(child<QPushButton>(d, "btnZrusitObrazek")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(d, "btnZobrazitObrazek")->isEnabled());

        // Queued before the click, because the file is asked for while the button is being
        // handled.
        ui.fileAnswers.enqueue(source);
        child<QPushButton>(d, "btnVyberObrazek")->click();
        // Cut from 37 to 30 characters at the end of the base name: 26 characters remain, followed
        // by the full ".jpg".
        EXPECT_EQ(child<QLineEdit>(d, "edtObrazek")->text(),
                  QStringLiteral("Jistic_jednopolovy_16A_cha.jpg"));
        EXPECT_FALSE(child<QLabel>(d, "lblObrazekNenalezen")->isVisible());
        EXPECT_TRUE(child<QPushButton>(d, "btnZobrazitObrazek")->isEnabled());
        EXPECT_FALSE(child<QLabel>(d, "imgObrazek")->pixmap().isNull());
        d.hide();
        return pressOk(d);
    });
    EXPECT_EQ(EditItemCard(CardMode::Edit), 0);
    // The lost file is reported by the label alone, so the single warning is the one about the
    // shortened name.
    EXPECT_EQ(ui.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(
        ui.texts(Kind::Warning)
            .first()
            .endsWith(QStringLiteral("s oříznutým názvem \"Jistic_jednopolovy_16A_cha.jpg\".")));
    EXPECT_EQ(field(id, QStringLiteral("Obrazek")).toString(),
              QStringLiteral("Jistic_jednopolovy_16A_cha.jpg"));
    // The copy has to carry the same name as the one stored in Obrazek, or the card would not find
    // it when opened again.
    EXPECT_TRUE(QFileInfo::exists(tmp.file("DATA/DOKUMENTY/FIRMA1/OBRAZKY/"
                                           "Jistic_jednopolovy_16A_cha.jpg")));
}
