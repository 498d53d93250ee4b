/*
 * These tests drive the import wizard in two ways: through the bare ImportWizard, where page,
 * buttons and protocol lines are read directly, and through the windows, where widgets are clicked
 * and looked up by object name. Most tests store a definition in the fixture's firm database, step
 * through the pages, and compare the page, the messages and the resulting rows. Next steps may
 * start a run, so each takes the ProtocolLines object that receives the run's output. The last two
 * tests cover the definition window and the folder its file dialog starts in, which is remembered
 * outside the windows.
 */
#include "import/ImportWizard.h"
#include "import/ui/TfrmImportMain.h"
#include "import/ui/TfrmImportNastaveni.h"
#include "store/DialogFolders.h"
#include "store/FirmProfile.h"
#include "tests/import/run/ImportRunFixture.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/Widgets.h"
#include "tools/MoneySample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

using Kind = Ui::MessageKind;

struct ImportWizardTest : ImportRunFixture {
    // Saves the settings as their text form and takes the kind from them, so row and settings
    // cannot disagree. Returns the new row's ID, which a test can put in firmProfile().importId.
    qint64 store(const ImportDefinitionSettings& s, const QString& name)
    {
        return InsertImportDefinition(s.kind, name, "popis " + name, SaveImportSettings(s));
    }
};

// The steps of "Další >" and "< Zpět" through the pages, with the buttons each
// page shows, and a run that fails shows the error label.
TEST_F(ImportWizardTest, PagesButtonsAndARun)
{
    addItem("A", "původní", 8);
    supplier({{"A", "změněno", 9, 21}, {"N1", "nová", 1, 21}});
    store(priceListDefinition(), "první");
    const qint64 second = store(priceListDefinition(), "druhá");
    // Remembers the second definition, so the check of the list below cannot pass merely because
    // the first row is selected by default.
    firmProfile().importId = int(second);

    ImportWizard w;
    w.open();
    ProtocolLines p;
    EXPECT_EQ(w.page(), ImportWizard::Welcome);
    // Both must be hidden: the "or" is true if either button shows, and the check fails then.
    EXPECT_FALSE(w.buttons().back || w.buttons().cancel);
    EXPECT_TRUE(w.buttons().next && w.buttons().close);
    w.next(p);
    EXPECT_EQ(w.page(), ImportWizard::Definitions);
    EXPECT_TRUE(w.buttons().back);
    EXPECT_EQ(w.definitions().text("Nazev"), "druhá"); // the one last run
    w.back();
    EXPECT_EQ(w.page(), ImportWizard::Welcome);
    w.next(p);
    // Moves the selection away from the remembered definition; the next step must then use this
    // row and store its ID, 1, as the remembered one, before anything has run.
    w.definitions().locate("Nazev", "první");
    w.next(p);
    EXPECT_EQ(w.page(), ImportWizard::BeforeStart);
    EXPECT_EQ(w.sourceFile, file);
    EXPECT_EQ(firmProfile().importId, 1);

    // An empty file field is refused; another file is used for this run only.
    w.sourceFile.clear();
    w.next(p);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{"Zadejte název zdrojového souboru."});
    EXPECT_EQ(w.page(), ImportWizard::BeforeStart);
    // This file is never created, so the run starts and fails: the wizard still moves on to the
    // protocol page and reports the error there.
    w.sourceFile = tmp.file("chybi.csv");
    w.next(p);
    EXPECT_EQ(w.page(), ImportWizard::Protocol);
    EXPECT_TRUE(w.errorLabelVisible());
    EXPECT_FALSE(w.buttons().next || w.buttons().back || w.buttons().cancel);
    EXPECT_TRUE(w.buttons().close);
    EXPECT_EQ(p.texts(ImportProtocol::Red), QStringList{"!CHYBA - zdrojový soubor neexistuje"});
    // The stored settings keep the original file name, so the name typed for one run did not leak
    // into the definition. The line end is part of the text searched for, so a longer name with
    // the same beginning would not match.
    EXPECT_TRUE(firm.scalar("SELECT Nastaveni FROM Import WHERE ID = 1")
                    .toString()
                    .contains("DBFileName=" + file + "\r\n"));
}

// Starts with no stored definitions: the list buttons are off and the next step gives only a hint.
// A definition of kind 10 then leads to the Money page instead of BeforeStart.
TEST_F(ImportWizardTest, AnEmptyListStaysOnTheListAndAnOfferDefinitionGoesToItsPage)
{
    ImportWizard w;
    w.open();
    ProtocolLines p;
    w.next(p);
    EXPECT_FALSE(w.listButtonsEnabled());
    w.next(p);
    EXPECT_EQ(ui.texts(Kind::Information),
              QStringList{"Seznam je zatím prázdný - tlačítkem \"Přidat\" nejprve nastavte "
                          "parametry importu."});
    // The row is inserted past the wizard, so the list page is left and entered again below before
    // the row is expected in it. The folder "rok" is never created, which makes the later run
    // fail.
    InsertImportDefinition(10, "Money", "", "YearPath=" + tmp.file("rok") + "\r\nImportPC=0");
    w.back();
    w.next(p);
    // Drops the hint about the empty list, so the check below sees only messages from the step
    // that follows.
    ui.clear();
    w.next(p);
    EXPECT_EQ(w.page(), ImportWizard::Money);
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_TRUE(w.buttons().back && w.buttons().next);
    w.back();
    EXPECT_EQ(w.page(), ImportWizard::Definitions);
    w.next(p);
    // "Další >" on page 2 runs the offer import; its files are missing here.
    w.next(p);
    EXPECT_EQ(w.page(), ImportWizard::Protocol);
    EXPECT_TRUE(w.errorLabelVisible());
    EXPECT_TRUE(w.buttons().close && !w.buttons().next && !w.buttons().back);
    // YearPath was stored without a final slash, yet the message shows the file inside the folder:
    // the separator is added when the path is put together.
    EXPECT_EQ(p.texts(ImportProtocol::Red),
              QStringList{"!CHYBA - soubor " + tmp.file("rok/") + "ObSezObj.dat neexistuje"});
}

// The windows follow the wizard: the protocol page shows the lines in their
// styles and only "Zavřít" remains after the run.
TEST_F(ImportWizardTest, TheWindowShowsTheRunAndItsProtocol)
{
    supplier({{"A", "nová", 9, 21}});
    store(priceListDefinition(), "ceník");
    TfrmImportMain window;
    window.wizard().open();
    // The test opened the wizard directly and not by a click, so the widgets have to be brought in
    // line with its state by hand.
    window.refresh();
    expectTabFollowsLayout(window, "import-welcome");
    saveScreenshot(window, "import-welcome"); // the wizard's first page and its text
    auto* next = window.findChild<QPushButton*>("btnDalsi");
    auto* close = window.findChild<QPushButton*>("btnZavrit");
    auto* cancel = window.findChild<QPushButton*>("btnPrerusit");
    auto* back = window.findChild<QPushButton*>("btnZpet");
    // Stops here if a button is missing, since the pointers are dereferenced from now on.
    ASSERT_TRUE(next && close && cancel && back);
    // isHidden() reports the button's own state even when the window is not on screen; isVisible()
    // would be false for every child then.
    EXPECT_TRUE(!next->isHidden() && !close->isHidden() && cancel->isHidden() && back->isHidden());
    next->click();
    next->click();
    // The stack's index is compared with the wizard's page value, so the pages in pcPruvodce must
    // stay in the order of that enumeration.
    EXPECT_EQ(window.findChild<QStackedWidget*>("pcPruvodce")->currentIndex(),
              int(ImportWizard::BeforeStart));
    next->click();
    EXPECT_EQ(window.findChild<QStackedWidget*>("pcPruvodce")->currentIndex(),
              int(ImportWizard::Protocol));
    EXPECT_TRUE(next->isHidden() && back->isHidden() && cancel->isHidden());
    EXPECT_FALSE(close->isHidden());
    EXPECT_TRUE(window.findChild<QLabel*>("lblChyba")->isHidden());
    const QString text = window.protocolText();
    // The line breaks on both sides pin the whole line, so a count such as 10 would not match.
    EXPECT_TRUE(text.contains("\n  + přidáno nových záznamů: 1\n")) << text.toStdString();
    // The waiting note must be gone from the text once the run is over.
    EXPECT_FALSE(text.contains("[prosím čekejte]"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby"), 1);
}

// An offer definition: page 2 with its text, then "Další >" runs the offer import
// into the protocol page.
TEST_F(ImportWizardTest, TheWindowRunsAnOfferImportFromItsPage)
{
    QString error;
    ASSERT_TRUE(writeMoneySample(moneyDemonstrationSample(), tmp.file("agenda"), tmp.file("rok"),
                                 {}, &error))
        << error.toStdString();
    InsertImportDefinition(10, "Objednávky z Money", "",
                           "AgendaPath=" + tmp.file("agenda") + "\r\nYearPath=" + tmp.file("rok"));
    TfrmImportMain window;
    window.wizard().open();
    window.refresh();
    auto* next = window.findChild<QPushButton*>("btnDalsi");
    // The first click leaves the welcome page, the second accepts the selected definition. As it
    // is an offer definition, the Money page follows and its own next step starts the import.
    next->click();
    next->click();
    auto* pages = window.findChild<QStackedWidget*>("pcPruvodce");
    EXPECT_EQ(pages->currentIndex(), int(ImportWizard::Money));
    EXPECT_TRUE(child<QLabel>(window, "lblMoney")
                    ->text()
                    .startsWith("Nyní je vše připraveno na import dat z ekonomického systému"));
    EXPECT_TRUE(
        child<QLabel>(window, "lblMoneyUpozorneni")->text().contains("Důležité upozornění:"));
    next->click();
    EXPECT_EQ(pages->currentIndex(), int(ImportWizard::Protocol));
    EXPECT_TRUE(child<QLabel>(window, "lblChyba")->isHidden());
    const QString text = window.protocolText();
    EXPECT_TRUE(text.startsWith("Import dat z Money - Start ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n• celkem naimportovaných dokladů: ")) << text.toStdString();
    EXPECT_GT(count("SELECT COUNT(*) FROM Nabidky"), 0);
}

// The definition window shows a stored definition's values and page, and its
// rules for what is enabled follow the check boxes.
TEST_F(ImportWizardTest, TheDefinitionWindowShowsADefinition)
{
    TfrmImportNastaveni window;
    ImportDefinitionEdit edit;
    edit.kind = ImportKind::PriceList;
    edit.name = "Ceník";
    edit.settings = priceListDefinition();
    // Fills one more row by hand, with the number 12.5, so that the round trip through the window
    // below has to carry it too.
    edit.settings.items[FNakCena] = {true, 1, {}, {}, 12.5};
    window.load(edit);
    expectTabFollowsLayout(window, "import-definition");
    saveScreenshot(window, "import-definition-pricelist");
    EXPECT_EQ(window.findChild<QStackedWidget*>("pcStranky")->currentIndex(), 0);
    auto* katalog = window.findChild<QComboBox*>("cbxColumnKatalog");
    ASSERT_TRUE(katalog);
    EXPECT_EQ(katalog->currentText(), "Kat");
    EXPECT_TRUE(katalog->isEnabled());
    EXPECT_FALSE(window.findChild<QComboBox*>("cbxSourcePLU")->isEnabled());
    // Offering the real columns replaces the box's choices but must keep the chosen one: "Kat" was
    // shown before, and afterwards there are exactly three entries with "Kat" still current,
    // neither lost nor added twice.
    window.setColumns({"Kat", "Nazev", "Cena"});
    EXPECT_EQ(katalog->count(), 3);
    EXPECT_EQ(katalog->currentText(), "Kat");

    ImportDefinitionEdit back;
    window.store(back);
    // Compares the saved text of both, so everything that would be written to the database has to
    // survive load() followed by store().
    EXPECT_EQ(SaveImportSettings(back.settings), SaveImportSettings(edit.settings));

    // Without a VAT row the window says which rate new items get; checking it hides that.
    window.show();
    auto* vatNote = window.findChild<QLabel*>("lblSazbaNove");
    ASSERT_TRUE(vatNote);
    // isVisible() is true only when the window itself is shown, which is why show() comes first.
    EXPECT_TRUE(vatNote->isVisible());
    EXPECT_EQ(vatNote->text(),
              "Sazba DPH není přiřazena: nové položky dostanou základní sazbu DPH 21 %");
    // The picture is written only when the environment variable names a folder; an ordinary run
    // skips it.
    if (const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS"); !folder.isEmpty())
        window.grab().save(QDir(folder).filePath("import-definition-default-vat.png"));
    window.findChild<QCheckBox*>("chckSazbaDPH")->setChecked(true);
    EXPECT_FALSE(vatNote->isVisible());

    // Loads another kind into the same window, which must switch it from page 0 to page 2.
    edit.kind = ImportKind::MoneyOffers;
    edit.text = "Cesta=/m";
    window.load(edit);
    EXPECT_EQ(window.findChild<QStackedWidget*>("pcStranky")->currentIndex(), 2);
}

// A spreadsheet source is chosen among .xls and .xlsx files; the dialog starts
// where the last source was chosen, also in the window before a run.
TEST_F(ImportWizardTest, TheSourceFileDialogOffersXlsxAndStartsInTheLastFolder)
{
    // The remembered folders outlast a single window, so they are reset here and again at the end,
    // to keep this test and others from affecting each other.
    restoreDialogFolders(QString());
    // A full file path is handed in, while the dialogs below are expected to start in
    // "/home/u/ceníky/": only the folder part is used.
    rememberDialogFolder(DialogPurpose::ImportSource, "/home/u/ceníky/abb.xlsx");
    TfrmImportNastaveni window;
    ImportDefinitionEdit edit;
    edit.kind = ImportKind::PriceList;
    edit.name = "Ceník";
    edit.settings = priceListDefinition();
    edit.settings.sourceType = ImportSourceType::Excel;
    // With no file of its own, the definition gives the dialog no place to start, so the
    // remembered folder has to be used.
    edit.settings.fileName.clear();
    window.load(edit);
    child<QPushButton>(window, "btnSoubor")->click(); // cancelled
    ASSERT_EQ(ui.fileDialogFilters.size(), 1);
    EXPECT_TRUE(ui.fileDialogFilters[0].startsWith("Sešity MS Excel (*.xls *.xlsx)"))
        << ui.fileDialogFilters[0].toStdString();
    EXPECT_EQ(ui.fileDialogStarts, QStringList{"/home/u/ceníky/"});

    TfrmImportMain main;
    main.setSourceFile(QString());
    // The search goes through all descendants, including those in child windows, where another
    // button has the same name; window() tells which top-level window a button belongs to.
    for (QPushButton* b : main.findChildren<QPushButton*>("btnSoubor"))
        if (b->window() == &main) // not the definition window's
            b->click();
    ASSERT_EQ(ui.fileDialogFilters.size(), 2);
    EXPECT_TRUE(ui.fileDialogFilters[1].contains("Sešity MS Excel (*.xls *.xlsx)"))
        << ui.fileDialogFilters[1].toStdString();
    // value(1) gives an empty string when the second entry is absent, so the check fails instead
    // of reading past the end.
    EXPECT_EQ(ui.fileDialogStarts.value(1), "/home/u/ceníky/");
    restoreDialogFolders(QString());
}

} // namespace
