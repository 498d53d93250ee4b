/*
 * Drives the repricing wizard, the bulk text wizard and the move dialog the way a user would, with
 * clicks, keys and widgets looked up by object name. Each wizard test opens a BulkWizard, hands it
 * to its window and walks through the pages of one stacked widget until the run closes the window.
 * The fixture supplies the database and a scripted ui that collects messages. That list keeps
 * growing, so tests clear it before they expect an exact set of texts. Outcomes are read from the
 * dialog result and, where values were changed, from the stored item.
 */
#include "pricelist/ui/TfrmNastavText.h"
#include "pricelist/ui/TfrmPreceneni.h"
#include "pricelist/ui/TfrmPresunZkopiruj.h"
#include "tests/pricelist/bulk/BulkFirm.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using Kind = Ui::MessageKind;

// Names of the buttons a user can press (shown and enabled).
QStringList usableButtons(QWidget& w)
{
    // Names come out in the order of the list below, not in screen order, so tests can compare the
    // result with a fixed list.
    QStringList out;
    for (const char* name : {"btnZpet", "btnDalsi", "btnStorno", "btnPrerusit", "btnOK"}) {
        // A window without one of these buttons yields null here, and that name is simply left
        // out.
        auto* b = w.findChild<QPushButton*>(QLatin1String(name));
        if (b && !b->isHidden() && b->isEnabled())
            out << QLatin1String(name);
    }
    return out;
}

// Index of the page on show: 0 welcome, 1 values, 2 filter, 3 ready to run, 4 working.
int page(QWidget& w)
{
    return child<QStackedWidget>(w, "pcStranky")->currentIndex();
}

// A disabled button ignores the click, so a button disabled by mistake shows up as a page that did
// not change.
void click(QWidget& w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

// With TARVEL_SCREENSHOTS set to a folder, the window as it stands is saved there.
void screenshot(QWidget& w, const char* name)
{
    const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Lets the event loop run for 50 ms so that pending layout and painting are done before the
    // window is grabbed.
    QTest::qWait(50);
    w.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

using BulkWindows = BulkFirm;

// From the main window: Další goes past the values page unless its box is
// checked; the filter refuses to go on without a sheet; the run changes the
// chosen items and closes the wizard.
TEST_F(BulkWindows, RepricingWizardFromTheMainWindow)
{
    // 90 is chosen for the check at the end: multiplied by the coefficient 1.1 it must give 99.
    const qint64 id = addItem("kabel", {{"NakCena", 90.0}});
    BulkWizard wizard(BulkWizard::Kind::Repricing, BulkRunMode::WholeList);
    wizard.open();
    TfrmPreceneni w(wizard);
    w.show();
    EXPECT_EQ(page(w), 0);
    EXPECT_TRUE(child<QLabel>(w, "lblSit")->isHidden());
    // A whole-list run has no lblTip at all, so it is looked up with findChild, which may return
    // null. A run over marked groups does have it, as the working page test checks.
    EXPECT_EQ(w.findChild<QLabel*>("lblTip"), nullptr);
    EXPECT_EQ(usableButtons(w), (QStringList{"btnDalsi", "btnStorno"}));
    QTest::keyClick(&w, Qt::Key_Return); // Enter is "Další >"
    // The box for setting values is still unchecked, so the step goes from 0 straight to 2, and
    // back from 2 to 0.
    EXPECT_EQ(page(w), 2);
    click(w, "btnZpet");
    EXPECT_EQ(page(w), 0);
    screenshot(w, "repricing-welcome");
    child<QCheckBox>(w, "chckNastavitHodnoty")->setChecked(true);
    click(w, "btnDalsi");
    ASSERT_EQ(page(w), 1);

    // The basic price raised keeps its type and its group.
    auto* prod = child<QCheckBox>(w, "chckProdCena");
    auto* typCeny = child<QCheckBox>(w, "chckTypCeny");
    auto* cenSkup = child<QCheckBox>(w, "chckCenSkup");
    EXPECT_FALSE(child<QComboBox>(w, "cbxProdCenaAkce")->isEnabled());
    // Ticked before the price action changes, so that the checks below prove the tick is removed
    // and not only that the box is greyed out.
    typCeny->setChecked(true);
    prod->setChecked(true);
    child<QComboBox>(w, "cbxProdCenaAkce")->setCurrentIndex(1);
    EXPECT_FALSE(typCeny->isChecked());
    EXPECT_FALSE(typCeny->isEnabled());
    EXPECT_FALSE(cenSkup->isEnabled());
    // Action 0 makes the price type available again; action 1 had locked it.
    child<QComboBox>(w, "cbxProdCenaAkce")->setCurrentIndex(0);
    EXPECT_TRUE(typCeny->isEnabled());
    // Takes this price out of the run again, so that only NakCena is changed below.
    prod->setChecked(false);
    // The margin has two actions. A price has a third one, index 2, which multiplies by a
    // coefficient.
    EXPECT_EQ(child<QComboBox>(w, "cbxMarzeAkce")->count(), 2);
    EXPECT_EQ(child<QComboBox>(w, "cbxNakCenaAkce")->count(), 3);

    child<QCheckBox>(w, "chckNakCena")->setChecked(true);
    child<QComboBox>(w, "cbxNakCenaAkce")->setCurrentIndex(2);
    // A coefficient of 0 must be refused: the wizard reports it and stays on the values page.
    child<QDoubleSpinBox>(w, "curNakCena")->setValue(0);
    screenshot(w, "repricing-values");
    click(w, "btnDalsi");
    EXPECT_EQ(ui.texts(),
              QStringList{QString::fromUtf8(RepricingMessages::CoefficientNotPositive)});
    EXPECT_EQ(page(w), 1);
    child<QDoubleSpinBox>(w, "curNakCena")->setValue(1.1);
    click(w, "btnDalsi");
    ASSERT_EQ(page(w), 2);

    ui.clear();
    // With "all" unticked and no condition chosen, the filter describes nothing and is refused as
    // wrong.
    child<QCheckBox>(w, "chckVse")->setChecked(false);
    click(w, "btnDalsi");
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(BulkWizard::kFilterWrong)});
    // Ticking the sheet condition makes the group condition available. It also changes the
    // refusal: the filter is no longer wrong as a whole, it now lacks its sheet.
    child<QCheckBox>(w, "chckList")->setChecked(true);
    EXPECT_TRUE(child<QCheckBox>(w, "chckSkupina")->isEnabled());
    ui.clear();
    click(w, "btnDalsi");
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(BulkWizard::kSheetMissing)});
    screenshot(w, "repricing-filter");
    // "All" and the sheet condition exclude each other, so ticking this one unticks chckList and
    // the missing sheet no longer blocks the step.
    child<QCheckBox>(w, "chckVse")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>(w, "chckList")->isChecked());
    click(w, "btnDalsi");
    ASSERT_EQ(page(w), 3);
    screenshot(w, "repricing-ready");
    ui.clear();
    // This click starts the run and returns only after it has ended, so the result can be checked
    // on the next line.
    click(w, "btnDalsi");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.runResult(), 0);
    // 90 × 1.1 = 99.
    EXPECT_DOUBLE_EQ(number(id, "NakCena"), 99);
    EXPECT_EQ(ui.texts(), QStringList{repricingDoneText(1)});
}

// Each value shows its unit by its action; "7 %" is taken where the value is a
// percentage, and a price field refuses it saying what it expects.
TEST_F(BulkWindows, RepricingValuesShowTheirUnitAndTakeATypedPercent)
{
    BulkWizard wizard(BulkWizard::Kind::Repricing, BulkRunMode::WholeList);
    wizard.open();
    TfrmPreceneni w(wizard);
    w.show();
    // Keyboard focus needs an active window; without it setFocus() and the Tab key below would not
    // work as they do for a user.
    QApplication::setActiveWindow(&w);
    child<QCheckBox>(w, "chckNastavitHodnoty")->setChecked(true);
    click(w, "btnDalsi");
    ASSERT_EQ(page(w), 1);
    // Fields are disabled until their box is ticked, and a disabled field is no tab stop, so the
    // boxes are ticked before the tab order is checked.
    for (const char* c : {"chckNakCena", "chckMarze", "chckRabat", "chckProdCena", "chckSazbaDPH"})
        child<QCheckBox>(w, c)->setChecked(true);
    expectTabFollowsLayout(w, "repricing-values");
    auto* nak = child<QDoubleSpinBox>(w, "curNakCena");
    auto* nakAkce = child<QComboBox>(w, "cbxNakCenaAkce");
    auto* marze = child<QDoubleSpinBox>(w, "curMarze");
    // Actions 0 and 1 take an amount in crowns. Action 2 takes a coefficient, a bare number
    // without a unit.
    const QList<QPair<int, QString>> priceUnits = {{0, " Kč"}, {1, " Kč"}, {2, ""}};
    for (const auto& [action, unit] : priceUnits) {
        nakAkce->setCurrentIndex(action);
        child<QComboBox>(w, "cbxProdCenaAkce")->setCurrentIndex(action);
        EXPECT_EQ(nak->suffix(), unit) << action;
        EXPECT_EQ(child<QDoubleSpinBox>(w, "curProdCena")->suffix(), unit) << action;
    }
    for (int action : {0, 1}) {
        child<QComboBox>(w, "cbxMarzeAkce")->setCurrentIndex(action);
        child<QComboBox>(w, "cbxRabatAkce")->setCurrentIndex(action);
        EXPECT_EQ(marze->suffix(), " %");
        EXPECT_EQ(child<QDoubleSpinBox>(w, "curRabat")->suffix(), " %");
    }

    // Replaces the whole content of a field by keyboard. The final Tab matters: leaving the field
    // ends the editing, and the typed text is then turned into a value.
    const auto type = [](QDoubleSpinBox* box, const QString& text) {
        box->setEnabled(true);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    child<QCheckBox>(w, "chckMarze")->setChecked(true);
    child<QComboBox>(w, "cbxMarzeAkce")->setCurrentIndex(1);
    // The field reads a value typed with its unit or without it.
    for (const QString& typed : {QStringLiteral("7 %"), QStringLiteral("7%"), QStringLiteral("7"),
                                 QStringLiteral("7 % %")}) {
        // validate() takes its text by reference and may rewrite it, so it gets a copy and the
        // typed text stays intact for the next check.
        QString text = typed;
        int pos = 0;
        EXPECT_EQ(marze->validate(text, pos), QValidator::Acceptable) << typed.toStdString();
        // A percent sign typed in front of the field's own suffix gives "7 % %", so the doubled
        // unit must read as 7 too.
        EXPECT_DOUBLE_EQ(marze->valueFromText(typed), 7.0) << typed.toStdString();
    }
    // Starts from 0, so that the 7 checked below can only come from the typing.
    marze->setValue(0);
    type(marze, "7");
    EXPECT_DOUBLE_EQ(marze->value(), 7.0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join("|").toStdString();

    child<QCheckBox>(w, "chckNakCena")->setChecked(true);
    nakAkce->setCurrentIndex(1); // "Navýšit o": an amount in Kč
    // Starts from 0, so a refused "7 %" is seen to leave 0 behind and not 7.
    nak->setValue(0);
    type(nak, "7 %");
    EXPECT_DOUBLE_EQ(nak->value(), 0.0);
    // Typing the text and leaving the field must together produce one message, not one for each
    // step.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.sawContaining("není platné číslo.\rZadejte částku v Kč, o kterou se "
                                 "cena navýší. Pro navýšení o procenta zvolte „Vynásobit "
                                 "koef.“ (o 7 % = koeficient 1,07)."))
        << ui.texts().join("|").toStdString();
    // The field's own unit is still accepted; only the percent sign is refused.
    EXPECT_DOUBLE_EQ(nak->valueFromText(QStringLiteral("7 Kč")), 7.0);
    screenshot(w, "repricing-values");
}

// The working page as the run shows it.
TEST_F(BulkWindows, WorkingPageShowsPhaseGroupAndProgress)
{
    addItem("a");
    BulkWizard wizard(BulkWizard::Kind::Repricing, BulkRunMode::MarkedGroups);
    // The marked groups stand in for the filter, which is why the steps below go from page 1 to 3
    // and back from 3 to 1.
    wizard.marks.groups = {{group1, "Kabely"}};
    wizard.open();
    TfrmPreceneni w(wizard);
    w.show();
    EXPECT_FALSE(child<QLabel>(w, "lblTip")->isHidden());
    child<QCheckBox>(w, "chckNastavitHodnoty")->setChecked(true);
    click(w, "btnDalsi");
    child<QCheckBox>(w, "chckMarze")->setChecked(true);
    click(w, "btnDalsi");
    EXPECT_EQ(page(w), 3); // no filter from the price-list window
    click(w, "btnZpet");
    EXPECT_EQ(page(w), 1);
    click(w, "btnDalsi");
    // The first information message of the run comes when the working page shows.
    bool checked = false;
    // The run takes place inside the click on btnDalsi, so the working page can be looked at only
    // from a message raised during it. The flag limits the checks to the first message. The
    // callback refers to locals of this test and must not be called after it ends.
    ui.onMessage = [&](const ScriptedUi::Message&) {
        if (checked)
            return;
        checked = true;
        EXPECT_EQ(page(w), 4);
        // While the run is on, interrupting it is the only choice left.
        EXPECT_EQ(usableButtons(w), QStringList{"btnPrerusit"});
        EXPECT_EQ(child<QLabel>(w, "lblSkupina")->text(), "");
        EXPECT_EQ(child<QLabel>(w, "lblFaze")->text(),
                  QString::fromUtf8(RepricingMessages::PhaseTwo));
        screenshot(w, "repricing-working");
    };
    click(w, "btnDalsi");
    // Proves that the callback ran; otherwise its checks could be skipped unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(BulkWindows, BulkTextWizardFromMarkedItems)
{
    // The item starts with a code, so that the empty Identif at the end shows it was really
    // cleared.
    const qint64 id = addItem("a", {{"Identif", "_A_"}});
    BulkWizard wizard(BulkWizard::Kind::BulkText, BulkRunMode::MarkedItems);
    wizard.marks.itemIds = {id};
    wizard.open();
    TfrmNastavText w(wizard);
    w.show();
    EXPECT_EQ(child<QPushButton>(w, "btnStorno")->text(), "Zavřít");
    screenshot(w, "bulk-text-welcome");
    click(w, "btnDalsi");
    ASSERT_EQ(page(w), 1);
    // A text field stays disabled until its box is ticked.
    EXPECT_FALSE(child<QLineEdit>(w, "edtPopis")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w, "edtPLU")->maxLength(), 6);
    child<QCheckBox>(w, "chckIdentif")->setChecked(true);
    // Action 2 needs an identifier. None is chosen, so the wizard warns. Action 0, set below, goes
    // through without one and leaves Identif empty.
    child<QComboBox>(w, "cbxIdentifAkce")->setCurrentIndex(2);
    click(w, "btnDalsi");
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{QString::fromUtf8(BulkTextMessages::NoIdentifier)});
    child<QComboBox>(w, "cbxIdentifAkce")->setCurrentIndex(0);
    child<QCheckBox>(w, "chckPopis")->setChecked(true);
    child<QLineEdit>(w, "edtPopis")->setText("nový popis");
    child<QCheckBox>(w, "chckDostupnost")->setChecked(true);
    child<QComboBox>(w, "cbxDostupnost")->setCurrentIndex(1);
    screenshot(w, "bulk-text-values");
    click(w, "btnDalsi");
    // Marked items need no filter, so page 2 is skipped.
    ASSERT_EQ(page(w), 3);
    click(w, "btnDalsi");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const Dataset d = item(id);
    EXPECT_EQ(d.text(0, "Popis"), "nový popis");
    EXPECT_EQ(d.text(0, "Identif"), "");
    // Index 1 of the list is stored as the letter S.
    EXPECT_EQ(d.text(0, "Dostupnost"), "S");
}

TEST_F(BulkWindows, BulkTextFilterPage)
{
    BulkWizard wizard(BulkWizard::Kind::BulkText, BulkRunMode::WholeList);
    wizard.open();
    TfrmNastavText w(wizard);
    w.show();
    click(w, "btnDalsi");
    // The second click leaves the values page although nothing is ticked there; the bulk text
    // wizard does not stop on that.
    click(w, "btnDalsi");
    ASSERT_EQ(page(w), 2);
    // The rate condition is not offered for bulk texts.
    EXPECT_TRUE(child<QCheckBox>(w, "chckSazbaFiltr")->isHidden());
    screenshot(w, "bulk-text-filter");
    child<QCheckBox>(w, "chckVse")->setChecked(false);
    child<QCheckBox>(w, "chckList")->setChecked(true);
    child<QCheckBox>(w, "chckSkupina")->setChecked(true);
    // A group is picked within a sheet, so with no sheet chosen the button only asks for one.
    QTest::mouseClick(child<QWidget>(w, "btnSkupina"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{"Nejprve vyberte list."});
}

// The move dialog shows the fields its kind needs and refuses OK without them.
TEST_F(BulkWindows, MoveDialogFieldsAndChecks)
{
    // sheet and group say which target fields must show; refusal is the message expected when OK
    // is pressed with them empty.
    struct Case {
        MoveKind kind;
        bool sheet, group;
        const char* refusal;
        const char* shot;
    };
    const QList<Case> cases = {
        {MoveKind::ItemsToGroup, false, true, MoveMessages::NoGroup, "move-items-to-group"},
        {MoveKind::GroupsToSheet, true, false, MoveMessages::NoSheet, "move-groups-to-sheet"},
        {MoveKind::ItemsToSheet, true, true, MoveMessages::NoSheet, "move-items-to-sheet"},
    };
    for (const Case& c : cases) {
        // Passing sheet1 does not fill in the target: both kinds that need a sheet still refuse
        // with NoSheet.
        TfrmPresunZkopiruj w(c.kind, {addItem("a")}, sheet1);
        w.show();
        EXPECT_EQ(!child<QLineEdit>(w, "edtList")->isHidden(), c.sheet);
        EXPECT_EQ(!child<QLineEdit>(w, "edtSkupina")->isHidden(), c.group);
        EXPECT_TRUE(child<QPushButton>(w, "btnPrerusit")->isHidden());
        screenshot(w, c.shot);
        ui.clear();
        click(w, "btnOK");
        // ItemsToSheet lacks both sheet and group here, yet gives one message, the one about the
        // sheet.
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.refusal)});
        // A refusal keeps the dialog open so the user can complete it.
        EXPECT_TRUE(w.isVisible());
    }
    // No items and no sheet are needed here, since the group button asks for a sheet before
    // anything else.
    TfrmPresunZkopiruj w(MoveKind::ItemsToSheet, {}, 0);
    ui.clear();
    QTest::mouseClick(child<QWidget>(w, "btnSkupina"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(MoveMessages::SheetFirst)});
}

} // namespace
