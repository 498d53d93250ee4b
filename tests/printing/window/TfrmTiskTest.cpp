// The print window's wiring: the filtered list, the maintenance buttons, the
// copy dialog's proposal and checks, printing without printers, PDF output.
#include "printing/ui/TfrmTisk.h"
#include "printing/PrintJob.h"
#include "printing/ui/TfrmEditorSestav.h"
#include "printing/ui/TfrmSestVlast.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Profile.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct TfrmTiskTest : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        QFile::copy(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/_POZN.PTS"),
                    app().printFolder + QStringLiteral("_POZN.PTS"));
    }
    void TearDown() override
    {
        db().global.close();
        FirmDatabaseFixture::TearDown();
    }
};

} // namespace

TEST_F(TfrmTiskTest, FilteredListAndMaintenanceButtons)
{
    TfrmTisk w(1, QStringLiteral("TypSest=1"));
    // A child widget counts as visible only inside a shown window, so the visibility checks below
    // need this.
    w.show();
    // Nine of the ten program reports of code 1 have type 1; there are no user reports in this
    // test.
    EXPECT_EQ(w.grSestavy->count(), 9);
    EXPECT_EQ(w.grSestavy->currentRow(), 0);
    EXPECT_EQ(w.lblPopis->text(), QStringLiteral("Karta nabídky"));
    EXPECT_FALSE(w.btnVytvoritKopii->isVisible());
    w.chckUpravitSestavu->setChecked(true);
    EXPECT_TRUE(w.btnVytvoritKopii->isVisible());
    // Showing the maintenance buttons must not take the default role from the print button, or
    // Enter would trigger something else.
    EXPECT_TRUE(w.btnTisk->isDefault());

    w.editReport(); // a program report is not edited in place
    EXPECT_TRUE(
        ui.sawContaining(QStringLiteral("Tato sestava je součástí programu a nelze ji editovat")));
    // Row 3 is _NABK, whose file is not in the print folder; the preview below depends on that.
    w.grSestavy->setCurrentRow(3);
    EXPECT_EQ(w.lblPopis->text(),
              QStringLiteral("Karta nabídky bez slevy a poznámky pod položkou"));
    // Preview of a report whose file is missing: the warning, the window stays.
    w.preview();
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("_NABK.PTS nebyl nalezen !")));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(TfrmTiskTest, CopyDialogProposesANameAndChecksIt)
{
    TfrmTisk w(5, QString());
    // The dialog is shown with the proposal; a name beginning with "_" is refused,
    // then the corrected copy is registered.
    QString proposedFile, proposedName;
    // Runs when copyReport() opens its dialog. It writes to the local strings by reference, so
    // they must outlive that call.
    ui.dialogs.enqueue([&](QDialog& d) {
        auto& dialog = static_cast<TfrmSestVlast&>(d);
        proposedFile = dialog.edtSoubor->text();
        proposedName = dialog.edtNazev->text();
        // The type cannot be changed in the dialog for this print function.
        EXPECT_FALSE(dialog.cbxTyp->isEnabled());
        dialog.edtSoubor->setText(QStringLiteral("_X"));
        // accept() checks the fields itself and closes the dialog only when they pass, so the same
        // dialog can be corrected and accepted again.
        dialog.accept();
        EXPECT_EQ(dialog.result(), 0); // still open
        dialog.edtSoubor->setText(QStringLiteral("poznamka"));
        dialog.accept();
        // The returned value stands for the outcome of the dialog, and copyReport() goes on from
        // it.
        return dialog.result();
    });
    ui.confirmAnswers.enqueue(false); // do not open the designer
    w.copyReport();
    EXPECT_EQ(proposedFile, QStringLiteral("POZN[2]"));
    EXPECT_EQ(proposedName, QStringLiteral("Poznámka[2]"));
    EXPECT_TRUE(
        ui.saw(QStringLiteral("Název souboru uživatelské sestavy nesmí začínat znakem \"_\". "
                              "Opravte název souboru.")));
    // Typed in small letters, stored in capitals.
    EXPECT_TRUE(QFile::exists(app().printFolder + QStringLiteral("POZNAMKA.PTS")));
    // The list held one report before; the copy is added behind it and selected.
    ASSERT_EQ(w.grSestavy->count(), 2);
    EXPECT_EQ(w.grSestavy->currentRow(), 1);
    EXPECT_TRUE(
        ui.saw(QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?")));
    w.finish(); // the new user report is registered when the window closes
    EXPECT_EQ(db().global.scalar(QStringLiteral("SELECT Soubor FROM Sestavy WHERE IDModulu=5")),
              QVariant(QStringLiteral("POZNAMKA")));
}

TEST_F(TfrmTiskTest, DesignerShowsFaultsKeepsThePreviewAndSaves)
{
    // Set before the data is bound, so that the first preview has a note to print.
    SetNotePrintData(QStringLiteral("Nákup"), QStringLiteral("mléko"));
    const QString file = app().printFolder + QStringLiteral("_POZN.PTS");
    ReportEngine engine;
    ASSERT_TRUE(engine.load(file));
    BindPrintData(engine, 5, 1, false);
    // The editor takes the engine already loaded and bound, and shows a status and a preview
    // without an explicit refresh.
    TfrmEditorSestav editor(file, engine);
    EXPECT_EQ(editor.lblStav->text(), QStringLiteral("Definice je v pořádku."));
    ASSERT_FALSE(editor.lblNahled->pixmap().isNull());

    const QString good = editor.memDefinice->toPlainText();
    // Half of the text leaves elements unclosed, so the definition can no longer be parsed.
    editor.memDefinice->setPlainText(good.left(good.size() / 2)); // cut in half
    editor.refreshPreview();
    EXPECT_TRUE(editor.lblStav->text().startsWith(QStringLiteral("Definice sestavy je chybná")));
    EXPECT_FALSE(editor.lblNahled->pixmap().isNull()); // the last good preview stays
    // Repeated headers taller than the page would print pages without end.
    editor.memDefinice->setPlainText(
        QStringLiteral("<report><data><band kind=\"header\" height=\"280\" repeat=\"1\"/>"
                       "<band kind=\"detail\" height=\"5\"/></data></report>"));
    editor.refreshPreview();
    // Unlike the cut text, this definition is well-formed XML; the fault shows only when the band
    // heights are compared with the page.
    EXPECT_TRUE(editor.lblStav->text().contains(QStringLiteral("vyšší než stránka")))
        << editor.lblStav->text().toStdString();

    QString changed = good;
    changed.replace(QStringLiteral("size=\"15\""), QStringLiteral("size=\"18\""));
    // Guards the test itself: if the report no longer contained size="15", the replacement would
    // do nothing and the save check would prove nothing.
    ASSERT_NE(changed, good);
    editor.memDefinice->setPlainText(changed);
    editor.refreshPreview();
    EXPECT_EQ(editor.lblStav->text(), QStringLiteral("Definice je v pořádku."));
    ASSERT_TRUE(editor.save());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file must hold exactly the text of the editor, not a rewritten form of the definition.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), changed);
}

TEST_F(TfrmTiskTest, WithoutPrintersPrintingSaysSoAndPdfStillWorks)
{
    SetNotePrintData(QStringLiteral("Nákup"), QStringLiteral("{\\rtf1 mléko}"));
    TfrmTisk w(5, QString());
    // Depends on the machine: with a printer installed the block is skipped, so the test does not
    // print on paper.
    if (w.cbxTiskarna->count() == 0) {
        w.print();
        EXPECT_TRUE(ui.sawContaining(QStringLiteral("není nainstalována žádná tiskárna")));
    }
    // The preview shows the report's pages; closed without printing.
    int previewPages = -1;
    ui.dialogs.enqueue([&](QDialog& d) {
        expectFitsLaptop(d, "print-preview");
        auto* preview = d.findChild<QPrintPreviewWidget*>();
        if (preview) {
            // Makes the widget generate its pages now, so that the count is up to date.
            preview->updatePreview();
            previewPages = preview->pageCount();
        }
        return int(QDialog::Rejected);
    });
    w.preview();
    EXPECT_EQ(previewPages, 1);
    // Rejecting the preview still ends the print window with Accepted, because the box for editing
    // reports is not checked.
    EXPECT_EQ(w.result(), int(QDialog::Accepted)); // closed: "upravit tisk. sestavu" is off

    const QString pdf = tmp.file(QStringLiteral("pozn.pdf"));
    ui.fileAnswers.enqueue(pdf);
    w.savePdf();
    QFile f(pdf);
    // On failure the recorded messages are printed, as they say why no file was written.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ui.texts().join(QLatin1Char('|')).toStdString();
    // A PDF file begins with these four characters.
    EXPECT_TRUE(f.read(4) == "%PDF");
}

TEST_F(TfrmTiskTest, PdfIsProposedUnderTheOfferNumberAndCustomerInTheFolderUsedLast)
{
    firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrNazev) VALUES "
                                "('NB00011', 'Rozvaděč', 'Elektro Dvořák')"));
    // The proposed name comes from the current row of this shared dataset, so it must be open
    // before savePdf().
    Dataset& offers = db().adqNabidky;
    offers.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky"));
    offers.open();
    TfrmTisk offer(1, QStringLiteral("TypSest=1"));
    // No file answer is queued, which acts as a cancel; the proposed path is recorded all the
    // same.
    offer.savePdf(); // the dialog is cancelled
    ASSERT_EQ(ui.fileDialogStarts.size(), 1);
    // Document number, a space, the customer's name and the extension.
    EXPECT_EQ(QFileInfo(ui.fileDialogStarts.last()).fileName(),
              QStringLiteral("NB00011 Elektro Dvořák.pdf"));
    EXPECT_FALSE(ui.fileDialogStarts.last().startsWith(app().tempFolder))
        << ui.fileDialogStarts.last().toStdString();

    // A PDF saved into a folder of the user's choice: the next proposal is there.
    SetNotePrintData(QStringLiteral("Nákup"), QStringLiteral("{\\rtf1 mléko}"));
    // The note window does the saving because its report file exists. The offer window then has to
    // propose the same folder, so the folder is remembered across windows and not in each one.
    TfrmTisk note(5, QString());
    const QString folder = tmp.file(QStringLiteral("vystupy"));
    // The folder is created first, so that writing the PDF does not fail for want of it.
    ASSERT_TRUE(QDir().mkpath(folder));
    ui.fileAnswers.enqueue(folder + QStringLiteral("/pozn.pdf"));
    note.savePdf();
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/pozn.pdf")));
    offer.savePdf();
    EXPECT_EQ(ui.fileDialogStarts.last(), folder + QStringLiteral("/NB00011 Elektro Dvořák.pdf"));
    // The dataset reads from the firm database, so it is closed before the fixture takes that
    // database down.
    offers.close();
}

TEST_F(TfrmTiskTest, ExportWindowHasNoPrintAndNoPreview)
{
    TfrmTisk w(103, QString());
    EXPECT_EQ(w.grSestavy->count(), 7);
    EXPECT_TRUE(w.btnTisk->isHidden());
    EXPECT_FALSE(w.cbxTiskarna->isEnabled());
    // Called directly; besides the controls checked above, the method itself has to refuse in an
    // export window.
    w.preview();
    EXPECT_TRUE(
        ui.saw(QStringLiteral("Náhled je k dispozici pouze při tisku, nikoliv při exportu.")));
    // A second message would mean that the preview went on to prepare the report.
    EXPECT_EQ(ui.messages.size(), 1); // nothing was prepared
}

TEST_F(TfrmTiskTest, ExportWindowWritesTheWorkbookAndKeepsTheFileName)
{
    // The export of _CENSK starts from this workbook, so it must lie in the print folder.
    QFile::copy(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/_CENSK.xlsx"),
                app().printFolder + QStringLiteral("_CENSK.xlsx"));
    const QString stored = tmp.file(QStringLiteral("export/minule.xlsx"));
    QDir().mkpath(tmp.file(QStringLiteral("export")));
    // Stored before the window is created, since the name is expected in the field from the start.
    FirmProfileValue(ProfileMode::Save, 31, stored);
    TfrmTisk w(102, QString());
    w.show();
    EXPECT_EQ(w.edtSoubor->text(), stored); // the file name of the last export
    EXPECT_TRUE(w.btnExport->isVisible());
    EXPECT_FALSE(w.btnTisk->isVisible());
    QStringList boxes;
    for (const QGroupBox* box : w.findChildren<QGroupBox*>())
        boxes << box->title();
    EXPECT_TRUE(boxes.contains(QStringLiteral("Exportovat do souboru")))
        << boxes.join(',').toStdString();

    // "..." proposes the folder of the current name; the answer becomes the name.
    const QString chosen = tmp.file(QStringLiteral("cenik"));
    ui.fileAnswers.enqueue(chosen);
    w.chooseExportFile();
    // Just the folder is proposed, with its closing slash and without the old file name.
    EXPECT_EQ(ui.fileDialogStarts.last(), tmp.file(QStringLiteral("export/")));
    // The chosen name had no extension, so .xlsx is added.
    EXPECT_EQ(w.edtSoubor->text(), chosen + QStringLiteral(".xlsx"));

    w.exportReport(); // the first entry, _CENSK, with the (empty) print tables
    // The whole list of texts is compared, so an extra warning would fail the test as well as a
    // missing one.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Export ceníku do souboru \"") + chosen +
                                      QStringLiteral(".xlsx\" byl dokončen.")});
    // The finished workbook is handed over to be opened once.
    EXPECT_EQ(ui.openedUrls.size(), 1);
    EXPECT_TRUE(QFileInfo(chosen + QStringLiteral(".xlsx")).isFile());
    EXPECT_TRUE(w.isVisible()); // the window stays open

    w.finish();
    // The new name replaces the stored one once the window has finished, ready for the next
    // export.
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 31), chosen + QStringLiteral(".xlsx"));
}
