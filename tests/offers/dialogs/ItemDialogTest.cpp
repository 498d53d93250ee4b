// The item dialog "Položka nabídky" driven as the user drives it.
#include "offers/ui/OfferItemDialogs.h"
#include "offers/ui/TfrmPolozkaNab.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "store/ui/AmountBox.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the item dialog through EditOfferItemDialog, with a function playing the user. The item
// goes in by reference and is checked after the call, and the context carries what the dialog
// needs from the offer: its two VAT rates and its price level. Items from the price list also need
// priceListItem(), which puts the global price list on the right row.
class ItemDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        firmSettings() = FirmSettings::defaults();
        // The settings have the same rates as the offer context below. The rate box therefore
        // lists 0, 21 and 12 once, without doubles.
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
        app().purchasePricesShown = true;
        context.offerBasicRate = 21;
        context.offerReducedRate = 12;
    }
    void TearDown() override
    {
        // The price list runs its query on db().agenda and is closed before it.
        db().adqZasoby.close();
        db().agenda.close();
    }

    // A price-list item at 100 without VAT (121 with) in the price group SK,
    // whose level VO takes 10 % off the basic sale price.
    qint64 priceListItem()
    {
        Connection& firm = db().agenda;
        firm.execute("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES ('SK', 'Skupina', 1)");
        // Kept for the level row, which refers to its group by id and so has to be inserted
        // second.
        const qint64 group = firm.lastInsertId();
        firm.execute("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, Hodnota, "
                     "VychCena, Zaok, SDPH, Prevzato) VALUES (:G, 'VO', 1, 0, 10, 0, 0, 0, 0)",
                     {{"G", group}});
        firm.execute("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, NakCena, PrCenaBDPH, "
                     "PrCenaSDPH, SDPH, SazbaDPH, TextMJ, Zaok, CenSkupina, Identif) VALUES (1, 2, "
                     "'Jistič 16A', 'J16', 80, 100, 121, 0, 21, 'ks', 0, 'SK', '_EL_')");
        const qint64 id = firm.lastInsertId();
        db().adqZasoby.setQuery(&firm, QStringLiteral("SELECT * FROM Zasoby"));
        db().adqZasoby.open();
        // Leaves the price list standing on the item. A new item with the origin PriceList starts
        // out empty, so this row is where the dialog takes its data from.
        db().adqZasoby.locate(QStringLiteral("ID"), id);
        return id;
    }

    // Runs the dialog through EditOfferItemDialog with `body` as the user.
    bool run(OfferItem& item, CardMode mode, ItemOrigin origin,
             const std::function<void(TfrmPolozkaNab&)>& body)
    {
        // The body runs while EditOfferItemDialog waits for its dialog. Showing and activating the
        // window and handling the pending events come first, because the tests check the focus and
        // send keys.
        ui.dialogs << [body](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            body(dynamic_cast<TfrmPolozkaNab&>(d));
            return d.result();
        };
        return EditOfferItemDialog(item, mode, origin, context);
    }

    TempFolder tmp;
    ScriptedUi ui;
    OfferItemContext context;
};

AmountBox* amount(QDialog& d, const char* name)
{
    return child<AmountBox>(d, name);
}

// Types over the old amount and leaves the focus in the box, without Tab or Enter. Tests that
// check other fields straight afterwards thus prove that the prices are recomputed during the
// typing.
void typeInto(AmountBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

QStringList entries(QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The steps build on one another in one open dialog, so an amount typed early enters the later
// results; changing one number means recomputing those below it.
TEST_F(ItemDialog, TypedMarginDiscountAndQuantityRecomputeThePrices)
{
    OfferItem item;
    // Any number but the default would do: it shows that the dialog hands the item's position back
    // unchanged.
    item.poradi = 4;
    const bool ok = run(item, CardMode::New, ItemOrigin::Free, [](TfrmPolozkaNab& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Položka nabídky"));
        EXPECT_EQ(entries(child<QComboBox>(d, "cbxSazbaDPH")), (QStringList{"0", "21", "12"}));
        EXPECT_EQ(child<QComboBox>(d, "cbxSazbaDPH")->currentIndex(), 1);
        EXPECT_FALSE(child<QComboBox>(d, "cbxCenHlad")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(d, "edtPopis")->hasFocus());
        child<QLineEdit>(d, "edtPopis")->insert(QStringLiteral("Montáž"));

        // Purchase 80, margin 25 %, rounding to units: sale price 100, rabat 20.
        child<QComboBox>(d, "cbxZaokrouhleni")->setCurrentIndex(1);
        typeInto(amount(d, "curNakCena"), "80");
        // 80 raised by 25 % is 100. The rabat describes the same 20 of difference as a share of
        // the sale price, 20 / 100 = 20 %.
        typeInto(amount(d, "curMarze"), "25");
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 100.0);
        EXPECT_DOUBLE_EQ(amount(d, "curRabat")->value(), 20.0);
        // And back from the rabat: 80 x 100 / (100 - 50) = 160, margin 100 %.
        typeInto(amount(d, "curRabat"), "50");
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 160.0);
        EXPECT_DOUBLE_EQ(amount(d, "curMarze")->value(), 100.0);

        // 121 with VAT, discount 10 %, three pieces: after discount 109, net 90.
        child<QComboBox>(d, "cbxTypCeny")->setCurrentIndex(1);
        typeInto(amount(d, "curProdCena"), "121");
        typeInto(amount(d, "curSleva"), "10");
        typeInto(amount(d, "curPocetMj"), "3");
        // 121 less 10 % is 108.90, and the rounding to units chosen above makes it 109.
        EXPECT_DOUBLE_EQ(amount(d, "curProdCenaPoSleve")->value(), 109.0);
        EXPECT_EQ(child<QLabel>(d, "lblPCBDPHMJ")->text(), QStringLiteral("90,0000"));
        EXPECT_EQ(child<QLabel>(d, "lblPCSDPHMJ")->text(), QStringLiteral("109,0000"));
        EXPECT_EQ(child<QLabel>(d, "lblPCBDPHPOL")->text(), QStringLiteral("270,00"));
        EXPECT_EQ(child<QLabel>(d, "lblPCSDPHPOL")->text(), QStringLiteral("327,00"));
        // Margin and rabat describe the price before discount: net 100 over 80.
        EXPECT_DOUBLE_EQ(amount(d, "curMarze")->value(), 25.0);
        // The profit does take the discount into account: (90 - 80) x 3 pieces = 30. A positive
        // profit is shown in green.
        EXPECT_DOUBLE_EQ(amount(d, "curZiskZaPol")->value(), 30.0);
        EXPECT_TRUE(amount(d, "curZiskZaPol")->styleSheet().contains("#008000"));
        EXPECT_TRUE(amount(d, "curSleva")->styleSheet().contains("#0000ff"));

        // Up adds one piece.
        amount(d, "curPocetMj")->setFocus();
        QTest::keyClick(amount(d, "curPocetMj"), Qt::Key_Up);
        // Four pieces at 109 make 436, so the key has changed the quantity and recomputed the
        // totals in one step.
        EXPECT_EQ(child<QLabel>(d, "lblPCSDPHPOL")->text(), QStringLiteral("436,00"));
        QTest::keyClick(amount(d, "curPocetMj"), Qt::Key_Return);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(item.popis, QStringLiteral("Montáž"));
    EXPECT_EQ(item.poradi, 4);
    EXPECT_TRUE(item.sdph);
    EXPECT_DOUBLE_EQ(item.prodCena, 121);
    EXPECT_DOUBLE_EQ(item.sleva, 10);
    EXPECT_DOUBLE_EQ(item.pocetMJ, 4);
    EXPECT_DOUBLE_EQ(item.pcsdphPol, 436);
    EXPECT_DOUBLE_EQ(item.pcbdphPol, 360);
    // The VAT of the item is the difference of the two rounded totals, 436 - 360 = 76.
    EXPECT_DOUBLE_EQ(item.vyseDPHPol, 76);
    EXPECT_DOUBLE_EQ(item.sazbaDPH, 21);
    EXPECT_EQ(item.zaok, 1);
    EXPECT_EQ(item.cenHladina, QString());
}

TEST_F(ItemDialog, PriceListItemTakesTheOfferLevelAndTheComboAppliesAnother)
{
    const qint64 id = priceListItem();
    // The level is found regardless of letter case, and the item then stores it as the group
    // spells it, VO.
    context.effectiveLevel = QStringLiteral("vo"); // the group writes it VO
    OfferItem item;
    item.poradi = 2;
    const bool ok = run(item, CardMode::New, ItemOrigin::PriceList, [](TfrmPolozkaNab& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Položka nabídky z ceníku"));
        auto* levels = child<QComboBox>(d, "cbxCenHlad");
        EXPECT_TRUE(levels->isEnabled());
        EXPECT_EQ(entries(levels), (QStringList{"<základní prodejní>", "VO"}));
        EXPECT_EQ(levels->currentIndex(), 1);
        // The level takes 10 % off the basic 100. Over the purchase price of 80 this leaves a
        // margin of 10 / 80 = 12.5 %.
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 90.0);
        EXPECT_DOUBLE_EQ(amount(d, "curMarze")->value(), 12.5);
        // The description comes filled from the price list, so the focus starts on the quantity
        // and not on the description as with a free item.
        EXPECT_TRUE(amount(d, "curPocetMj")->hasFocus());
        EXPECT_FALSE(d.missingLevelLabel()->isVisible());

        levels->setCurrentIndex(0);
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 100.0);
        EXPECT_DOUBLE_EQ(amount(d, "curMarze")->value(), 25.0);
        EXPECT_DOUBLE_EQ(amount(d, "curRabat")->value(), 20.0);
        // Back to the level before OK, so the stored price must be 90 again and not the basic 100
        // tried in between.
        levels->setCurrentIndex(1);
        child<QPushButton>(d, "btnOK")->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(item.popis, QStringLiteral("Jistič 16A"));
    EXPECT_EQ(item.cisloKarty, id);
    EXPECT_EQ(item.cisloSkladu, 1);
    EXPECT_EQ(item.cisloSkup, 2);
    EXPECT_EQ(item.mj, QStringLiteral("ks"));
    EXPECT_EQ(item.identif, QStringLiteral("_EL_"));
    EXPECT_EQ(item.cenHladina, QStringLiteral("VO"));
    EXPECT_DOUBLE_EQ(item.prodCena, 90);
    EXPECT_EQ(item.poradi, 2);
}

TEST_F(ItemDialog, ExistingItemKeepsALevelThePriceListNoLongerOffers)
{
    const qint64 id = priceListItem();
    // A price of 95.50 matches neither the basic 100 nor the 90 of the level VO, so a level
    // applied by mistake would show. Margin and rabat fit it: 15.50 / 80 = 19.38 % and 15.50 /
    // 95.50 = 16.23 %.
    OfferItem stored;
    stored.popis = QStringLiteral("Jistič 16A");
    stored.cisloKarty = id;
    stored.cenHladina = QStringLiteral("AKCE");
    stored.nakCena = 80;
    stored.prodCena = 95.5;
    stored.sazbaDPH = 7; // in neither the offer's nor the settings' rates
    stored.pocetMJ = 2;
    stored.marze = 19.38;
    stored.rabat = 16.23;
    stored.poradi = 3;
    OfferItem item = stored;
    const bool ok = run(item, CardMode::Edit, ItemOrigin::PriceList, [](TfrmPolozkaNab& d) {
        auto* levels = child<QComboBox>(d, "cbxCenHlad");
        // The unknown level is added after those of the group, so the box can show it and the item
        // does not lose it on OK. The unknown VAT rate is treated the same way.
        EXPECT_EQ(entries(levels), (QStringList{"<základní prodejní>", "VO", "AKCE"}));
        EXPECT_EQ(levels->currentText(), QStringLiteral("AKCE"));
        EXPECT_TRUE(d.missingLevelLabel()->isVisible());
        EXPECT_EQ(d.missingLevelLabel()->text(), QStringLiteral("[neexistuje]"));
        auto* rates = child<QComboBox>(d, "cbxSazbaDPH");
        EXPECT_EQ(entries(rates), (QStringList{"0", "21", "12", "7"}));
        EXPECT_EQ(rates->currentText(), QStringLiteral("7"));
        // No level price is applied on opening.
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 95.5);
        EXPECT_DOUBLE_EQ(amount(d, "curMarze")->value(), 19.38);
        // Choosing the basic price hides the mark.
        levels->setCurrentIndex(0);
        EXPECT_FALSE(d.missingLevelLabel()->isVisible());
        levels->setCurrentIndex(2);
        EXPECT_TRUE(d.missingLevelLabel()->isVisible());
        // The missing level has no price of its own to apply, so coming back to it must bring the
        // stored 95.50 and not keep the basic price chosen in between.
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 95.5);
        child<QPushButton>(d, "btnOK")->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(
        ui.workingTexts.contains(QStringLiteral("Načítám ceníkovou položku\rprosím čekejte...")));
    // The waiting message shown while the price list was read must be gone once the dialog has
    // ended.
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_EQ(item.cenHladina, QStringLiteral("AKCE"));
    EXPECT_DOUBLE_EQ(item.prodCena, 95.5);
    EXPECT_DOUBLE_EQ(item.sazbaDPH, 7);
    EXPECT_DOUBLE_EQ(item.nakCena, 80);

    // The price-list item deleted since: untouched, the stored values survive.
    db().agenda.execute("DELETE FROM Zasoby");
    // The first run wrote its result into item, so the second starts again from the stored copy.
    item = stored;
    ASSERT_TRUE(run(item, CardMode::Edit, ItemOrigin::PriceList, [](TfrmPolozkaNab& d) {
        EXPECT_EQ(child<QComboBox>(d, "cbxCenHlad")->currentText(), QStringLiteral("AKCE"));
        child<QPushButton>(d, "btnOK")->click();
    }));
    EXPECT_EQ(item.cenHladina, stored.cenHladina);
    EXPECT_DOUBLE_EQ(item.prodCena, stored.prodCena);
    EXPECT_DOUBLE_EQ(item.marze, stored.marze);
    EXPECT_DOUBLE_EQ(item.rabat, stored.rabat);
}

TEST_F(ItemDialog, DescriptionIsRequiredAndCostItemLocksTheItem)
{
    OfferItem item;
    // Taken inside the dialog and checked after it has closed, when these states can no longer be
    // read.
    bool stayedOpen = false, focusOnDescription = false;
    const bool ok = run(item, CardMode::New, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        auto* cost = child<QCheckBox>(d, "chckNakladPol");
        auto* lock = child<QCheckBox>(d, "chckIgnorovatHr");
        cost->click();
        // Ticking the cost item ticks the lock too and disables the position. The link works in
        // that one direction: clearing the lock below leaves the cost item ticked.
        EXPECT_TRUE(lock->isChecked());
        EXPECT_FALSE(child<QSpinBox>(d, "edtPoradi")->isEnabled());
        EXPECT_TRUE(child<QWidget>(d, "pnlNakladova")->isVisible());
        EXPECT_TRUE(child<QLabel>(d, "lblZaPolozku")->styleSheet().contains("#ff0000"));
        lock->click(); // the lock can be cleared by hand
        EXPECT_FALSE(lock->isChecked());
        EXPECT_TRUE(cost->isChecked());

        amount(d, "curPocetMj")->setFocus();
        // Enter with an empty description must not accept the item. It brings the message, keeps
        // the dialog open and moves the focus to the field to be filled.
        QTest::keyClick(amount(d, "curPocetMj"), Qt::Key_Return);
        stayedOpen = d.isVisible();
        focusOnDescription = child<QLineEdit>(d, "edtPopis")->hasFocus();
        QTest::keyClicks(child<QLineEdit>(d, "edtPopis"), "Doprava");
        QTest::keyClick(child<QLineEdit>(d, "edtPopis"), Qt::Key_Return);
    });
    EXPECT_EQ(ui.texts(), QStringList{"Musíte vyplnit popis položky."});
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusOnDescription);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(item.nakladova);
    // The lock cleared by hand stays cleared in the result, so OK does not derive it from the cost
    // item again.
    EXPECT_FALSE(item.ignorHr);
    EXPECT_EQ(item.popis, QStringLiteral("Doprava"));
}

// A quantity below the smallest one is replaced: the dialog shows the quantity
// that will be stored and says why before the item is taken, whether the field
// is left with Tab or the dialog is confirmed with Enter straight from it.
TEST_F(ItemDialog, ANegativeQuantityShowsTheQuantityUsedBeforeOK)
{
    for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        // The message list is compared as a whole below, so the texts of the first round have to
        // go.
        ui.clear();
        OfferItem item;
        item.popis = QStringLiteral("Kabel");
        item.prodCena = 100;
        bool stayedOpen = false;
        QString shown;
        const bool ok = run(item, CardMode::Edit, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
            auto* quantity = amount(d, "curPocetMj");
            typeInto(quantity, "-2");
            // Tab and Enter must end alike here: the quantity is corrected to 0.0001, the reason
            // is given and the focus stays in the field. Enter does not accept the item at this
            // first press.
            QTest::keyClick(quantity, leave);
            stayedOpen = d.isVisible();
            shown = quantity->text();
            EXPECT_TRUE(quantity->hasFocus());
            QTest::keyClick(quantity, Qt::Key_Return); // OK takes the shown quantity
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(shown, QStringLiteral("0,0001"));
        EXPECT_EQ(ui.texts(), QStringList{"Počet m.j. musí být větší než nula. Místo -2,0000 se "
                                          "použije 0,0001; opravte počet, nebo potvrďte OK."});
        ASSERT_TRUE(ok);
        EXPECT_DOUBLE_EQ(item.pocetMJ, 0.0001);
    }
}

// Esc on the item asks once something was changed; an untouched item closes.
TEST_F(ItemDialog, EscAsksBeforeChangesAreDropped)
{
    firmProfile().askOnLeave = true;
    OfferItem item;
    item.popis = QStringLiteral("Kabel");
    bool closedUntouched = false, keptOpen = false;
    const bool ok = run(item, CardMode::Edit, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        QTest::keyClick(child<QLineEdit>(d, "edtPopis"), Qt::Key_Escape);
        // Read at once, because the dialog is shown again in the next step and questions will
        // follow.
        closedUntouched = !d.isVisible() && ui.messages.isEmpty();
        // Esc has hidden the dialog, but the object lives on until this function returns, so the
        // same one is shown again for the case with a change.
        d.show();
        QApplication::setActiveWindow(&d);
        typeInto(amount(d, "curPocetMj"), "3");
        ui.confirmAnswers << false;
        QTest::keyClick(amount(d, "curPocetMj"), Qt::Key_Escape);
        keptOpen = d.isVisible() && ui.saw("Opustit kartu bez uložení změn ?");
        ui.confirmAnswers << true;
        QTest::keyClick(amount(d, "curPocetMj"), Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(closedUntouched);
    EXPECT_TRUE(keptOpen);
    // Two questions for three presses of Esc, so the first press, on the untouched item, asked
    // nothing.
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation).size(), 2);
}

TEST_F(ItemDialog, TheOptionalMarkIsShownAndReturned)
{
    // A stored optional item opens with the box checked; clearing it is returned.
    OfferItem item;
    item.popis = QStringLiteral("Záznamník");
    item.volitelna = true;
    // Starts with the opposite of the expected value, so the check fails if the function inside
    // the dialog was not run. freshChecked below does the same.
    bool shownChecked = false;
    ASSERT_TRUE(run(item, CardMode::Edit, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        auto* optional = child<QCheckBox>(d, "chckVolitelna");
        EXPECT_EQ(optional->text(), QStringLiteral("volitelná položka"));
        shownChecked = optional->isChecked();
        optional->click();
        QTest::keyClick(child<QLineEdit>(d, "edtPopis"), Qt::Key_Return);
    }));
    EXPECT_TRUE(shownChecked);
    EXPECT_FALSE(item.volitelna);

    // A new item starts as not optional; checking it is returned.
    OfferItem fresh;
    bool freshChecked = true;
    ASSERT_TRUE(run(fresh, CardMode::New, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        auto* optional = child<QCheckBox>(d, "chckVolitelna");
        freshChecked = optional->isChecked();
        optional->click();
        child<QLineEdit>(d, "edtPopis")->setText(QStringLiteral("Školení obsluhy"));
        QTest::keyClick(child<QLineEdit>(d, "edtPopis"), Qt::Key_Return);
    }));
    EXPECT_FALSE(freshChecked);
    EXPECT_TRUE(fresh.volitelna);
}

TEST_F(ItemDialog, FunctionKeysAndCtrlQ)
{
    OfferItem item;
    run(item, CardMode::New, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        auto* popis = child<QLineEdit>(d, "edtPopis");
        const QList<QPair<Qt::Key, const char*>> keys = {
            {Qt::Key_F5, "curMarze"},   {Qt::Key_F6, "curRabat"},     {Qt::Key_F7, "curSleva"},
            {Qt::Key_F9, "curNakCena"}, {Qt::Key_F11, "curProdCena"}, {Qt::Key_F12, "curPocetMj"}};
        for (const auto& [key, field] : keys) {
            // The key goes to whichever widget has the focus, which is the field the previous key
            // jumped to, so the jumps are tested from several fields and not just from the
            // description.
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_TRUE(amount(d, field)->hasFocus()) << field;
        }

        ui.confirmAnswers << true << true;
        QTest::keyClick(popis, Qt::Key_Q, Qt::ControlModifier);
        // Ctrl+Q changes a setting of the whole program and not just of this dialog, and it must
        // be back on at the end.
        EXPECT_FALSE(app().purchasePricesShown);
        // Margin, rabat and profit disappear along with the purchase price, because together with
        // the visible sale price they would give it away.
        for (const char* hidden : {"curNakCena", "curMarze", "curRabat", "curZiskZaMj",
                                   "curZiskZaPol", "btnNakCenaKalk"})
            EXPECT_FALSE(child<QWidget>(d, hidden)->isVisible()) << hidden;
        EXPECT_TRUE(amount(d, "curProdCena")->isVisible());
        QTest::keyClick(popis, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(amount(d, "curNakCena")->isVisible());
        QTest::keyClick(popis, Qt::Key_Escape);
    });
    EXPECT_TRUE(app().purchasePricesShown);
}

TEST_F(ItemDialog, ADecimalPointIsTheDecimalSeparatorAndNoNumberIsRefused)
{
    OfferItem item;
    item.popis = QStringLiteral("Kabel");
    const bool ok = run(item, CardMode::Edit, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        expectFitsLaptop(d, "offer-item-dialog");
        expectTabFollowsLayout(d, "offer-item-dialog");
        typeInto(amount(d, "curNakCena"), "12.5");
        EXPECT_DOUBLE_EQ(amount(d, "curNakCena")->value(), 12.5);
        typeInto(amount(d, "curProdCena"), "100");
        // "1.5" pieces, the point typed on the numeric keypad.
        auto* quantity = amount(d, "curPocetMj");
        typeInto(quantity, "1");
        // The point is sent as a keypad key by itself, between the two digits, because it has to
        // act as the decimal separator. 1.5 pieces at 100 then make 150.
        QTest::keyClick(quantity, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(quantity, "5");
        EXPECT_EQ(child<QLabel>(d, "lblPCBDPHPOL")->text(), QStringLiteral("150,00"));

        auto* discount = amount(d, "curSleva");
        typeInto(discount, "abc");
        // Leaving the field is what checks the text. After the message the discount is 0, and the
        // item can still be confirmed.
        QTest::keyClick(discount, Qt::Key_Tab);
        EXPECT_TRUE(ui.saw("„abc“ není platné číslo."));
        EXPECT_DOUBLE_EQ(discount->value(), 0.0);
        QTest::keyClick(quantity, Qt::Key_Return);
    });
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(item.nakCena, 12.5);
    EXPECT_DOUBLE_EQ(item.pocetMJ, 1.5);
    EXPECT_DOUBLE_EQ(item.pcbdphPol, 150);
    EXPECT_DOUBLE_EQ(item.sleva, 0);
}

TEST_F(ItemDialog, PercentCalculatorReplacesTheSalePriceAndRecomputes)
{
    OfferItem item;
    item.popis = QStringLiteral("Kabel");
    item.nakCena = 50;
    item.prodCena = 200;
    item.sleva = 5;
    const bool ok = run(item, CardMode::Edit, ItemOrigin::Free, [&](TfrmPolozkaNab& d) {
        // Queued from inside the open item dialog for the calculator that the button opens; the
        // script is taken over during the click below.
        ui.dialogs << [](QDialog& calc) {
            auto* percent = calc.findChild<AmountBox*>("curProcento");
            calc.show();
            typeInto(percent, "25");
            calc.findChild<QPushButton*>("btnOK")->click();
            return calc.result();
        };
        child<QPushButton>(d, "btnProdCenaKalk")->click();
        // The calculator takes 25 % off 200, and 150 replaces the price. The margin follows as
        // (150 - 50) / 50 = 200 %, and the untouched discount of 5 % gives 150 x 0.95 = 142.50.
        EXPECT_DOUBLE_EQ(amount(d, "curProdCena")->value(), 150.0);
        EXPECT_DOUBLE_EQ(amount(d, "curMarze")->value(), 200.0);
        EXPECT_DOUBLE_EQ(amount(d, "curSleva")->value(), 5.0); // the discount is not touched
        EXPECT_DOUBLE_EQ(amount(d, "curProdCenaPoSleve")->value(), 142.5);
        child<QPushButton>(d, "btnOK")->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(item.prodCena, 150);
    EXPECT_DOUBLE_EQ(item.prodCenaPo, 142.5);
}

} // namespace
