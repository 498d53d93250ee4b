// The % calculator, the bulk value dialog, the information window and the
// program-wide purchase-price switch.
#include "offers/ui/OfferItemDialogs.h"
#include "offers/ui/TfrmInformace.h"
#include "offers/ui/TfrmSlevaKarta.h"
#include "offers/ui/TfrmUpravaCeny.h"
#include "store/AppState.h"
#include "store/ui/AmountBox.h"
#include "store/ui/PurchasePriceAction.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Activates the window and runs pending events before returning, because focus checks such as
// hasFocus() and shortcut handling depend on an active window, which show() alone does not
// guarantee.
void showActive(QDialog& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
}

// Replaces the text of an amount field as the user types it.
void typeInto(AmountBox* box, const QString& text)
{
    // The old content is selected and deleted first, so typing "10" into a field holding 0 cannot
    // give a mix of both. Real key events are sent instead of setting a value, so the field's own
    // key handling and the recalculation of the other field are exercised too.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// ---- the % calculator

TEST(PriceCalculator, PercentAndNewPriceComputeEachOther)
{
    // One of typedPercent and typedPrice is filled in per row, and the other field must follow
    // from it. A negative percent is a surcharge: -5 on 200 gives 210, and a typed 230 gives (200
    // - 230) / 200 = -15. An unchanged price gives 0, and then neither label is bold.
    struct Case {
        double price;
        const char* typedPercent; // empty: the new price is typed
        const char* typedPrice;
        double newPrice;
        double percent;
        bool discountBold, surchargeBold;
    };
    const Case cases[] = {
        {200, "10", "", 180, 10, true, false},
        {200, "-5", "", 210, -5, false, true},
        {200, "12,5", "", 175, 12.5, true, false},
        // P x p / 100 = 8.9995: 80.9955 is rounded to two decimals as a price.
        {89.995, "10", "", 81.0, 10, true, false},
        {200, "", "150", 150, 25, true, false},
        {200, "", "230", 230, -15, false, true},
        {80, "", "80", 80, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typedPercent) + "|" + c.typedPrice);
        // A new script for each row, so no handler or message carries over from the row before.
        ScriptedUi ui;
        // No row expects -999, so the check below also fails if the handler never ran.
        double seenPercent = -999;
        bool discountBold = false, surchargeBold = false;
        // The handler has to be queued before the call that opens the dialog. It plays the user,
        // and its return value stands for the way the dialog was closed.
        ui.dialogs << [&](QDialog& d) {
            // A cast to a reference throws std::bad_cast when a different dialog opens, so the
            // handler cannot go on with the wrong window.
            auto& calc = dynamic_cast<TfrmUpravaCeny&>(d);
            showActive(d);
            if (*c.typedPercent)
                typeInto(calc.percentBox(), QString::fromUtf8(c.typedPercent));
            else
                typeInto(calc.newPriceBox(), QString::fromUtf8(c.typedPrice));
            // The state is copied into locals before Enter closes the dialog, since the checks run
            // only after the call has returned.
            seenPercent = calc.percentBox()->value();
            discountBold = calc.discountLabel()->font().bold();
            surchargeBold = calc.surchargeLabel()->font().bold();
            QTest::keyClick(calc.percentBox(), Qt::Key_Return); // Enter is OK
            return d.result();
        };
        double result = -1;
        // A failed ASSERT leaves the whole test, so the remaining rows are not tried. The EXPECT
        // lines below let the loop continue.
        ASSERT_TRUE(AdjustPriceByPercent(QStringLiteral("prodejní cena"), c.price, &result));
        EXPECT_DOUBLE_EQ(result, c.newPrice);
        EXPECT_DOUBLE_EQ(seenPercent, c.percent);
        EXPECT_EQ(discountBold, c.discountBold);
        EXPECT_EQ(surchargeBold, c.surchargeBold);
    }
}

TEST(PriceCalculator, ZeroPriceIsRefusedAndAnUntouchedPriceComesBackWhole)
{
    ScriptedUi ui;
    double result = -1;
    // No handler is queued here: a zero price is answered with a message, and the output must keep
    // its -1.
    EXPECT_FALSE(AdjustPriceByPercent(QStringLiteral("nákupní cena"), 0, &result));
    EXPECT_EQ(ui.texts(), QStringList{"Chcete-li upravit cenu pomocí % kalkulačky, cena nesmí "
                                      "být nulová."});
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_DOUBLE_EQ(result, -1);

    // The fields show two decimals, but OK without typing keeps the four-decimal price.
    QString original;
    ui.dialogs << [&](QDialog& d) {
        showActive(d);
        // The label is found by the start of its text, and the whole text is compared later. That
        // shows the price name given by the caller ends up in the label.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Původní")))
                original = l->text();
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    };
    // Shown with two decimals, 89.9952 reads 90.00, so a result taken back from the field would
    // fail this check.
    ASSERT_TRUE(AdjustPriceByPercent(QStringLiteral("nákupní cena"), 89.9952, &result));
    EXPECT_DOUBLE_EQ(result, 89.9952);
    EXPECT_EQ(original, QStringLiteral("Původní nákupní cena"));

    // Storno: nothing comes back; Up and Down step the percentage by one.
    double stepped = 0;
    ui.dialogs << [&](QDialog& d) {
        auto& calc = dynamic_cast<TfrmUpravaCeny&>(d);
        showActive(d);
        calc.percentBox()->setFocus();
        // Two steps up and one down from 0 leave 1 %, and 300 less 1 % is 297. The new price is
        // read before Escape to show that the steps did recalculate it.
        QTest::keyClick(calc.percentBox(), Qt::Key_Up);
        QTest::keyClick(calc.percentBox(), Qt::Key_Up);
        QTest::keyClick(calc.percentBox(), Qt::Key_Down);
        stepped = calc.newPriceBox()->value();
        QTest::keyClick(calc.percentBox(), Qt::Key_Escape);
        return d.result();
    };
    // The previous call left 89.9952 here, so the value is reset before checking that a cancelled
    // dialog writes nothing.
    result = -1;
    EXPECT_FALSE(AdjustPriceByPercent(QStringLiteral("nákupní cena"), 300, &result));
    EXPECT_DOUBLE_EQ(stepped, 297); // 1 % off
    EXPECT_DOUBLE_EQ(result, -1);
}

// ---- the bulk value dialog

TEST(BulkValueDialog, WordsFollowTheKind)
{
    // The Czech endings change from text to text (slevy, slevu, slevě), so one noun pasted into a
    // shared pattern would not fit; each kind has its texts compared whole.
    struct Case {
        BulkKind kind;
        const char* caption;
        const char* label;
        const char* set;
        const char* add;
        const char* clear;
    };
    const Case cases[] = {
        {BulkKind::Discount, "Hromadné nastavení slevy", "Zadejte výši slevy",
         "slevu nastavit na položky jednotně", "slevu připočíst ke stávající slevě na položkách",
         "vynulovat slevu na položkách"},
        {BulkKind::Margin, "Hromadné nastavení marže", "Zadejte výši marže",
         "marži nastavit na položky jednotně", "marži připočíst ke stávající marži na položkách",
         "vynulovat marži na položkách"},
        {BulkKind::Rabat, "Hromadné nastavení rabatu", "Zadejte výši rabatu",
         "rabat nastavit na položky jednotně", "rabat připočíst ke stávající rabatu na položkách",
         "vynulovat rabat na položkách"},
    };
    for (const Case& c : cases) {
        // The dialog is only constructed, not run, so its texts must already be set by the
        // constructor. The label is looked up by object name, which therefore has to stay
        // lblZadejte.
        TfrmSlevaKarta dialog(c.kind);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog.findChild<QLabel*>("lblZadejte")->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(dialog.setButton()->text(), QString::fromUtf8(c.set));
        EXPECT_EQ(dialog.addButton()->text(), QString::fromUtf8(c.add));
        EXPECT_EQ(dialog.clearButton()->text(), QString::fromUtf8(c.clear));
    }
}

TEST(BulkValueDialog, ReturnsTheModeAndValueOrCancel)
{
    ScriptedUi ui;
    bool startedOnSet = false, valueHadFocus = false, disabledWhileClearing = false;
    ui.dialogs << [&](QDialog& d) {
        auto& bulk = dynamic_cast<TfrmSlevaKarta&>(d);
        showActive(d);
        startedOnSet = bulk.setButton()->isChecked() && bulk.valueBox()->value() == 0;
        valueHadFocus = bulk.valueBox()->hasFocus();
        // The field is not cleared first: the keys go straight to the focused box, which must read
        // "4,5" as 4.5 despite its starting 0. One step up then makes 5.5.
        QTest::keyClicks(bulk.valueBox(), "4,5");
        QTest::keyClick(bulk.valueBox(), Qt::Key_Up); // 5,5
        bulk.addButton()->click();
        // Enter is pressed in the value field, so it must confirm the dialog without disturbing
        // the mode chosen just before.
        bulk.valueBox()->setFocus();
        QTest::keyClick(bulk.valueBox(), Qt::Key_Return);
        return d.result();
    };
    double value = 0;
    EXPECT_EQ(AskBulkValue(BulkKind::Discount, &value), BulkMode::Add);
    EXPECT_DOUBLE_EQ(value, 5.5);
    EXPECT_TRUE(startedOnSet);
    EXPECT_TRUE(valueHadFocus);

    ui.dialogs << [&](QDialog& d) {
        auto& bulk = dynamic_cast<TfrmSlevaKarta&>(d);
        showActive(d);
        bulk.clearButton()->click();
        disabledWhileClearing = !bulk.valueBox()->isEnabled();
        bulk.setButton()->click();
        // The flag stays true only if the field was disabled under the clear choice and enabled
        // again under the set choice. The next click returns to clear, the mode expected from the
        // call.
        disabledWhileClearing = disabledWhileClearing && bulk.valueBox()->isEnabled();
        bulk.clearButton()->click();
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(AskBulkValue(BulkKind::Margin, &value), BulkMode::Clear);
    EXPECT_TRUE(disabledWhileClearing);

    ui.dialogs << [&](QDialog& d) {
        showActive(d);
        QTest::keyClicks(dynamic_cast<TfrmSlevaKarta&>(d).valueBox(), "7");
        d.findChild<QPushButton*>("btnStorno")->click();
        return d.result();
    };
    // A 7 is typed before Storno, so the untouched 99 proves that the typed value is not handed
    // over on cancel.
    value = 99;
    EXPECT_EQ(AskBulkValue(BulkKind::Rabat, &value), std::nullopt);
    EXPECT_DOUBLE_EQ(value, 99);
}

// ---- the information window

TEST(InformationWindow, ShowsTheLinesFromTheTopAndEnterCloses)
{
    ScriptedUi ui;
    QStringList lines = {QStringLiteral("Upozornění - nebylo možné aktualizovat tyto položky:"),
                         QString()};
    // Eighty lines make the text long enough to need scrolling; with a short text the scroll
    // position would be 0 in any case. Both %1 marks take the same number, as in "Položka 7 (ID
    // 7)".
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("• Položka %1 (ID %1) - položka je uzamčena").arg(i);
    QString shown;
    // Starts at -1 because 0 is the expected position at the top.
    int scrolled = -1;
    bool readOnly = false;
    QString caption;
    ui.dialogs << [&](QDialog& d) {
        auto& info = dynamic_cast<TfrmInformace&>(d);
        showActive(d);
        caption = d.windowTitle();
        shown = info.memo()->toPlainText();
        readOnly = info.memo()->isReadOnly();
        scrolled = info.memo()->verticalScrollBar()->value();
        // Enter goes to whichever widget has the focus, as a real key press would, so a focused
        // text field must not swallow it. The dialog itself is the fallback when nothing has the
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d,
                        Qt::Key_Return);
        return d.result();
    };
    ShowInformationWindow(lines);
    EXPECT_EQ(caption, QStringLiteral("Informace"));
    EXPECT_EQ(shown, lines.join('\n'));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(scrolled, 0);
    // The call gives no result to check, so the used-up queue is the proof that the window was
    // opened.
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

// ---- the purchase-price switch

TEST(PurchasePriceDisplay, AsksFirstAndTellsEveryOpenWindow)
{
    ScriptedUi ui;
    // The flag is program-wide, so the test sets its own starting state instead of relying on what
    // ran before.
    app().purchasePricesShown = true;
    QWidget first, second;
    auto* a = new PurchasePriceAction(&first);
    auto* b = new PurchasePriceAction(&second);
    QSignalSpy toldA(a, &PurchasePriceAction::displayChanged);
    QSignalSpy toldB(b, &PurchasePriceAction::displayChanged);

    // No: nothing changes and nobody is told.
    ui.confirmAnswers << false;
    // The argument says whether to ask, not which state to set. A refused question returns -1;
    // otherwise the result is the state now in force, 0 for hidden.
    EXPECT_EQ(SetPurchasePriceDisplay(true), -1);
    EXPECT_TRUE(app().purchasePricesShown);
    EXPECT_EQ(toldA.count(), 0);

    // Yes: switched off, every window told.
    ui.confirmAnswers << true;
    EXPECT_EQ(SetPurchasePriceDisplay(true), 0);
    EXPECT_FALSE(app().purchasePricesShown);
    // ASSERT rather than EXPECT, because at(0) below needs a recorded signal. Its argument carries
    // the new state.
    ASSERT_EQ(toldA.count(), 1);
    ASSERT_EQ(toldB.count(), 1);
    EXPECT_FALSE(toldB.at(0).at(0).toBool());

    // The action (Ctrl+Q) asks the opposite question.
    ui.confirmAnswers << true;
    a->trigger();
    EXPECT_TRUE(app().purchasePricesShown);
    // The refused question is recorded as well, so there are three texts. The wording follows the
    // current state: "vypnout" while prices are shown, "zapnout" while they are hidden.
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation),
              (QStringList{"Opravdu chcete vypnout zobrazování nákupních cen a zisku ?",
                           "Opravdu chcete vypnout zobrazování nákupních cen a zisku ?",
                           "Opravdu chcete zapnout zobrazování nákupních cen a zisku ?"}));

    // Without asking (after the settings were loaded): the windows apply the flag as it is.
    ui.clear();
    // Without the question the call does not flip the flag: it stays false and is only announced.
    app().purchasePricesShown = false;
    EXPECT_EQ(SetPurchasePriceDisplay(false), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(app().purchasePricesShown);
    // Three signals: the confirmed switch, the action and this silent call. The refused question
    // sent none, so index 2 is the latest.
    ASSERT_EQ(toldB.count(), 3);
    EXPECT_FALSE(toldB.at(2).at(0).toBool());
    // Put back so that later tests in the same process find prices shown.
    app().purchasePricesShown = true;
}

TEST(PurchasePriceDisplay, CtrlQInTheCalculatorAsks)
{
    ScriptedUi ui;
    app().purchasePricesShown = true;
    TfrmUpravaCeny calc(QStringLiteral("prodejní cena"), 100);
    showActive(calc);
    ui.confirmAnswers << false;
    // The key is sent to the percent field, so the shortcut must work while the user is typing
    // there. The answer is No, so the shared flag stays true and needs no restoring.
    QTest::keyClick(calc.percentBox(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(app().purchasePricesShown);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation),
              QStringList{"Opravdu chcete vypnout zobrazování nákupních cen a zisku ?"});
}

} // namespace
