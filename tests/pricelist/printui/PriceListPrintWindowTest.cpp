// The window "Tisk - export ceníku" and the price column choice "Výběr ceny":
// the state rules of the controls, the checks of OK, the named settings, the
// last used settings, and the print window opened with the module of the output.
#include "pricelist/NamedSettings.h"
#include "pricelist/ui/TfrmTiskExpCeniku.h"
#include "pricelist/ui/TfrmVyberDealerCeny.h"
#include "printing/ui/TfrmTisk.h"
#include "store/AppState.h"
#include "store/Profile.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// The Czech literals hold UTF-8 text, which has to be decoded as such to compare equal to the
// texts of the controls.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives each test a firm database with two sheets, one group in the first sheet and one item in
// that group. The tests rely on these counts, for instance when they expect exactly one printed
// item or pick the second sheet by its row.
struct PriceListPrintWindow : FirmDatabaseFixture {
    qint64 sheetA = 0, sheetB = 0, groupA = 0;
    // The windows work on this object and write back to it, as settingId shows after a save, so it
    // has to outlive them. As a member it does.
    PriceListPrintSetup setup;

    // The base fixture comes first, because the steps below already use its databases. The ids
    // returned by add are then built into the later inserts, so the sheets must exist before the
    // group, and the group before the item.
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        sheetA = add(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Elektro', 1)"));
        sheetB = add(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Voda', 2)"));
        groupA = add(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (") +
                     QString::number(sheetA) + QStringLiteral(", 'Kabely', 'K', 0)"));
        add(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, PrCenaBDPH, PrCenaSDPH, "
                           "SazbaDPH, Nakladova) VALUES (") +
            QString::number(sheetA) + QStringLiteral(", ") + QString::number(groupA) +
            QStringLiteral(", 'CYKY 3x2,5', 20, 24.2, 21, 0)"));
    }
    // Undoes SetUp in reverse order. The print tables are reached through a function and not owned
    // by a window, so they are closed here as well, before the databases go.
    void TearDown() override
    {
        priceListPrintTables().close();
        db().global.close();
        FirmDatabaseFixture::TearDown();
    }
    // Returns the id of the inserted row, so it is meant for a single INSERT; other statements go
    // straight to firm.execute.
    qint64 add(const QString& sql)
    {
        firm.execute(sql);
        return firm.lastInsertId();
    }
    // Loads setup as if the print window were called from a price list standing on sheetA. Call it
    // before a window is built on setup; calling it again reloads the settings, which then start
    // from the last used state.
    void open(bool groupsOn = true)
    {
        PriceListPrintView view;
        view.currentSheet = int(sheetA);
        view.groupsOn = groupsOn;
        setup.open(view);
    }
    // Keeps the order of names, so the result can be compared with a whole list at once. Each name
    // must belong to a widget of w, because the found pointer is used directly. A control inside a
    // disabled parent counts as disabled too.
    static QStringList enabled(QWidget& w, const QStringList& names)
    {
        QStringList out;
        for (const QString& name : names)
            if (w.findChild<QWidget*>(name)->isEnabled())
                out << name;
        return out;
    }
};

// The order matters: enabled returns names in this order, and the tests compare whole lists.
const QStringList kStateControls = {"lblCena1",          "btnVyberCeny1",   "cbxTypCeny1",
                                    "edtNadpis6",        "chckTisknoutZPC", "chckLBVyberListu",
                                    "chckLBVyberSkupin", "grSkupiny",       "edtVlastniNadpis"};

TEST_F(PriceListPrintWindow, ControlsFollowTheChoicesAndTheGroupPanel)
{
    open();
    TfrmTiskExpCeniku window(setup);
    EXPECT_EQ(window.windowTitle(), S("Tisk - export ceníku"));
    EXPECT_TRUE(child<QRadioButton>(window, "rbAktualniList")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(window, "rbVsechnySkup")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(window, "rbTiskCeniku")->isChecked());
    EXPECT_EQ(child<QLabel>(window, "lblCena1")->text(), S("< neurčeno >"));
    EXPECT_EQ(child<QLabel>(window, "lblNazevNastaveni")->text(), S("<naposledy použité>"));
    EXPECT_EQ(child<QLabel>(window, "lblFiltrPol")->text(), S("vypnutý"));
    // In the starting state only the group panel is enabled; the other controls wait for the
    // choices made below.
    EXPECT_EQ(enabled(window, kStateControls), QStringList({"grSkupiny"}));
    EXPECT_FALSE(child<QAction>(window, "acUlozitSoucasny")->isEnabled());
    EXPECT_EQ(child<QListWidget>(window, "chckLBVyberSkupin")->item(0)->text(),
              S("(Elektro) • Kabely"));

    // The four clicks together must enable every control of the list. They use click, not
    // setChecked, so the controls react as they do to a user.
    child<QRadioButton>(window, "rbVybraneListy")->click();
    child<QRadioButton>(window, "rbVybraneSkup")->click();
    child<QCheckBox>(window, "chckDealersky")->click();
    child<QCheckBox>(window, "chckVlastniNadpis")->click();
    EXPECT_EQ(enabled(window, kStateControls), kStateControls);

    // Groups hidden in the price-list window: the group filter is off.
    PriceListPrintSetup hidden;
    PriceListPrintView view;
    view.groupsOn = false;
    hidden.open(view);
    TfrmTiskExpCeniku noGroups(hidden);
    EXPECT_FALSE(child<QWidget>(noGroups, "grSkupiny")->isEnabled());
    // Asks isHidden and not isVisible, because the windows are never shown in this part, and
    // isVisible would be false for both labels.
    EXPECT_FALSE(child<QLabel>(noGroups, "lblSkupinyVypnute")->isHidden());
    EXPECT_TRUE(child<QLabel>(window, "lblSkupinyVypnute")->isHidden());

    expectFitsLaptop(window, "pricelist-print");
}

TEST_F(PriceListPrintWindow, EnterIsOkAndEscapeCloses)
{
    open();
    {
        TfrmTiskExpCeniku window(setup);
        window.show();
        bool printWindow = false;
        // Each entry in ui.dialogs is a function that plays the user for one opened dialog, and
        // its return value becomes the result of that dialog.
        ui.dialogs << [&](QDialog&) {
            printWindow = true;
            return int(QDialog::Rejected);
        };
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_TRUE(printWindow);
        // The print window was rejected, yet this window ends as accepted: closing the print
        // window without printing does not undo OK.
        EXPECT_EQ(window.result(), int(QDialog::Accepted));
    }
    TfrmTiskExpCeniku window(setup);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PriceListPrintWindow, OkRefusesAnEmptySelectionAndStaysOpen)
{
    open();
    TfrmTiskExpCeniku window(setup);
    // The filter is on with no sheet ticked, which OK must refuse.
    child<QRadioButton>(window, "rbVybraneListy")->click();
    window.okClicked();
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information),
              QStringList({S("Vyberte alespoň jeden list nebo filtr vypněte.")}));
    // With a sheet ticked the first check passes, so the second OK gets as far as the check of the
    // groups.
    child<QListWidget>(window, "chckLBVyberListu")->item(1)->setCheckState(Qt::Checked);
    child<QRadioButton>(window, "rbVybraneSkup")->click();
    window.okClicked();
    // value(1) gives an empty text when there is no second message, so the test fails there
    // without reading past the list.
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information).value(1),
              S("Vyberte alespoň jednu skupinu nebo filtr vypněte."));
    // The result stays 0 because neither refusal closes the window, and the memo below is empty
    // because nothing is saved before the checks pass.
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_EQ(ProfileMemo(ProfileMode::Load, PriceListPrintSetup::LastUsedMemo), QString());
}

TEST_F(PriceListPrintWindow, OkOpensThePrintWindowOfTheOutputAndSavesTheLastUsedState)
{
    // The module code depends on both choices: 2 with groups and 3 without them, plus 100 when the
    // output is a file. Export without groups is therefore 103.
    struct Case {
        bool groupsOn;
        bool exportToFile;
        int code;
    };
    for (const Case c : {Case{true, false, 2}, Case{false, false, 3}, Case{true, true, 102},
                         Case{false, true, 103}}) {
        SCOPED_TRACE(c.code);
        // A new setup for each pass, but the last used settings saved by the previous pass carry
        // over. That is why the output is chosen explicitly in both directions below.
        PriceListPrintSetup s;
        PriceListPrintView view;
        view.currentSheet = int(sheetA);
        view.groupsOn = c.groupsOn;
        s.open(view);
        TfrmTiskExpCeniku window(s);
        child<QRadioButton>(window, c.exportToFile ? "rbExportCeniku" : "rbTiskCeniku")->click();
        // setChecked and not click: from the second pass on the box can already be ticked by the
        // saved settings, and a click would clear it.
        child<QCheckBox>(window, "chckVlastniNadpis")->setChecked(true);
        child<QLineEdit>(window, "edtVlastniNadpis")->setText(S("Jarní ceník"));
        // Neither starting value is an expected one, so the test also fails when no dialog opens
        // or a dialog of another class does.
        int openedCode = 0, items = -1;
        QString heading;
        ui.dialogs << [&](QDialog& d) {
            auto* print = dynamic_cast<TfrmTisk*>(&d);
            if (print)
                openedCode = print->registry().module().code;
            // The tables have to be read while the print window is open, since they are closed as
            // soon as it returns.
            items = priceListPrintTables().zasoby.rowCount();
            heading = priceListPrintTables().hlavicka.text(0, "NadpisCen");
            return int(QDialog::Rejected);
        };
        window.okClicked();
        EXPECT_EQ(openedCode, c.code);
        EXPECT_EQ(items, 1);
        EXPECT_EQ(heading, S("Jarní ceník"));
        EXPECT_EQ(window.result(), int(QDialog::Accepted));
        EXPECT_EQ(priceListPrintTables().zasoby.rowCount(), 0); // closed after the print window
        // Reads the settings back from the stored text and not from s, so the conversion to text
        // and back is covered too.
        const PriceListPrintSettings saved = PriceListPrintSettings::fromText(
            ProfileMemo(ProfileMode::Load, PriceListPrintSetup::LastUsedMemo));
        EXPECT_TRUE(saved.ownHeading);
        EXPECT_EQ(saved.ownHeadingText, S("Jarní ceník"));
    }
    // The next opening starts from the last used state.
    open();
    EXPECT_TRUE(setup.settings.ownHeading);
}

// Cancels the build at the first point where it lets messages run.
struct CancellingUi : ScriptedUi {
    void processEvents() override { app().cancelRequested = true; }
};

TEST_F(PriceListPrintWindow, CancelledBuildOpensNoPrintWindowButSavesAndCloses)
{
    // Together with the item of the fixture this makes 31 items. The cancel only takes effect if
    // the build calls processEvents at least once on the way.
    for (int i = 0; i < 30; ++i)
        add(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis) VALUES (") +
            QString::number(sheetA) + QStringLiteral(", ") + QString::number(groupA) +
            QStringLiteral(", 'Další')"));
    open();
    TfrmTiskExpCeniku window(setup);
    child<QCheckBox>(window, "chckNetisknoutNazev")->click();
    CancellingUi cancelling;
    bool printWindow = false;
    // Queued on cancelling, not on ui, so that a print window opened by mistake would be recorded.
    cancelling.dialogs << [&](QDialog&) {
        printWindow = true;
        return int(QDialog::Rejected);
    };
    window.okClicked();
    EXPECT_FALSE(printWindow);
    EXPECT_EQ(window.result(), int(QDialog::Accepted));
    // noSheetNames comes from the box ticked above, so finding it in the memo proves that this
    // window saved its state despite the cancel.
    EXPECT_TRUE(PriceListPrintSettings::fromText(
                    ProfileMemo(ProfileMode::Load, PriceListPrintSetup::LastUsedMemo))
                    .noSheetNames);
}

TEST_F(PriceListPrintWindow, NamedSettingsSaveLoadAndStandard)
{
    open();
    TfrmTiskExpCeniku window(setup);
    child<QRadioButton>(window, "rbVybraneListy")->click();
    child<QListWidget>(window, "chckLBVyberListu")->item(1)->setCheckState(Qt::Checked);
    child<QCheckBox>(window, "chckDealersky")->click();
    child<QLineEdit>(window, "edtNadpis2")->setText(S("Velkoobchod"));
    // Plays the dialog that asks for the name of the new setting.
    ui.dialogs << [](QDialog& d) {
        child<QLineEdit>(d, "edtNazev")->setText(S("Pro dealery"));
        return int(QDialog::Accepted);
    };
    window.saveUnderNew();
    EXPECT_EQ(child<QLabel>(window, "lblNazevNastaveni")->text(), S("Pro dealery"));
    EXPECT_TRUE(child<QAction>(window, "acUlozitSoucasny")->isEnabled());
    const qint64 id = setup.settingId;
    ASSERT_GT(id, 0);
    // Reads the setting by its id from the store, independent of what the window holds. Columns
    // count from 0, so the heading typed into edtNadpis2 is columns[1].
    const PriceListPrintSettings stored =
        PriceListPrintSettings::fromText(NamedSettings::value(id));
    EXPECT_EQ(stored.sheets, SheetChoice::Selected);
    EXPECT_EQ(stored.sheetIds, QList<qint64>({sheetB}));
    EXPECT_EQ(stored.columns[1].heading, S("Velkoobchod"));

    // Standard after the question; No keeps everything.
    window.standard();
    EXPECT_TRUE(child<QCheckBox>(window, "chckDealersky")->isChecked());
    ui.confirmAnswers << true;
    window.standard();
    EXPECT_FALSE(child<QCheckBox>(window, "chckDealersky")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(window, "rbAktualniList")->isChecked());
    EXPECT_EQ(child<QListWidget>(window, "chckLBVyberListu")->item(1)->checkState(), Qt::Unchecked);

    // Loading the named setting restores it.
    ui.dialogs << [](QDialog&) { return int(QDialog::Accepted); }; // the chooser, on its first row
    window.loadNamed();
    EXPECT_TRUE(child<QCheckBox>(window, "chckDealersky")->isChecked());
    EXPECT_EQ(child<QListWidget>(window, "chckLBVyberListu")->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(child<QLineEdit>(window, "edtNadpis2")->text(), S("Velkoobchod"));

    // A named setting whose row was deleted meanwhile loads as the standard state.
    firm.execute(QStringLiteral("DELETE FROM Filtry"));
    setup.LoadPriceListSettings(id);
    EXPECT_EQ(setup.settings, PriceListPrintSettings());
}

TEST_F(PriceListPrintWindow, PriceColumnChoice)
{
    // The dialog looks levels up by code, so VO must exist before the dialogs below open with it.
    add(QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis) VALUES ('VO', 'Velkoobchod')"));
    open();
    TfrmTiskExpCeniku window(setup);
    child<QCheckBox>(window, "chckDealersky")->click();

    {
        TfrmVyberDealerCeny dialog(S("1. sloupec"), S("VO"));
        EXPECT_TRUE(child<QRadioButton>(dialog, "rbCenHladina")->isChecked());
        EXPECT_EQ(child<QLineEdit>(dialog, "edtZkratka")->text(), QStringLiteral("VO"));
        expectFitsLaptop(dialog, "pricelist-print-column");
    }

    // The basic price, then "netisknout".
    ui.dialogs << [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("Výběr ceny"));
        EXPECT_EQ(child<QGroupBox>(d, "grSloupec")->title(), S("2. sloupec"));
        child<QRadioButton>(d, "rbZakladniCena")->click();
        EXPECT_FALSE(child<QToolButton>(d, "btnVyberHladinu")->isEnabled());
        return int(QDialog::Accepted);
    };
    // The argument counts columns from 0, while the title and the labels count from 1:
    // chooseColumn(1) is "2. sloupec" and lblCena2.
    window.chooseColumn(1);
    EXPECT_EQ(child<QLabel>(window, "lblCena2")->text(), S("zákl. prodejní"));
    // Cancelling the dialog must leave the chosen price of the column as it was.
    ui.dialogs << [](QDialog&) { return int(QDialog::Rejected); };
    window.chooseColumn(1);
    EXPECT_EQ(child<QLabel>(window, "lblCena2")->text(), S("zákl. prodejní"));

    // A level: OK without one says so and stays; with one the column takes its code.
    ui.dialogs << [](QDialog& d) {
        auto& dialog = static_cast<TfrmVyberDealerCeny&>(d);
        child<QRadioButton>(d, "rbCenHladina")->click();
        child<QPushButton>(d, "btnOK")->click();
        // A result of 0 means that the refused OK did not close the dialog, so the same dialog can
        // go on and receive a level.
        EXPECT_EQ(d.result(), 0);
        dialog.setLevel(7, QStringLiteral("VO"));
        child<QPushButton>(d, "btnOK")->click();
        // Passes on the result the dialog set itself, so a second refusal would reach chooseColumn
        // as a cancel.
        return d.result();
    };
    window.chooseColumn(1);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information), QStringList({S("Vyberte cenovou hladinu.")}));
    EXPECT_EQ(child<QLabel>(window, "lblCena2")->text(), QStringLiteral("VO"));

    // A level kept from the settings is found by its code.
    QString code;
    ui.dialogs << [](QDialog& d) {
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    // The stored "vo" matches the level VO regardless of case, and OK works without choosing
    // again. The code comes back as it was written, not in the spelling of the table.
    EXPECT_GT(ChoosePriceColumn(S("2. sloupec"), QStringLiteral("vo"), code), 0);
    EXPECT_EQ(code, QStringLiteral("vo"));
    ui.dialogs << [](QDialog& d) {
        child<QRadioButton>(d, "rbNetisknout")->click();
        return int(QDialog::Accepted);
    };
    // The return value carries the kind of choice: above 0 for a level, -1 for a column that is
    // not printed.
    EXPECT_EQ(ChoosePriceColumn(S("2. sloupec"), QStringLiteral("VO"), code), -1);
}

} // namespace
