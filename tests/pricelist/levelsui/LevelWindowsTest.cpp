/*
 * Drives the price level and price group windows as a user would, with clicks and keys, and
 * compares what they show and what reaches the database. Dialogs opened by the program are served
 * by the handlers queued in `ui.dialogs`; a handler runs while its dialog is open, and its return
 * value becomes the dialog's result. A handler can open a further dialog, which takes the next one
 * in the queue, so handlers are queued in the order in which the windows open. What they see is
 * copied into local variables and checked after the call has returned.
 */
#include "pricelist/PriceGroups.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "pricelist/ui/TfrmCenHlad.h"
#include "pricelist/ui/TfrmCenHladDetail.h"
#include "pricelist/ui/TfrmCenSkupDetail.h"
#include "pricelist/ui/TfrmCenaCenHlad.h"
#include "store/ui/TfrmNapoveda.h"
#include "tests/pricelist/levels/LevelsDatabase.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

using Kind = Ui::MessageKind;
using LevelWindows = LevelsDatabase;

// Names of the buttons a user can press (shown and enabled).
QStringList usableButtons(QWidget& w, std::initializer_list<const char*> names)
{
    // Keeps the order of `names`, so expected lists must follow the order in kListButtons. A
    // button that is not found is left out just like a hidden one.
    QStringList out;
    for (const char* name : names) {
        QPushButton* b = child<QPushButton>(w, name);
        if (b && !b->isHidden() && b->isEnabled())
            out << QLatin1String(name);
    }
    return out;
}

const std::initializer_list<const char*> kListButtons = {"btnOK",      "btnStorno",  "btnPridat",
                                                         "btnOpravit", "btnVyjmout", "btnObnovit"};

QString cell(QTableView* grid, int row, int column)
{
    // An invalid index, such as that of a list without a current row, gives an empty text.
    return grid->model()->index(row, column).data().toString();
}

} // namespace

TEST_F(LevelWindows, LevelListModesAndButtons)
{
    addLevel("MO");
    addLevel("VIP", 10, 0, 0, 0, false, false, "Stálí zákazníci");

    QStringList chooseButtons, titles;
    QString current;
    QList<int> widths;
    bool helpShown = false;
    int headerHeight = 0;
    // Opened with 1, the list is in choose mode, where Return accepts the current row. With 0 it
    // is in browse mode, where Return opens the card for editing.
    ui.dialogs << [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Cenové hladiny");
        auto* grid = d.findChild<QTableView*>("grCenHlad");
        chooseButtons = usableButtons(d, kListButtons);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
            widths << grid->columnWidth(c);
        }
        current = cell(grid, grid->currentIndex().row(), 0);
        headerHeight = grid->horizontalHeader()->sizeHint().height();
        helpShown = !d.findChild<QLabel*>("panNapoveda")->isHidden();
        QTest::keyClick(grid, Qt::Key_Return); // chooses
        return d.result();
    };
    EXPECT_EQ(ChoosePriceLevel(1, "vip", true, false), QDialog::Accepted);
    EXPECT_EQ(chooseButtons, (QStringList{"btnOK", "btnStorno"}));
    EXPECT_EQ(titles, (QStringList{"Zkratka", "Popis cenové hladiny"}));
    EXPECT_EQ(widths.value(0), 105);
    // Asked for as "vip", so the starting row is found without regard to letter case.
    EXPECT_EQ(current, "VIP");
    EXPECT_GT(headerHeight, 10); // the column titles are shown
    EXPECT_FALSE(helpShown);
    EXPECT_FALSE(db().adqCenHlad.isOpen()); // closed afterwards

    // Browsing with management on an empty list: no OK, nothing to edit or delete.
    firm().execute("DELETE FROM CenHlad");
    QStringList browseButtons;
    ui.dialogs << [&](QDialog& d) {
        browseButtons = usableButtons(d, kListButtons);
        helpShown = !d.findChild<QLabel*>("panNapoveda")->isHidden();
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(ChoosePriceLevel(0, QString(), false, true), QDialog::Rejected);
    // Editing and deleting need a row and are unusable here, while adding and refreshing stay
    // available.
    EXPECT_EQ(browseButtons, (QStringList{"btnStorno", "btnPridat", "btnObnovit"}));
    EXPECT_TRUE(helpShown);
}

TEST_F(LevelWindows, LevelsAddedEditedAndDeletedFromTheList)
{
    addLevel("ZAKL");
    QStringList afterAdd, cardState;
    int rowsAfterDelete = -1;
    // This handler spans the whole test: its click on btnPridat runs the second handler, Return
    // runs the third, and btnVyjmout asks the question answered just before.
    ui.dialogs << [&](QDialog& list) {
        auto* grid = list.findChild<QTableView*>("grCenHlad");
        child<QPushButton>(list, "btnPridat")->click();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            afterAdd << cell(grid, r, 0) + "/" + cell(grid, r, 1);
        // The list must stand on FIX after adding, because Return and btnVyjmout below act on the
        // current row.
        afterAdd << "current:" + cell(grid, grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_Return); // browse mode: edits
        ui.confirmAnswers << true;
        child<QPushButton>(list, "btnVyjmout")->click();
        rowsAfterDelete = grid->model()->rowCount();
        return int(QDialog::Rejected);
    };
    // The new level's card: a fixed level hides value, type and base price.
    ui.dialogs << [&](QDialog& card) {
        // Typed with spaces around it; the list and the reopened card show "FIX".
        card.findChild<QLineEdit*>("edtZkratka")->setText(" FIX ");
        card.findChild<QLineEdit*>("edtNazev")->setText("Individuální ceny");
        card.findChild<QComboBox*>("cbxCenTypCeny")->setCurrentIndex(1);
        card.findChild<QCheckBox*>("chckFixniHladina")->setChecked(true);
        // Read after the box is ticked, so "1" means that the value field has been hidden.
        cardState << QString::number(card.findChild<QDoubleSpinBox*>("curCenHodnota")->isHidden());
        child<QPushButton>(card, "btnOK")->click();
        return card.result();
    };
    // Editing it again shows what was stored.
    ui.dialogs << [&](QDialog& card) {
        cardState << card.findChild<QLineEdit*>("edtZkratka")->text()
                  << QString::number(card.findChild<QCheckBox*>("chckFixniHladina")->isChecked())
                  << QString::number(child<QPushButton>(card, "btnOK")->isEnabled());
        // Leaves the second card without saving, so the delete that follows finds the level as it
        // was added.
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(ChoosePriceLevel(0, QString(), true, true), QDialog::Rejected);
    EXPECT_EQ(afterAdd, (QStringList{"ZAKL/ZAKL popis", "FIX/Individuální ceny", "current:FIX"}));
    // In order: value field hidden, trimmed code, fixed box ticked, OK enabled.
    EXPECT_EQ(cardState, (QStringList{"1", "FIX", "1", "1"}));
    EXPECT_EQ(ui.texts(Kind::Confirmation).value(0),
              "Opravdu chcete smazat cenovou hladinu FIX? Cenová hladina bude vymazána také ze "
              "všech cenových skupin!");
    EXPECT_EQ(rowsAfterDelete, 1);
    EXPECT_EQ(rows("SELECT Zkratka FROM CenHlad"), QStringList{"ZAKL"});
}

TEST_F(LevelWindows, LevelCardRefusesABlankCodeAndLocksTakenOverValues)
{
    // The card is created directly, without the list and without a handler, so its setters can be
    // tried one after another.
    TfrmCenHladDetail card;
    card.findChild<QLineEdit*>("edtZkratka")->setText("   ");
    child<QPushButton>(card, "btnOK")->click();
    EXPECT_NE(card.result(), QDialog::Accepted);
    EXPECT_EQ(ui.texts(), QStringList{"Musíte zadat zkratku."});
    // A plain level has nothing to take over from. The box appears once the card is switched to a
    // group row below.
    EXPECT_TRUE(card.findChild<QCheckBox*>("chckPrevzitZPuvodni")->isHidden());

    PriceLevelValues v;
    v.zkratka = "VIP";
    v.hodnota = 12.5;
    card.setValues(v);
    // On a group row the code is read-only, and the values are locked for as long as they are
    // taken over from the level.
    card.setGroupRow(true);
    const auto enabled = [&](const char* name) {
        return card.findChild<QWidget*>(name)->isEnabled();
    };
    EXPECT_TRUE(card.findChild<QLineEdit*>("edtZkratka")->isReadOnly());
    EXPECT_FALSE(card.findChild<QCheckBox*>("chckPrevzitZPuvodni")->isHidden());
    for (const char* name : {"curCenHodnota", "cbxCenTypHodnoty", "cbxCenVychCena",
                             "cbxCenZaokrouhleni", "cbxCenTypCeny", "chckFixniHladina"})
        EXPECT_FALSE(enabled(name)) << name;
    // Unticking the take-over box gives the row its own values, so the fields open up.
    card.findChild<QCheckBox*>("chckPrevzitZPuvodni")->setChecked(false);
    EXPECT_TRUE(enabled("curCenHodnota"));
    EXPECT_TRUE(enabled("chckFixniHladina"));
    card.setCanSave(false);
    EXPECT_FALSE(child<QPushButton>(card, "btnOK")->isEnabled());

    // F1 opens the card's help page, Ctrl+Q switches the purchase-price display.
    app().resFolder = builtProgramFolder() + "Res/";
    card.findChild<QAction*>("acNapoveda")->trigger();
    ASSERT_NE(TfrmNapoveda::current(), nullptr);
    EXPECT_EQ(TfrmNapoveda::current()->topic(), "pgCenSkup.htm");
    // The help window is reached through a static pointer and is separate from the card, so it is
    // closed here explicitly.
    TfrmNapoveda::current()->close();
    const bool shown = app().purchasePricesShown;
    // Switching the display asks a question first; this is the Yes to it.
    ui.confirmAnswers << true;
    card.findChild<QAction*>("acNakupniCeny")->trigger();
    // Compared with the state before the action and not with a fixed value, since the test does
    // not set the starting state.
    EXPECT_NE(app().purchasePricesShown, shown);
}

TEST_F(LevelWindows, GroupCardBuildsItsLevelListAndRefusesAFourthFixedLevel)
{
    // Four fixed levels, one more than a group may hold, and a computed one that must not count
    // towards the limit.
    for (const char* code : {"F1", "F2", "F3", "F4"})
        addLevel(code, 0, 0, 0, 0, true, true);
    addLevel("SL", 5, 0, 1, 2);

    QStringList seen;
    QString okRefused;
    // One choice from the level list in choose mode: stand on the code, press OK.
    const auto chooseLevel = [&](const QString& code) {
        // Put at the front so that the list opened by the next click gets this handler. `code` is
        // captured by copy, because the handler runs after chooseLevel has returned and its
        // argument is gone.
        ui.dialogs.prepend([&, code](QDialog& list) {
            auto* grid = list.findChild<QTableView*>("grCenHlad");
            EXPECT_FALSE(child<QPushButton>(list, "btnOK")->isHidden());
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                if (cell(grid, r, 0) == code)
                    grid->setCurrentIndex(grid->model()->index(r, 0));
            child<QPushButton>(list, "btnOK")->click();
            return list.result();
        });
    };
    ui.dialogs << [&](QDialog& card) {
        EXPECT_EQ(card.windowTitle(), "Karta cenové skupiny");
        auto* own = card.findChild<QCheckBox*>("chckVlastniNastav");
        auto* levelBox = card.findChild<QTableWidget*>("grCenHladAdd")->parentWidget();
        // Expected "1", "0", "1": the group starts with its own setting ticked, the margin field
        // disabled and the level box hidden. Unticking enables the margin field, and the level box
        // is shown by the time the levels have been added.
        seen << QString::number(own->isChecked())
             << QString::number(card.findChild<QWidget*>("curMarze")->isEnabled())
             << QString::number(levelBox->isHidden());
        own->setChecked(false);
        seen << QString::number(card.findChild<QWidget*>("curMarze")->isEnabled());
        QTest::keyClicks(card.findChild<QLineEdit*>("edtZkratka"), "vo");
        for (const char* code : {"SL", "F1", "F2", "F3", "F4"}) {
            chooseLevel(code);
            child<QPushButton>(card, "btnPridatHlad")->click();
        }
        auto* grid = card.findChild<QTableWidget*>("grCenHladAdd");
        seen << QString::number(levelBox->isHidden());
        // Column 0 is skipped. Each entry joins SL in row 0 with F1 in row 1, so a computed level
        // and a fixed one are compared column by column; the fixed one shows "[fixní]" where the
        // computed one has value, type and base price.
        for (int c = 1; c < grid->columnCount(); ++c)
            seen << grid->item(0, c)->text() + "/" + grid->item(1, c)->text();
        child<QPushButton>(card, "btnOK")->click();
        // The first OK is pressed with F1 to F4 in the group and must leave the card open, so that
        // a level can be taken out and OK pressed again.
        okRefused = card.result() == QDialog::Accepted ? "accepted" : "stayed";
        // Rows follow the order of adding: SL is 0, F1 is 1, F2 is 2. Without F2 three fixed
        // levels remain, which is the permitted maximum.
        grid->selectRow(2); // F2
        child<QPushButton>(card, "btnVyjmoutHlad")->click();
        child<QPushButton>(card, "btnOK")->click();
        return card.result();
    };
    // The result for this stored group is 0, whereas EditPriceLevel gives 1 for an accepted card.
    EXPECT_EQ(EditPriceGroup(CardMode::New), 0);
    EXPECT_EQ(seen,
              (QStringList{"1", "0", "1", "1", "0", "SL/F1", "5,00/[fixní]", "sleva/[fixní]",
                           "nákupní/[fixní]", "na desetníky/nezaokrouhlovat", "bez daně/s daní"}));
    EXPECT_EQ(okRefused, "stayed");
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{"Skupina může obsahovat maximálně 3 fixní hladiny."});
    // The code was typed as "vo" and is stored as "VO". Vlastni is 0 because the box was unticked.
    EXPECT_EQ(rows("SELECT Zkratka, Vlastni FROM CenSkup"), QStringList{"VO|0"});
    EXPECT_EQ(rows("SELECT Zkratka FROM CenSkupPol ORDER BY ID"),
              (QStringList{"SL", "F1", "F3", "F4"}));
}

TEST_F(LevelWindows, FixedLevelPriceDialog)
{
    FixedLevelPriceEntry entry;
    entry.level.zkratka = "FIX";
    entry.level.prepocitat = false;
    entry.level.sdph = true;
    entry.level.zaok = 1; // "na koruny"
    entry.rate = 21;
    entry.priceWithVat = 121;
    // Does not agree with 121 on purpose: the dialog must show 100,0000, which proves that the
    // second price is computed and not taken from the entry.
    entry.priceWithoutVat = 99;
    QStringList seen;
    ui.dialogs << [&](QDialog& d) {
        seen << d.findChild<QLineEdit*>("curCena2")->text()
             << d.findChild<QLabel*>("lblTyp")->text()
             << d.findChild<QLabel*>("lblVychCena")->text();
        auto* price = d.findChild<QDoubleSpinBox*>("curCena");
        price->selectAll();
        QTest::keyClicks(price, "242");
        // 242 - 242 x 0.1736 = 199.9888, rounded to 200. It is read before OK, so the second price
        // follows the typing.
        seen << d.findChild<QLineEdit*>("curCena2")->text();
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    EXPECT_EQ(EditFixedLevelPrice(entry), QDialog::Accepted);
    // 121 - 121 x 0.1736 = 99.9944, rounded to whole crowns.
    EXPECT_EQ(seen, (QStringList{"100,0000", "fixní", "fixní", "200,0000"}));
    EXPECT_EQ(double(entry.priceWithVat), 242);
    EXPECT_EQ(double(entry.priceWithoutVat), 200);
    // Also makes sure that the warning checked further down comes from the computed level.
    EXPECT_TRUE(ui.messages.isEmpty());

    // A computed level: its price cannot be typed.
    entry.level.prepocitat = true;
    entry.level.typHodnoty = 2;
    entry.level.hodnota = 12.5;
    // The level's price is now without VAT, so curCena holds 100 and curCena2 the price with 21 %
    // added, 121.
    entry.level.sdph = false;
    entry.level.zaok = 0;
    entry.priceWithoutVat = 100;
    seen.clear();
    ui.dialogs << [&](QDialog& d) {
        auto* price = d.findChild<QDoubleSpinBox*>("curCena");
        // The key is refused with a warning, and the field still reads 100,0000.
        QTest::keyClicks(price, "5");
        seen << price->text() << d.findChild<QLineEdit*>("curCena2")->text()
             << d.findChild<QLabel*>("lblTyp")->text()
             << d.findChild<QLabel*>("lblHodnota")->text();
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(EditFixedLevelPrice(entry), QDialog::Rejected);
    EXPECT_EQ(seen, (QStringList{"100,0000", "121,0000", "rabat", "12,50 %"}));
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{"Manuální změnu ceny lze provádět pouze u fixních hladin!"});
    EXPECT_EQ(double(entry.priceWithoutVat), 100);
}
