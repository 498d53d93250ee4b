// The offer list window through OpenOfferList and the main window's "Nabídky": the
// buttons by the rows and the filter, the filter dialog's inputs and checks, the
// totals window, the legend and the Zisk column under the purchase-price switch.
#include "tests/offers/list/OfferListFixture.h"

#include "app/ui/MainWindows.h"
#include "app/ui/TfrmMain.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/TfrmNabFiltr.h"
#include "offers/ui/TfrmNabidky.h"
#include "offers/ui/TfrmSoucetCen.h"
#include "printing/ui/TfrmExpXML.h"
#include "store/DatasetModel.h"
#include "store/ui/ListGrid.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Kind = Ui::MessageKind;

namespace {

// Drives the real windows without a user. A test queues a script for a dialog, and the script runs
// when the program opens that dialog; scripts queued inside another script serve the dialogs
// opened from that window.
struct OfferListWindowTest : OfferListFixture {
    // The window goes first, while the list and the store it shows still exist; deleting a null
    // pointer does nothing, so a test that opened no window is fine too. The price switch is set
    // back because the Ctrl+Q test turns it off and would otherwise affect the tests after it. The
    // base class cleans up last.
    void TearDown() override
    {
        delete offerListWindow();
        app().purchasePricesShown = true;
        OfferListFixture::TearDown();
    }

    // The names come out in the fixed order of this table, so a test can compare the result with a
    // plain list.
    static QStringList enabledButtons(TfrmNabidky& w)
    {
        QStringList names;
        for (const char* name :
             {"btnStorno", "btnPridat", "btnOpravit", "btnKopirovat", "btnVyjmout", "btnObnovit",
              "btnFiltr", "btnTisk", "btnOstatni", "btnNapoveda"})
            if (child<QToolButton>(w, name)->isEnabled())
                names << QLatin1String(name);
        return names;
    }
    // Runs `body` on the shown dialog of type T instead of the user.
    template <typename T> void whenShown(const std::function<int(T&)>& body)
    {
        // The body is captured by copy because this function returns long before the dialog opens.
        // Local variables that a body itself captures by reference must still live at that time,
        // which they do while the test function waits in OpenOfferList or in a click.
        ui.dialogs.enqueue([body](QDialog& dialog) {
            auto* window = qobject_cast<T*>(&dialog);
            EXPECT_NE(window, nullptr) << dialog.objectName().toStdString();
            // Reports a dialog of another type as rejected, so the program can carry on and the
            // test ends with a failure instead of using a null pointer.
            if (!window)
                return int(QDialog::Rejected);
            // Visibility checks and key presses need a window that is really shown and active, and
            // pending events have to be handled before the body looks at it.
            window->show();
            QApplication::setActiveWindow(window);
            QApplication::processEvents();
            const int result = body(*window);
            window->hide();
            return result;
        });
    }
};

} // namespace

TEST_F(OfferListWindowTest, FilterFromTheDialogNarrowsTheListAndMarksTheButton)
{
    offer({.doklad = "N1", .state = 3});
    offer({.doklad = "N2", .state = 1});
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Seznam nabídek"));
        EXPECT_EQ(enabledButtons(w).size(), 10);
        QToolButton* filter = child<QToolButton>(w, "btnFiltr");
        EXPECT_EQ(filter->text(), QStringLiteral("Filtr"));

        // The dialog: inputs follow their check boxes; an empty text is refused.
        whenShown<TfrmNabFiltr>([&](TfrmNabFiltr& f) {
            // A filter that was not used before starts as active, with its conditions off.
            EXPECT_TRUE(child<QCheckBox>(f, "chckAktivni")->isChecked());
            auto* text = f.findChild<QLineEdit*>("edtFirmaText");
            EXPECT_FALSE(text->isEnabled());
            child<QCheckBox>(f, "chckFirmaText")->setChecked(true);
            EXPECT_TRUE(text->isEnabled());
            EXPECT_EQ(text->maxLength(), 50);
            // The first OK is meant to fail: the text condition is checked but empty. The dialog
            // must stay open, so the same script can correct the input and press OK again.
            f.findChild<QPushButton*>("btnOK")->click();
            EXPECT_EQ(ui.texts(Kind::Warning),
                      QStringList{"Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto "
                                  "položku vypněte."});
            EXPECT_TRUE(f.isVisible());
            // Takes the refused condition away; otherwise the second OK would be stopped by the
            // same warning.
            child<QCheckBox>(f, "chckFirmaText")->setChecked(false);
            child<QCheckBox>(f, "chckStav")->setChecked(true);
            // Position 3 in the combo box stands for state 3, the state of N1.
            f.findChild<QComboBox*>("cbStav")->setCurrentIndex(3);
            f.findChild<QPushButton*>("btnOK")->click();
            // Hands back what the buttons set, so the list window gets the same answer as from a
            // user.
            return f.result();
        });
        // The click opens the dialog and returns after its script has run, which is why the script
        // is queued first and the list can be checked right away.
        filter->click();
        EXPECT_EQ(listed(), QStringList{"N1"});
        EXPECT_EQ(filter->text(), QStringLiteral("Filtr !"));
        EXPECT_TRUE(filter->font().bold());
        // Checks the grid as well as the list, since the grid has its own model and must follow
        // the filter.
        EXPECT_EQ(w.grid()->model()->rowCount(), 1);

        // Storno drops what was edited: the next opening shows the last OK.
        whenShown<TfrmNabFiltr>([&](TfrmNabFiltr& f) {
            EXPECT_TRUE(child<QCheckBox>(f, "chckStav")->isChecked());
            // An edit that is then abandoned. The next script finds this box checked again, which
            // proves that the change was not kept.
            child<QCheckBox>(f, "chckAktivni")->setChecked(false);
            f.reject();
            return f.result();
        });
        filter->click();
        EXPECT_EQ(listed(), QStringList{"N1"});

        // Inactive: everything again, the plain caption.
        whenShown<TfrmNabFiltr>([&](TfrmNabFiltr& f) {
            EXPECT_TRUE(child<QCheckBox>(f, "chckAktivni")->isChecked());
            child<QCheckBox>(f, "chckAktivni")->setChecked(false);
            f.findChild<QPushButton*>("btnOK")->click();
            return f.result();
        });
        filter->click();
        EXPECT_EQ(listed().size(), 2);
        EXPECT_EQ(filter->text(), QStringLiteral("Filtr"));
        w.reject();
        return w.result();
    });
    // Starts everything queued above and returns when the list window is closed, so the checks
    // below see the state after closing.
    OpenOfferList(ListWindowMode::Browse, true);
    EXPECT_TRUE(
        ui.workingTexts.contains(QStringLiteral("Načítám seznam Nabídek\rprosím čekejte...")));
    EXPECT_FALSE(list().isOpen());
    // An empty queue proves that each script was used. If a button had failed to open its dialog,
    // the expectations inside its script would not have run and could not have failed.
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

TEST_F(OfferListWindowTest, RowCommandsFollowTheRowsAndTheOtherMenuOffersTheTotals)
{
    const qint64 a =
        offer({.doklad = "N1", .state = 0, .withoutVat = 1000, .withVat = 1210, .profit = 234.5});
    // Two million makes the totals long enough to show the grouping of thousands.
    offer({.doklad = "N2", .state = 3, .withoutVat = 2000000, .withVat = 2420000, .profit = 1});
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        QMenu* menu = child<QToolButton>(w, "btnOstatni")->menu();
        // An ASSERT cannot be used here: it returns without a value, while this function has to
        // return a dialog result. The failure is recorded and the window closed by hand.
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return int(QDialog::Rejected);
        }
        QStringList entries;
        for (QAction* act : menu->actions())
            entries << act->text() + (act->isEnabled() ? "" : " [disabled]");
        EXPECT_EQ(entries, (QStringList{"Součet", "Export do XML", "Nová verze (Alt+V)"}));

        // Totals of all rows, then of a state; Ctrl+Q hides and shows the profit.
        whenShown<TfrmSoucetCen>([&](TfrmSoucetCen& t) {
            EXPECT_EQ(t.windowTitle(), QStringLiteral("Součet cen"));
            EXPECT_EQ(t.groupList()->currentText(), QStringLiteral("všechny nabídky"));
            EXPECT_EQ(t.groupList()->count(), 8);
            EXPECT_EQ(t.countText(), QStringLiteral("2"));
            EXPECT_EQ(t.withVatText(), QString::fromUtf8("2\u00A0421\u00A0210,00"));
            // Position 0 holds all offers, so the states are shifted by one: position 1 shows
            // state 0, here N1 with 1000 and a profit of 234.5.
            t.groupList()->setCurrentIndex(1); // rozpracované
            EXPECT_EQ(t.countText(), QStringLiteral("1"));
            EXPECT_EQ(t.withoutVatText(), QString::fromUtf8("1\u00A0000,00"));
            EXPECT_EQ(t.profitText(), QStringLiteral("234,50"));
            EXPECT_TRUE(t.profitShown());
            // Switching the profit asks a question in both directions, so each key press needs its
            // own answer queued beforehand.
            ui.confirmAnswers.enqueue(true);
            QTest::keyClick(&t, Qt::Key_Q, Qt::ControlModifier);
            EXPECT_FALSE(t.profitShown());
            ui.confirmAnswers.enqueue(true);
            QTest::keyClick(&t, Qt::Key_Q, Qt::ControlModifier);
            EXPECT_TRUE(t.profitShown());
            return int(QDialog::Rejected);
        });
        // The first entry is "Součet", as the comparison of the entries above has established.
        menu->actions().first()->trigger();

        // Deleting the last offers leaves only the commands that need no row.
        ui.confirmAnswers.enqueue(true);
        // With both rows marked, one answer covers the whole deletion and the list ends up empty.
        w.grid()->markAll();
        child<QToolButton>(w, "btnVyjmout")->click();
        EXPECT_EQ(rowsOf(a), 0);
        // Edit, copy, delete, print and the other menu are disabled, as they work on a row;
        // adding, refreshing and filtering still make sense in an empty list.
        EXPECT_EQ(enabledButtons(w),
                  (QStringList{"btnStorno", "btnPridat", "btnObnovit", "btnFiltr", "btnNapoveda"}));
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

TEST_F(OfferListWindowTest, ExportToXmlWritesTheMarkedOffersFromTheLastMarkToTheFirst)
{
    offer({.doklad = "N1"});
    offer({.doklad = "N2"});
    offer({.doklad = "N3"});
    const QString file = tmp.file(QStringLiteral("nabidky.xml"));
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        // setMarked() takes a position in the sorted list, not an id: 0 is N1 and 2 is N3. N2
        // stays unmarked to show that it is left out.
        OfferList::query().setMarked(0, true); // N1, then N3
        OfferList::query().setMarked(2, true);
        whenShown<TfrmExpXML>([&](TfrmExpXML& x) {
            child<QLineEdit>(x, "edtSoubor")->setText(file);
            child<QPushButton>(x, "btnOK")->click();
            return x.result();
        });
        child<QAction>(w, "acExportXML")->trigger();
        // Checked while the list window is still open, so a failure points to the export dialog
        // not having been shown.
        EXPECT_TRUE(ui.dialogs.isEmpty());
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    const qsizetype n1 = xml.indexOf("<Doklad>N1</Doklad>");
    const qsizetype n3 = xml.indexOf("<Doklad>N3</Doklad>");
    // indexOf() returns -1 for a text that is not there. Without the checks against 0, a file
    // lacking N3 would pass the order check, because n1 would still be greater than -1.
    EXPECT_GE(n1, 0);
    EXPECT_GT(n1, n3);
    EXPECT_GE(n3, 0);
    // Two elements for two marks, so the unmarked N2 was not written.
    EXPECT_EQ(xml.count("<Nabidka>"), 2);
}

TEST_F(OfferListWindowTest, LegendAndProfitColumnFollowTheirSwitches)
{
    offer({.doklad = "N1", .profit = 99});
    // Set before the window opens, as it decides whether the legend is shown at the start.
    firmProfile().legendShown = true;
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        auto* legend = w.findChild<QWidget*>("panLegenda");
        EXPECT_TRUE(legend->isVisible());
        const QStringList texts = [&] {
            QStringList t;
            for (QLabel* l : legend->findChildren<QLabel*>())
                t << l->text();
            return t;
        }();
        EXPECT_TRUE(texts.contains("Legenda:"));
        EXPECT_TRUE(texts.contains("červená přeškrtnutá"));
        // Hides the legend at once; whether the choice also reached the profile is checked after
        // the window has closed.
        child<QCheckBox>(w, "chckLegenda")->setChecked(false);
        EXPECT_FALSE(legend->isVisible());

        // Ctrl+Q blanks the Zisk column and its title; the column stays in place.
        DatasetModel* model = w.grid()->datasetModel();
        // Found by field name, since the position depends on the layout. The same index is used
        // again after the switch, when the title is empty and could no longer identify the column.
        const int zisk = model->columnOfField("Zisk");
        EXPECT_GE(zisk, 0);
        EXPECT_EQ(model->headerData(zisk, Qt::Horizontal).toString(), "Zisk");
        ui.confirmAnswers.enqueue(true); // "Opravdu chcete vypnout zobrazování ..."
        QTest::keyClick(w.grid(), Qt::Key_Q, Qt::ControlModifier);
        // The switch belongs to the application, not to this window, so it outlasts the window and
        // the second opening below finds it off.
        EXPECT_FALSE(app().purchasePricesShown);
        EXPECT_TRUE(w.grid()->isBlanked("Zisk"));
        EXPECT_EQ(model->headerData(zisk, Qt::Horizontal).toString(), "");
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
    EXPECT_FALSE(firmProfile().legendShown);

    // The next opening hides the legend and keeps the blank column.
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        // Nothing is pressed in this second window: both results come from what the first one left
        // in the profile and in the application.
        EXPECT_FALSE(w.findChild<QWidget*>("panLegenda")->isVisible());
        EXPECT_TRUE(w.grid()->isBlanked("Zisk"));
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
}

TEST_F(OfferListWindowTest, MainWindowButtonOpensTheList)
{
    offer({.doklad = "N1"});
    TfrmMain main;
    MainWindows windows(&main);
    // The checks inside the script run only if the window opens. This flag turns a click without
    // any effect into a failure.
    bool opened = false;
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        opened = true;
        EXPECT_EQ(w.grid()->model()->rowCount(), 1);
        w.reject();
        return w.result();
    });
    // The one test here that goes through the main window's button instead of calling
    // OpenOfferList itself.
    main.findChild<QToolButton*>("btnNabidky")->click();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(list().isOpen()); // closed again afterwards
}

TEST_F(OfferListWindowTest, FirmChosenFromTheAddressListFiltersByItsNumber)
{
    offer({.doklad = "N1", .firm = "Alfa", .address = 7});
    offer({.doklad = "N2", .firm = "Alfa", .address = 8}); // the same name, another address
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        whenShown<TfrmNabFiltr>([&](TfrmNabFiltr& f) {
            auto* firm = f.findChild<QLineEdit*>("edtFirma");
            auto* choose = f.findChild<QPushButton*>("btnVyberFirmy");
            EXPECT_EQ(firm->text(), QStringLiteral("vyberte z adresáře firem >>>"));
            EXPECT_TRUE(firm->isReadOnly());
            EXPECT_FALSE(choose->isEnabled());
            // The choose button follows this box, so it has to be checked before the click below
            // can do anything.
            child<QCheckBox>(f, "chckFirma")->setChecked(true);
            // Stands in for the address list: it fills in the number and the name and returns true
            // for "chosen", so no further dialog is needed.
            f.setFirmChooser([](qint64& id, QString& name) {
                id = 7;
                name = QStringLiteral("Alfa");
                return true;
            });
            choose->click();
            EXPECT_EQ(firm->text(), QStringLiteral("Alfa"));
            f.findChild<QPushButton*>("btnOK")->click();
            return f.result();
        });
        child<QToolButton>(w, "btnFiltr")->click();
        // Both offers carry the name Alfa, so a filter by name would list two; only the number 7
        // tells them apart.
        EXPECT_EQ(listed(), QStringList{"N1"});
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

TEST_F(OfferListWindowTest, TitleClickSortsTheFilteredListAndTheLayoutIsKept)
{
    offer({.doklad = "N1", .state = 1, .withVat = 300});
    const qint64 b = offer({.doklad = "N2", .state = 1, .withVat = 100});
    offer({.doklad = "N3", .state = 3, .withVat = 50});
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        offerList().applyFilter({.byState = true, .state = 1});
        // The filter was set on the list directly, not through the window's button, so the grid
        // has to be told to read the rows again.
        w.grid()->reload();
        QHeaderView* header = w.grid()->horizontalHeader();
        DatasetModel* model = w.grid()->datasetModel();
        // "Popis" does not sort; "Celkem s DPH" does and moves to the front.
        Q_EMIT header->sectionClicked(model->columnOfField("Popis"));
        // Still in the order of document numbers: a click on a title that does not sort leaves the
        // list as it was.
        EXPECT_EQ(listed(), (QStringList{"N1", "N2"}));
        Q_EMIT header->sectionClicked(model->columnOfField("Celkem"));
        // 100 comes before 300. N3 with 50 would be first if the sort had dropped the filter.
        EXPECT_EQ(listed(), (QStringList{"N2", "N1"}));
        EXPECT_EQ(w.grid()->firstColumnField(), QStringLiteral("Celkem"));
        // Typing finds in the sort field.
        QTest::keyClicks(w.grid(), "10");
        // "10" is the beginning of 100, the amount of N2.
        EXPECT_EQ(currentId(), b);
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
    // The sort field is stored in capitals, while the saved layout below keeps the field name as
    // Celkem; the two are not interchangeable in a plain comparison.
    EXPECT_EQ(firmProfile().offerSortField, QStringLiteral("CELKEM"));
    EXPECT_EQ(firmProfile().offerId, b);
    // Stops the test here when no layout was saved, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(firmProfile().offerList.saved().isEmpty());
    EXPECT_EQ(firmProfile().offerList.saved().first().fieldName, QStringLiteral("Celkem"));
}

TEST_F(OfferListWindowTest, BoldDatesOfExpiredOffersFitTheirColumns)
{
    offer({.doklad = "N1"});
    whenShown<TfrmNabidky>([&](TfrmNabidky& w) {
        // The width is measured in bold because expired offers are drawn bold, and bold text is
        // usually wider than the grid's normal font.
        QFont bold = w.grid()->font();
        bold.setBold(true);
        // A date with two digits for both day and month, the longest form a date takes in these
        // columns.
        const int text = QFontMetrics(bold).horizontalAdvance(QStringLiteral("28.12.2026"));
        for (const char* field : {"DatVystaveni", "DatPlatnosti"}) {
            const int column = w.grid()->datasetModel()->columnOfField(QLatin1String(field));
            // Reports an unknown field by name, rather than leaving just a puzzling width from an
            // invalid column.
            EXPECT_GE(column, 0) << field;
            EXPECT_GT(w.grid()->columnWidth(column), text + 4) << field;
        }
        w.reject();
        return w.result();
    });
    OpenOfferList(ListWindowMode::Browse, true);
}

TEST(OfferFilterDialog, DatesAndAmountsAreTakenAsTyped)
{
    ScriptedUi ui;
    TfrmNabFiltr f;
    expectFitsLaptop(f, "offer-filter");
    // Keyboard focus needs an active window, and the typing below depends on focus.
    QApplication::setActiveWindow(&f);
    // Switches on the conditions first, so that their input fields can be typed into.
    for (const char* name : {"chckAktivni", "chckVystaveni", "chckPlatnosti", "chckCastka"})
        f.findChild<QCheckBox*>(name)->setChecked(true);
    // Replaces the content of a field the way a user does: select all, delete, type, then leave
    // with Tab. Leaving matters, because that is when the field takes over the text and can
    // complain about it.
    auto type = [](QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    };
    type(f.findChild<QWidget*>("dtVystaveniOd"), "15.1.27");
    type(f.findChild<QWidget*>("dtVystaveniDo"), "31.12.2027");
    // A space between thousands and a decimal comma here, a decimal point in the next field; both
    // ways of writing must be understood.
    type(f.findChild<QWidget*>("edtCastkaOd"), "1 234,5");
    type(f.findChild<QWidget*>("edtCastkaDo"), "99999.9");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join('|').toStdString();
    type(f.findChild<QWidget*>("dtPlatnostiOd"), ""); // a filter date cannot be empty
    EXPECT_EQ(ui.texts(), QStringList{"Datum musí být vyplněno."});
    const OfferFilter typed = f.current();
    // The two-digit year 27 is read as 2027, not 1927.
    EXPECT_EQ(typed.issuedFrom, QDate(2027, 1, 15));
    EXPECT_EQ(typed.issuedTo, QDate(2027, 12, 31));
    // The emptied field did not stay empty: after the warning it holds today's date, so the filter
    // still gets a valid one.
    EXPECT_EQ(typed.validFrom, QDate::currentDate());
    EXPECT_DOUBLE_EQ(typed.amountFrom, 1234.5);
    EXPECT_DOUBLE_EQ(typed.amountTo, 99999.9);
}
