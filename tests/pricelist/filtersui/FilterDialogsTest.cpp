/*
 * Drives the price list's filter dialog and the dialogs for choosing and naming stored settings
 * through their widgets, then checks both the widgets and the data behind them. A test queues
 * handlers in ui.dialogs in the order the dialogs will open, then calls the function that shows
 * them; a handler works the controls and returns the dialog's result. A dialog opened by a click
 * inside a handler takes the next handler in the queue, so outer handlers are queued before inner
 * ones. The accepted conditions outlive a single dialog and last from CreateItemFilterWindow to
 * ReleaseItemFilterWindow, which is why the fixture brackets the tests with those calls.
 */
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ItemFilter.h"
#include "pricelist/NamedSettings.h"
#include "pricelist/ui/TfrmVyberFiltru.h"
#include "pricelist/ui/TfrmVyberFiltruDetail.h"
#include "pricelist/ui/TfrmZasobyFiltr.h"
#include "tests/pricelist/filters/PriceListFirm.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Makes the row both current and selected, because buttons and Enter in these dialogs act on the
// current row. Rows count from 0, and the named grid must exist since the pointer is not checked.
void selectRow(QDialog& d, const char* grid, int row)
{
    auto* view = d.findChild<QTableView*>(grid);
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
}
// Names of the enabled controls among `names`.
QStringList enabled(QDialog& d, const QStringList& names)
{
    // The result keeps the order of `names`, not of the dialog, so expected lists must be written
    // in that order too. A name that matches no widget would dereference null.
    QStringList out;
    for (const QString& name : names)
        if (d.findChild<QWidget*>(name)->isEnabled())
            out << name;
    return out;
}

// Controls that depend on a condition's check box. The read-only fields edtIdentif and edtCenSkup
// are left out, as they are checked for being read-only instead. The order here fixes the order in
// the expected lists below.
const QStringList kConditionControls = {"edtPopisPol",      "chckPopisPolCast", "edtKatalog",
                                        "chckKatalogCast",  "btnVyberIdentif",  "btnVyberCenSkup",
                                        "btnZrusitCenSkup", "cbxDostupnost"};

// Three items that differ in just the respects the conditions test: two descriptions contain
// "kabel" in different case, only the first item has a price group, and only "Jistič 16A" carries
// identifier B. Changing a row here changes the expected lists in several tests.
struct FilterDialogs : PriceListFirm {
    void SetUp() override
    {
        PriceListFirm::SetUp();
        addItem("Kabel CYKY 3x2,5", "CY-325", "_A_", "S", "MO");
        addItem("Jistič 16A", "JB16", "_A_B_", "O");
        addItem("kabel UTP", "UTP5", "", "S");
        CreateItemFilterWindow();
    }
    void TearDown() override
    {
        ReleaseItemFilterWindow();
        // A test's chooser captures that test's local variables by reference, so it must be
        // dropped before another test could call it.
        setPriceGroupChooser(nullptr);
        PriceListFirm::TearDown();
    }
};

TEST_F(FilterDialogs, EachConditionsControlsFollowItsCheckBoxAndKeepTheirContents)
{
    TfrmZasobyFiltr dialog;
    EXPECT_TRUE(child<QCheckBox>(dialog, "chckFiltrAktivni")->isChecked());
    EXPECT_EQ(enabled(dialog, kConditionControls), QStringList());
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbxDostupnost")->currentText(), "<neuvedeno>");
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbxDostupnost")->count(), 6);
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtIdentif")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtCenSkup")->isReadOnly());

    // Read while the field is still disabled, so that the later comparison proves that enabling it
    // also changes its background.
    const QColor disabledBase =
        child<QLineEdit>(dialog, "edtPopisPol")->palette().color(QPalette::Base);
    child<QCheckBox>(dialog, "chckPopisPol")->click();
    // Two conditions are switched on together to show that a check box enables its own controls
    // and leaves those of the others alone.
    child<QCheckBox>(dialog, "chckCenSkup")->click();
    EXPECT_EQ(
        enabled(dialog, kConditionControls),
        (QStringList{"edtPopisPol", "chckPopisPolCast", "btnVyberCenSkup", "btnZrusitCenSkup"}));
    EXPECT_NE(child<QLineEdit>(dialog, "edtPopisPol")->palette().color(QPalette::Base),
              disabledBase);

    child<QLineEdit>(dialog, "edtPopisPol")->setText("kabel");
    // This second click switches the description condition off again. Its controls must go grey
    // while the typed "kabel" stays in the field.
    child<QCheckBox>(dialog, "chckPopisPol")->click();
    child<QCheckBox>(dialog, "chckKatalog")->click();
    child<QCheckBox>(dialog, "chckIdentif")->click();
    child<QCheckBox>(dialog, "chckDostupnost")->click();
    EXPECT_EQ(enabled(dialog, kConditionControls),
              (QStringList{"edtKatalog", "chckKatalogCast", "btnVyberIdentif", "btnVyberCenSkup",
                           "btnZrusitCenSkup", "cbxDostupnost"}));
    EXPECT_EQ(child<QLineEdit>(dialog, "edtPopisPol")->text(), "kabel");
    // A switched-off condition still hands over its text: the flag popisPol is false but
    // popisPolText is "kabel". Code that uses the conditions therefore has to look at the flag,
    // not at whether the text is empty.
    const ItemFilter shown = dialog.conditions();
    EXPECT_FALSE(shown.popisPol);
    EXPECT_EQ(shown.popisPolText, "kabel");
}

TEST_F(FilterDialogs, AcceptedConditionsFilterTheListAndAreShownAgain)
{
    Dataset& items = openItems();
    // A mark set beforehand makes the later count of 0 meaningful: applying a new filter drops the
    // marks.
    items.setMarked(2, true);
    ui.dialogs << [&](QDialog& d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chckFiltrAktivni")->isChecked());
        child<QCheckBox>(d, "chckPopisPol")->click();
        child<QCheckBox>(d, "chckPopisPolCast")->click();
        child<QAbstractButton>(d, "btnOK")->click(); // "jen část" without a text: stays open
        // Rejected is also the value result() has before a dialog is finished, so this shows that
        // the refused OK did not accept the card.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        child<QLineEdit>(d, "edtPopisPol")->setText("kabel");
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_TRUE(ApplyItemFilter(items));
    EXPECT_TRUE(ItemFilterOn());
    EXPECT_EQ(ui.texts(), QStringList{"Pokud je zaškrtnutá volba \"jen část\", filtrovací "
                                      "řetězec nesmí být prázdný."});
    // The partial match ignores case: "kabel" finds both "Kabel CYKY 3x2,5" and "kabel UTP", while
    // "Jistič 16A" drops out.
    EXPECT_EQ(shown(items), (QStringList{"Kabel CYKY 3x2,5", "kabel UTP"}));
    EXPECT_EQ(items.markedCount(), 0);

    // Storno keeps the filter and the marks, and what was typed is forgotten.
    items.setMarked(0, true);
    ui.dialogs << [&](QDialog& d) {
        EXPECT_TRUE(child<QCheckBox>(d, "chckPopisPolCast")->isChecked());
        EXPECT_EQ(child<QLineEdit>(d, "edtPopisPol")->text(), "kabel");
        child<QLineEdit>(d, "edtPopisPol")->setText("jistič");
        return int(QDialog::Rejected);
    };
    // True although the dialog was cancelled: the return value tells whether a filter is in force,
    // not how the dialog ended. Below, an accepted dialog with the switch off returns false.
    EXPECT_TRUE(ApplyItemFilter(items));
    EXPECT_EQ(items.rowCount(), 2);
    EXPECT_EQ(items.markedCount(), 1);

    // Unchecking the switch ends the filter; the next showing has it checked again.
    ui.dialogs << [&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "edtPopisPol")->text(), "kabel");
        child<QCheckBox>(d, "chckFiltrAktivni")->click();
        child<QCheckBox>(d, "chckPopisPolCast")
            ->click(); // no check of the texts with the switch off
        // Emptied together with the "jen část" box switched off. These values are accepted with
        // the dialog and become the starting point of the next showing, even though they filter
        // nothing now.
        child<QLineEdit>(d, "edtPopisPol")->clear();
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_FALSE(ApplyItemFilter(items));
    EXPECT_FALSE(ItemFilterOn());
    EXPECT_EQ(items.rowCount(), 3);
    EXPECT_EQ(items.markedCount(), 0);
    bool switchShown = false;
    ui.dialogs << [&](QDialog& d) {
        switchShown = child<QCheckBox>(d, "chckFiltrAktivni")->isChecked();
        // OK is pressed without changing anything, so the conditions are those left by the
        // previous dialog: the description condition on, "jen část" off and an empty text.
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    // An empty description without "jen část" looks for items without one.
    EXPECT_TRUE(ApplyItemFilter(items));
    EXPECT_TRUE(switchShown);
    EXPECT_EQ(items.rowCount(), 0);

    // The next opening of the price-list window starts from the defaults.
    ReleaseItemFilterWindow();
    CreateItemFilterWindow();
    EXPECT_FALSE(ItemFilterOn());
    // Compares with a default-built ItemFilter, so a condition or text surviving the release of
    // the window would show up here.
    EXPECT_EQ(AcceptedItemFilter(), ItemFilter());
    // The expected result is an empty list, so the variable starts with a marker; otherwise a
    // dialog that never appeared would pass the check.
    QStringList enabledShown{"not shown"};
    ui.dialogs << [&](QDialog& d) {
        enabledShown = enabled(d, kConditionControls);
        return int(QDialog::Rejected);
    };
    ApplyItemFilter(items);
    EXPECT_EQ(enabledShown, QStringList());
}

TEST_F(FilterDialogs, IdentifiersAndPriceGroupAreChosenThroughTheirLists)
{
    addIdentifier("A");
    addIdentifier("B");
    db().agenda.execute("INSERT INTO CenSkup (Zkratka, Popis) VALUES ('MO', 'Maloobchod')");
    // Both start at -1 because 0 and 1 are the values expected later, and an uncalled chooser must
    // not look like a correct call.
    int chooserMode = -1;
    qint64 chooserGroup = -1;
    // Stands in for the price-group window. With closeAfter false it leaves adqCenSkup open on the
    // chosen row, from which the filter dialog gets the group; the dataset must be closed again
    // afterwards, which is checked below.
    setPriceGroupChooser([&](int mode, qint64 groupId, bool closeAfter) {
        chooserMode = mode;
        chooserGroup = groupId;
        EXPECT_FALSE(closeAfter);
        Dataset& groups = db().adqCenSkup;
        groups.setQuery(&db().agenda, "SELECT * FROM CenSkup");
        groups.open();
        groups.locate("Zkratka", "MO");
        return int(QDialog::Accepted);
    });
    Dataset& items = openItems();
    // Three dialogs nest here: btnVyberIdentif opens the identifier editor, whose btnPridat opens
    // the list. Their handlers follow in that order, and the clicks return only after the inner
    // dialogs have ended, so the fields can be checked at once.
    ui.dialogs << [&](QDialog& d) {
        child<QCheckBox>(d, "chckIdentif")->click();
        child<QAbstractButton>(d, "btnVyberIdentif")->click();
        EXPECT_EQ(child<QLineEdit>(d, "edtIdentif")->text(), "_B_");
        child<QCheckBox>(d, "chckCenSkup")->click();
        child<QAbstractButton>(d, "btnVyberCenSkup")->click();
        EXPECT_EQ(child<QLineEdit>(d, "edtCenSkup")->text(), "MO");
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    ui.dialogs << [&](QDialog& d) { // the identifier editor
        child<QAbstractButton>(d, "btnPridat")->click();
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    ui.dialogs << [&](QDialog& d) { // the list of identifiers
        // Row 1 is B, as A stands in row 0. The editor turns the single chosen code into the
        // string "_B_".
        selectRow(d, "grSezIdentif", 1);
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_TRUE(ApplyItemFilter(items));
    EXPECT_EQ(chooserMode, 1);
    EXPECT_EQ(chooserGroup, 0);
    EXPECT_FALSE(db().adqCenSkup.isOpen());
    // The separators stay in the pattern, so "*_B_*" matches only the whole code B and not a
    // longer code containing that letter. The conditions are joined by AND.
    EXPECT_EQ(items.filter(), "((CenSkupina = 'MO') AND (Identif LIKE '*_B_*'))");
    EXPECT_EQ(shown(items), QStringList()); // the group's only item carries A

    ui.dialogs << [&](QDialog& d) {
        // Clearing the group does not switch its condition off. With the box still checked, group
        // id 0 selects the items that have no price group, here "Jistič 16A" and "kabel UTP".
        child<QAbstractButton>(d, "btnZrusitCenSkup")->click();
        EXPECT_EQ(child<QLineEdit>(d, "edtCenSkup")->text(), "");
        child<QCheckBox>(d, "chckIdentif")->click();
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_TRUE(ApplyItemFilter(items));
    EXPECT_EQ(AcceptedItemFilter().cenSkupId, 0);
    EXPECT_EQ(shown(items), (QStringList{"Jistič 16A", "kabel UTP"}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(FilterDialogs, CtrlQSwitchesThePurchasePriceDisplay)
{
    TfrmZasobyFiltr dialog;
    QAction* shortcut = dialog.findChild<QAction*>("acNakupniCeny");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The expected value is the opposite of whatever was set before, so the test does not depend
    // on the initial setting.
    const bool before = app().purchasePricesShown;
    ui.confirmAnswers << true;
    shortcut->trigger();
    EXPECT_EQ(app().purchasePricesShown, !before);
}

// ---- named settings

TEST_F(FilterDialogs, ChooserWithoutRowsOffersNothingAndEnterChoosesNothing)
{
    // The row belongs to 2 while the chooser is opened for 1, so the table has a row but the list
    // must be empty.
    addSetting(2, "jiný modul", "");
    QStringList buttons{"not shown"};
    int titleHeight = 0;
    ui.dialogs << [&](QDialog& d) {
        buttons = enabled(d, {"btnOK", "btnStorno", "btnOpravitNazev", "btnVyjmout"});
        titleHeight = d.findChild<QTableView*>("grFiltry")->horizontalHeader()->sizeHint().height();
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    };
    // Both variables start with recognisable values, because a chooser that ends without a choice
    // must leave them untouched.
    QString name = "před";
    qint64 id = 7;
    EXPECT_EQ(ChooseNamedSetting(1, name, id), QDialog::Rejected);
    EXPECT_EQ(buttons, QStringList{"btnStorno"});
    EXPECT_GT(titleHeight, 0); // the column title "Název" is visible
    EXPECT_EQ(name, "před");
    EXPECT_EQ(id, 7);
    EXPECT_FALSE(db().agendaFree1.isOpen());
}

TEST_F(FilterDialogs, ChooserRenamesDeletesAndChooses)
{
    addSetting(1, "první", "JANA");
    const qint64 second = addSetting(1, "druhý", "PETR");
    addSetting(1, "třetí", "");
    QStringList gridNames;
    // The click on btnOpravitNazev runs the second handler before this one goes on. Renaming row 1
    // and then deleting row 0 leaves the renamed record current, and Return chooses it.
    ui.dialogs << [&](QDialog& d) {
        selectRow(d, "grFiltry", 1);
        child<QAbstractButton>(d, "btnOpravitNazev")->click();
        selectRow(d, "grFiltry", 0);
        child<QAbstractButton>(d, "btnVyjmout")->click();
        auto* grid = d.findChild<QTableView*>("grFiltry");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            gridNames << grid->model()->index(r, 0).data().toString();
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    };
    ui.dialogs << [&](QDialog& d) { // the name dialog of the rename
        EXPECT_NE(qobject_cast<TfrmVyberFiltruDetail*>(&d), nullptr);
        EXPECT_EQ(child<QLineEdit>(d, "edtNazev")->text(), "druhý");
        EXPECT_EQ(child<QLineEdit>(d, "edtNazev")->maxLength(), 50);
        // An empty name is refused with a message and the dialog stays usable, so the same handler
        // can go on to enter a valid one.
        child<QLineEdit>(d, "edtNazev")->clear();
        child<QAbstractButton>(d, "btnOK")->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        // The surrounding spaces are deliberate: the name is stored and returned exactly as typed,
        // without trimming.
        child<QLineEdit>(d, "edtNazev")->setText(" Velkoobchod ");
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    ui.confirmAnswers << true;
    QString name;
    qint64 id = 0;
    EXPECT_EQ(ChooseNamedSetting(1, name, id), QDialog::Accepted);
    EXPECT_EQ(ui.texts(),
              (QStringList{"Musíte zadat název.", "Opravdu chcete vyjmout tento záznam ?"}));
    EXPECT_EQ(gridNames, (QStringList{" Velkoobchod ", "třetí"}));
    // The deleted row's neighbour was current, Enter chose it.
    EXPECT_EQ(name, " Velkoobchod ");
    EXPECT_EQ(id, second);
    EXPECT_FALSE(db().agendaFree1.isOpen());
}

TEST_F(FilterDialogs, NewNameIsOnlyAskedFor)
{
    const qint64 existing = addSetting(1, "první", "");
    NamedSettings::openList(1); // a chooser's list, whose row must stay as it is
    ui.dialogs << [&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "edtNazev")->text(), "");
        child<QLineEdit>(d, "edtNazev")->setText("Nový ceník");
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    QString name;
    // In the New mode the dialog only hands back the text. Writing the record is left to the
    // caller, which the checks of the Filtry table at the end confirm.
    EXPECT_EQ(EditSettingName(CardMode::New, name), QDialog::Accepted);
    EXPECT_EQ(name, "Nový ceník");
    ui.dialogs << [&](QDialog& d) {
        child<QLineEdit>(d, "edtNazev")->setText("rozepsáno");
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(EditSettingName(CardMode::New, name), QDialog::Rejected);
    EXPECT_EQ(name, "rozepsáno"); // the typed text in either outcome
    EXPECT_EQ(db().agenda.scalar("SELECT Nazev FROM Filtry WHERE ID = " + QString::number(existing))
                  .toString(),
              "první");
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM Filtry").toInt(), 1);
}

TEST_F(FilterDialogs, RenameOfARowDeletedMeanwhileReportsTheFailedWrite)
{
    const qint64 id = addSetting(1, "první", "");
    NamedSettings::openList(1);
    // Deletes the record behind the open list, which still has it as its current row, so the
    // rename starts normally and fails only on writing.
    db().agenda.execute("DELETE FROM Filtry WHERE ID = " + QString::number(id));
    ui.dialogs << [&](QDialog& d) {
        child<QLineEdit>(d, "edtNazev")->setText("jiný");
        child<QAbstractButton>(d, "btnOK")->click();
        return d.result();
    };
    QString name;
    // Accepted reflects how the dialog was closed, not whether the write succeeded; the failure is
    // reported only by the error message.
    EXPECT_EQ(EditSettingName(CardMode::Edit, name), QDialog::Accepted);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Error),
              QStringList{"Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."});
}

} // namespace
