/*
 * Runs the firm's settings window through LoadSettings and checks both directions: what the window
 * shows on opening, and what OK or Storno leaves behind. Each test scripts the user in a lambda
 * given to runWindow, which opens the window, applies the lambda and ends with OK or Storno.
 * Results are read from the firm database, from the settings and profile held in memory, and from
 * the scripted main window. Where a test must prove that a value was really stored, it loads the
 * settings again with LoadSettings(false), which opens no window.
 */
#include "app/ProgramSettings.h"
#include "app/ui/TfrmNastaveni.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Numbering.h"
#include "store/Profile.h"
#include "store/Schema.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh firm FIRMA1 with empty tables. Profile, settings, application state and
// connections are process-wide and are therefore reset on both sides of a test.
struct SettingsWindow : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    ScriptedWindows windows;

    void SetUp() override
    {
        resetAppState();
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings();
        // The database paths below come from the application state, so the data folder has to be
        // set first.
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
    }

    void TearDown() override
    {
        // Runs before the members are destroyed, so the files are closed while the temporary
        // folder still exists.
        db().closeAll();
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings();
        resetAppState();
    }

    // Runs LoadSettings(true) with `fill` acting on the window; fill returns true
    // for OK (pressed like the button, with its checks), false for Storno.
    void runWindow(const std::function<bool(TfrmNastaveni&)>& fill)
    {
        ui.dialogs.enqueue([fill](QDialog& d) {
            // The cast to a reference throws if some other dialog opens, so a handler cannot act
            // on the wrong window unnoticed.
            auto& window = dynamic_cast<TfrmNastaveni&>(d);
            if (!fill(window))
                return int(QDialog::Rejected);
            // OK is clicked, not simulated with a result code, so the window's own checks run. If
            // they refuse a value, the window is not accepted and result() says so.
            window.findChild<QPushButton*>("btnOK")->click();
            return window.result();
        });
        ASSERT_EQ(LoadSettings(true), 0);
        // An empty queue proves that the window was opened and its handler used up. A failed
        // assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(ui.dialogs.isEmpty());
    }

    // Reads the row straight from the table, so a value that reached only the memory does not
    // pass; a missing row gives an empty string.
    static QString setting(int number)
    {
        return db()
            .agenda
            .scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = " + QString::number(number))
            .toString();
    }

    // Saves a plain 60 x 40 blue picture. The format is passed explicitly, so the file name may
    // carry an extension that says nothing about the content.
    QString writePicture(const QString& name, const char* format)
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(QColor(10, 90, 200));
        const QString path = tmp.file(name);
        EXPECT_TRUE(picture.save(path, format)) << format;
        return path;
    }
};

// Goes the whole way for a firm with an empty Nastaveni table: defaults shown, changes typed, rows
// written, memory refreshed, a document number taken and the window opened once more.
TEST_F(SettingsWindow, FirmWithoutRowsShowsDefaultsAndOkWritesEverything)
{
    runWindow([](TfrmNastaveni& w) {
        expectFitsLaptop(w, "settings");
        expectTabFollowsLayout(w, "settings");
        EXPECT_EQ(child<QLineEdit>(w, "edtNazev")->text(), "");
        EXPECT_EQ(child<QDoubleSpinBox>(w, "curZakladniSazba")->value(), 19);
        EXPECT_EQ(child<QDoubleSpinBox>(w, "curSnizenaSazba")->value(), 9);
        EXPECT_TRUE(child<QCheckBox>(w, "chckZaokrouhlit")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(w, "chckDPHzeSouctu")->isChecked());
        EXPECT_EQ(child<QLineEdit>(w, "edtPrefix")->text(), "");
        EXPECT_EQ(child<QSpinBox>(w, "curCislo")->value(), 1);
        EXPECT_EQ(child<QSpinBox>(w, "curPocetMist")->value(), 4);
        EXPECT_TRUE(child<QLineEdit>(w, "edtUloziste")->isReadOnly());
        EXPECT_TRUE(child<QCheckBox>(w, "chckTiskNaNovou")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(w, "chckDotazOpusteni")->isChecked());
        // The template field stays disabled while its check box is unticked.
        EXPECT_FALSE(child<QLineEdit>(w, "edtSablona")->isEnabled());
        EXPECT_EQ(w.pages()->count(), 3);

        child<QLineEdit>(w, "edtNazev")->setText("Elektro Novák s.r.o.");
        child<QLineEdit>(w, "edtMisto")->setText("Brno");
        child<QDoubleSpinBox>(w, "curZakladniSazba")->setValue(21);
        // Typed as people type it: the point is the decimal separator.
        auto* reduced = child<QDoubleSpinBox>(w, "curSnizenaSazba");
        reduced->setFocus();
        // Selecting the whole text makes the typed keys replace the old value 9 instead of being
        // inserted into it.
        reduced->selectAll();
        QTest::keyClicks(reduced, "12.5");
        child<QCheckBox>(w, "chckZaokrouhlit")->setChecked(false);
        child<QCheckBox>(w, "chckDPHzeSouctu")->setChecked(true);
        // Pictures are taken only when the variable names a folder; an ordinary run skips this
        // block. The first page is shown again afterwards so that the rest of the handler works on
        // the page it started with.
        if (const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS"); !folder.isEmpty()) {
            w.pages()->setCurrentIndex(1); // the page with the offers' rounding
            w.grab().save(QDir(folder).filePath(QStringLiteral("settings-vat-from-rate-sums.png")));
            w.pages()->setCurrentIndex(0);
        }
        child<QLineEdit>(w, "edtPrefix")->setText("NAB");
        child<QSpinBox>(w, "curCislo")->setValue(120);
        child<QSpinBox>(w, "curPocetMist")->setValue(5);
        child<QCheckBox>(w, "chckSkrytNC")->setChecked(true);
        return true;
    });

    // OK writes the whole set of 18 rows, including values the user did not touch.
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM Nastaveni").toInt(), 18);
    EXPECT_EQ(setting(1), "Elektro Novák s.r.o.");
    EXPECT_EQ(setting(4), "Brno");
    // Rates are compared as numbers, so the test does not depend on how the text in the row is
    // written.
    EXPECT_EQ(storedDecimal(setting(13), 0), 21);
    EXPECT_EQ(storedDecimal(setting(14), 0), 12.5);
    // The unticked rounding box is stored as "0", while the ticked box in row 18 below is stored
    // as "-1".
    EXPECT_EQ(setting(15), "0");
    // The picture folder is stored with a token in place of the data folder, which lets it follow
    // when the data folder moves.
    EXPECT_EQ(setting(16), "%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/");
    EXPECT_EQ(setting(18), "-1");
    EXPECT_TRUE(firmSettings().vatFromRateSums);
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 22), "-1");
    // The run-time values, the status bar and the purchase-price display follow.
    EXPECT_EQ(firmSettings().vatBasic, 21);
    EXPECT_EQ(app().firmName, "Elektro Novák s.r.o.");
    EXPECT_EQ(windows.firmName, "Elektro Novák s.r.o.");
    // The ticked chckSkrytNC hides purchase prices at once, without a restart.
    EXPECT_FALSE(app().purchasePricesShown);
    // The series now gives the next offer its number.
    EXPECT_EQ(TakeDocumentNumber(db().agenda, "NB").text, "NAB00120");

    // Opened again, the window shows what was saved.
    runWindow([](TfrmNastaveni& w) {
        EXPECT_EQ(child<QLineEdit>(w, "edtNazev")->text(), "Elektro Novák s.r.o.");
        EXPECT_EQ(child<QDoubleSpinBox>(w, "curSnizenaSazba")->value(), 12.5);
        EXPECT_FALSE(child<QCheckBox>(w, "chckZaokrouhlit")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(w, "chckDPHzeSouctu")->isChecked());
        // 120 was taken above, so the series has moved on to 121.
        EXPECT_EQ(child<QSpinBox>(w, "curCislo")->value(), 121);
        EXPECT_TRUE(child<QCheckBox>(w, "chckSkrytNC")->isChecked());
        return false;
    });
}

// The window is refused twice and then cancelled, so both ways of not saving are covered in one
// run. The database, the memory, the scripted main window and the number series must all be as
// before.
TEST_F(SettingsWindow, StornoAndRefusedValuesChangeNothing)
{
    // With the series created first, the window shows its prefix NB and five digits instead of the
    // defaults of a firm without one.
    createNumberingSeries(db().agenda);
    // Neither opening nor cancelling the window may switch the prices back on; the check is at the
    // end of the test.
    app().purchasePricesShown = false; // switched off with Ctrl+Q before
    const QStringList refused = {"Musíte vyplnit název firmy.",
                                 "Musíte vyplnit prefix číselné řady."};
    runWindow([&](TfrmNastaveni& w) {
        // A new firm's series as it was created.
        EXPECT_EQ(child<QLineEdit>(w, "edtPrefix")->text(), "NB");
        EXPECT_EQ(child<QSpinBox>(w, "curPocetMist")->value(), 5);
        // A name made of blanks counts as empty.
        child<QLineEdit>(w, "edtNazev")->setText("   ");
        w.findChild<QPushButton*>("btnOK")->click();
        // Only the first message appears at this point: the name is checked before the prefix.
        EXPECT_EQ(ui.texts(), QStringList{refused[0]});
        EXPECT_TRUE(w.result() != QDialog::Accepted);
        child<QLineEdit>(w, "edtNazev")->setText("Firma");
        child<QLineEdit>(w, "edtPrefix")->setText("  ");
        w.findChild<QPushButton*>("btnOK")->click();
        // The recorded texts add up, so the list now holds both messages in the order they were
        // shown.
        EXPECT_EQ(ui.texts(), refused);
        EXPECT_TRUE(w.result() != QDialog::Accepted);
        // A valid change made just before Storno; the basic rate must still be 19 afterwards.
        child<QDoubleSpinBox>(w, "curZakladniSazba")->setValue(25);
        return false; // Storno
    });
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM Nastaveni").toInt(), 0);
    EXPECT_EQ(firmSettings().vatBasic, 19);
    EXPECT_TRUE(windows.firmName.isEmpty());
    EXPECT_FALSE(app().purchasePricesShown);
    // NB00001 shows that no number was used up and that the blank prefix was not stored.
    EXPECT_EQ(TakeDocumentNumber(db().agenda, "NB").text, "NB00001");
}

// The firm's own IČO gets the question the address card asks.
TEST_F(SettingsWindow, AnIcoWithAWrongCheckDigitIsAskedAbout)
{
    const QString question = "IČO nemá platný kontrolní součet. Přesto uložit?";
    runWindow([&](TfrmNastaveni& w) {
        child<QLineEdit>(w, "edtNazev")->setText("Elektro Dvořák");
        child<QLineEdit>(w, "edtPrefix")->setText("NB");
        // The last digit is the check digit. Weights 8 to 2 on 2559664 give 16+35+30+45+24+18+8 =
        // 176, which is divisible by 11; 11 - 0 = 11, whose last digit is 1. So 25596641 is valid
        // and 25596642 is not.
        child<QLineEdit>(w, "edtICO")->setText("25596642");
        // The answer No must keep the window open, with the field ready for correction.
        ui.confirmAnswers << false;
        w.findChild<QPushButton*>("btnOK")->click();
        EXPECT_EQ(ui.texts(), QStringList{question});
        EXPECT_NE(w.result(), QDialog::Accepted);
        // Focus can be checked only in an active window, and a test run need not have one, so an
        // inactive window passes too.
        EXPECT_TRUE(child<QLineEdit>(w, "edtICO")->hasFocus() || !w.isActiveWindow());
        child<QLineEdit>(w, "edtICO")->setText("25596641"); // a valid one: no question
        // Forgets the question already shown, so the empty message list after the run proves that
        // the valid number raised none.
        ui.clear();
        return true;
    });
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(setting(6), "25596641");
}

// Walks through the guarded change of the picture folder: refused once, confirmed once, then
// stored in a form independent of where the data folder lies.
TEST_F(SettingsWindow, PictureFolderChangesOnlyAfterTheWarningAndKeepsTheDataFolderToken)
{
    const QString question =
        "Upozornění: funkce \"změna úložiště obrázků\" je určena pouze pro zkušené uživatele, "
        "nedoporučuje se provádět její změnu.\r\rOpravdu chcete pokračovat?";
    // The answers are used in order: the first call of changePictureFolder gets No, the second
    // gets Yes.
    ui.confirmAnswers << false << true;
    runWindow([&](TfrmNastaveni& w) {
        child<QLineEdit>(w, "edtNazev")->setText("Firma");
        child<QLineEdit>(w, "edtPrefix")->setText("NB");
        auto* folder = child<QLineEdit>(w, "edtUloziste");
        w.changePictureFolder(); // No
        EXPECT_TRUE(folder->isReadOnly());
        w.changePictureFolder(); // Yes
        EXPECT_EQ(ui.texts(), (QStringList{question, question}));
        EXPECT_FALSE(folder->isReadOnly());
        // The window shows the real path without the token and without a trailing separator; both
        // come back when the value is stored.
        EXPECT_EQ(folder->text(), app().dataFolder + "DOKUMENTY/FIRMA1/OBRAZKY");
        // Once the field is unlocked, the change button has done its work and the folder picker
        // takes over.
        EXPECT_FALSE(child<QPushButton>(w, "btnZmenit")->isEnabled());
        EXPECT_TRUE(child<QToolButton>(w, "btnUlozisteVyber")->isEnabled());
        folder->setText(app().dataFolder + "obrazky/nove");
        return true;
    });
    // The data folder at the front is turned back into the token and one separator is added:
    // obrazky/nove becomes %DATAPATH%obrazky/nove/.
    EXPECT_EQ(setting(16), "%DATAPATH%obrazky/nove/");
    EXPECT_EQ(firmSettings().pictureFolder, app().dataFolder + "obrazky/nove/");

    // The data folder moved: the firm's pictures move with it.
    app().dataFolder = "/mnt/jinde/DATA/";
    // Loads without a window. The stored row has not changed; only the token now expands to the
    // new data folder.
    LoadSettings(false);
    EXPECT_EQ(firmSettings().pictureFolder, "/mnt/jinde/DATA/obrazky/nove/");
}

// Follows the logo from a chosen file to the ImgData table and back, then covers transparency, a
// file that is no picture, and removal. The steps share one firm, so each starts from the logo the
// previous one left.
TEST_F(SettingsWindow, LogoIsReadFromBmpPngOrJpegAndStoredAsBitmap)
{
    for (const char* format : {"BMP", "PNG", "JPEG"}) {
        // The extension says nothing: the content decides.
        const QString file = writePicture(QStringLiteral("logo_") + format + ".obr", format);
        // Answers the file choice that loadLogo asks for.
        ui.fileAnswers << file;
        runWindow([](TfrmNastaveni& w) {
            child<QLineEdit>(w, "edtNazev")->setText("Firma");
            child<QLineEdit>(w, "edtPrefix")->setText("NB");
            w.loadLogo();
            return true;
        });
        EXPECT_TRUE(ui.texts().isEmpty()) << format << ui.texts().join('|').toStdString();
        const Dataset row = db().agenda.query("SELECT Hodnota FROM ImgData WHERE IDHodnoty = 1");
        // Still one row in the second and third round: a new logo replaces the old one.
        ASSERT_EQ(row.rowCount(), 1) << format;
        // Each format ends up as a bitmap, whose data begin with the letters BM.
        EXPECT_TRUE(row.blob(0, 0).startsWith("BM")) << format;
        // Empties the memory first, so the picture checked below can only have come from the
        // database.
        firmSettings() = FirmSettings();
        LoadSettings(false);
        EXPECT_EQ(firmSettings().logo.size(), QSize(60, 40)) << format;
        // The blue was saved as 200, but JPEG is lossy and gives colours back only roughly, so a
        // lower limit is checked instead of equality.
        EXPECT_GT(firmSettings().logo.pixelColor(30, 20).blue(), 150) << format;
    }

    // Transparent parts of a PNG become white paper in the bitmap, not black.
    QImage transparent(20, 10, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    // One opaque pixel among the transparent ones shows that real colours are kept while the rest
    // turns white.
    transparent.setPixelColor(15, 5, QColor(200, 0, 0));
    ASSERT_TRUE(transparent.save(tmp.file("transparent.png"), "PNG"));
    ui.fileAnswers << tmp.file("transparent.png");
    // Name and prefix were stored by the rounds above, so OK accepts the window without filling
    // them again.
    runWindow([](TfrmNastaveni& w) {
        w.loadLogo();
        return true;
    });
    LoadSettings(false);
    EXPECT_EQ(firmSettings().logo.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(firmSettings().logo.pixelColor(15, 5), QColor(200, 0, 0));

    // A file that is no picture is refused and the logo stays.
    QFile text(tmp.file("logo.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Toto není obrázek.");
    // Closing writes the text out before the program reads the file.
    text.close();
    ui.fileAnswers << tmp.file("logo.bmp");
    runWindow([](TfrmNastaveni& w) {
        w.loadLogo();
        return false;
    });
    EXPECT_EQ(ui.texts(ScriptedUi::MessageKind::Warning),
              QStringList{"Soubor " + tmp.file("logo.bmp") +
                          " není obrázek ve formátu BMP, PNG nebo JPEG."});
    // On failure loadLogoFile leaves the caller's picture alone: the 3 x 2 image keeps its size.
    QImage logo(3, 2, QImage::Format_RGB32);
    EXPECT_FALSE(loadLogoFile(tmp.file("logo.bmp"), logo));
    EXPECT_EQ(logo.size(), QSize(3, 2));

    // "Smazat" clears the stored logo on OK.
    runWindow([](TfrmNastaveni& w) {
        child<QLineEdit>(w, "edtNazev")->setText("Firma");
        child<QLineEdit>(w, "edtPrefix")->setText("NB");
        w.clearLogo();
        return true;
    });
    // Without this reset the old logo could still be in memory and the check would not speak about
    // the database.
    firmSettings() = FirmSettings();
    LoadSettings(false);
    EXPECT_TRUE(firmSettings().logo.isNull());
}

// The template code lives in the firm profile under number 2, not in Nastaveni. Unticking the box
// disables the field and its button, and OK then stores an empty code.
TEST_F(SettingsWindow, TemplateIsStoredOnlyWhileItsBoxIsTicked)
{
    // Stored before the window opens, so the box has to be ticked because a template exists.
    FirmProfileValue(ProfileMode::Save, 2, "SAB1");
    runWindow([](TfrmNastaveni& w) {
        EXPECT_TRUE(child<QCheckBox>(w, "chckSablona")->isChecked());
        EXPECT_EQ(child<QLineEdit>(w, "edtSablona")->text(), "SAB1");
        EXPECT_TRUE(child<QToolButton>(w, "btnSablona")->isEnabled());
        child<QLineEdit>(w, "edtNazev")->setText("Firma");
        child<QLineEdit>(w, "edtPrefix")->setText("NB");
        child<QCheckBox>(w, "chckSablona")->setChecked(false);
        EXPECT_FALSE(child<QLineEdit>(w, "edtSablona")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(w, "btnSablona")->isEnabled());
        return true;
    });
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 2), "");
    // The profile held in memory follows the stored value without being loaded again.
    EXPECT_TRUE(firmProfile().defaultTemplate.isEmpty());
}

} // namespace
