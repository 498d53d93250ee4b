/*
 * Checks how the firm's settings travel between a FirmSettings object, the numbered rows of
 * Nastaveni and the logo in ImgData. SaveSettings writes the object it is given, while
 * LoadSettings fills the shared one behind firmSettings(). Tests that save and load again
 * therefore reset the shared object in between, so that what they see must come from the database.
 * The picture folder is stored relative to app().dataFolder, which is moved to show that the
 * pictures follow it. Failures are checked by the return value and by the exact messages shown.
 */
#include "store/FirmSettings.h"
#include "store/Profile.h"
#include "tests/store/profile/ProfileDatabase.h"

#include <QBuffer>

namespace {

using Settings = ProfileDatabase;

// Shared by both failures tested below, a row that cannot be written and a missing table: the user
// gets the same text for each.
const QString kNastaveniFailed = QStringLiteral(
    "Při ukládání záznamu do \"Nastaveni\" došlo k chybě: metoda \"Execute\" selhala.");

TEST_F(Settings, PictureFolderKeepsTheDataFolderAsAToken)
{
    app().dataFolder = "/srv/DATA/";
    struct Case {
        const char* folder;
        const char* stored;
        const char* readBack;
    };
    // The path must begin with the data folder, in any case, for the token to be used; then every
    // occurrence is replaced, as in a%DATAPATH%b. /home/u/srv/DATA/ only contains it further on
    // and stays whole. The token stands for the folder with its closing slash, so /SRV/data/obr
    // becomes %DATAPATH%obr/ and comes back in the data folder's own spelling.
    for (const Case& c : std::initializer_list<Case>{
             {"/srv/DATA/DOKUMENTY/FIRMA1/OBRAZKY/", "%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/",
              "/srv/DATA/DOKUMENTY/FIRMA1/OBRAZKY/"},
             {"/SRV/data/obr", "%DATAPATH%obr/", "/srv/DATA/obr/"},
             {"/srv/DATA/a/srv/DATA/b/", "%DATAPATH%a%DATAPATH%b/", "/srv/DATA/a/srv/DATA/b/"},
             {"/home/u/srv/DATA/", "/home/u/srv/DATA/", "/home/u/srv/DATA/"},
             {"/home/u/obr", "/home/u/obr/", "/home/u/obr/"}}) {
        EXPECT_EQ(FirmSettings::pictureFolderToStored(c.folder), c.stored) << c.folder;
        EXPECT_EQ(FirmSettings::pictureFolderFromStored(c.stored), c.readBack) << c.stored;
    }
    // A moved data folder moves the pictures with it; the token in any case.
    app().dataFolder = "/mnt/X/";
    EXPECT_EQ(FirmSettings::pictureFolderFromStored("%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/"),
              "/mnt/X/DOKUMENTY/FIRMA1/OBRAZKY/");
    // Reading also adds the closing slash when the stored text has none.
    EXPECT_EQ(FirmSettings::pictureFolderFromStored("%datapath%obr"), "/mnt/X/obr/");
}

TEST_F(Settings, FirmWithoutRowsGetsDefaultsAndSaveWritesAllSeventeen)
{
    ASSERT_EQ(LoadSettings(), 0);
    const FirmSettings& s = firmSettings();
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_EQ(s.vatBasic, 19);
    EXPECT_EQ(s.vatReduced, 9);
    EXPECT_TRUE(s.roundOfferTotal);
    EXPECT_EQ(s.pictureFolder, app().dataFolder + "DOKUMENTY/FIRMA1/OBRAZKY/");
    EXPECT_FALSE(s.loadPicturesForPrint);
    EXPECT_TRUE(s.logo.isNull());
    EXPECT_TRUE(firmProfile().offerPrintOnCreate);
    EXPECT_TRUE(firmProfile().askOnLeave);
    EXPECT_TRUE(app().purchasePricesShown);

    // s refers to the shared settings, so the changes go into a copy and reach the shared object
    // only through the database.
    FirmSettings edited = s;
    edited.name = "Elektro Novák s.r.o.";
    edited.email = "info@novak.cz";
    edited.vatBasic = 21;
    edited.vatReduced = 12.5;
    edited.roundOfferTotal = false;
    edited.loadPicturesForPrint = true;
    edited.vatFromRateSums = true;
    // Given without a closing slash, which the stored text below has gained.
    edited.pictureFolder = app().dataFolder + "OBR";
    ASSERT_TRUE(SaveSettings(edited));
    const QStringList stored = rows(db().agenda, "Nastaveni");
    // The row at index i holds setting number i + 1. The rate 12.5 is stored with a decimal comma,
    // and the switches 17 and 18 store true as -1.
    ASSERT_EQ(stored.size(), 18);
    EXPECT_EQ(stored[0], "1|Firma - název|Elektro Novák s.r.o.");
    EXPECT_EQ(stored[12], "13|Základní sazba DPH|21");
    EXPECT_EQ(stored[13], "14|Snížená sazba DPH|12,5");
    EXPECT_EQ(stored[14], "15|Nabídky - zaokrouhlit cenu celkem|0");
    EXPECT_EQ(stored[15], "16|Úložiště obrázků|%DATAPATH%OBR/");
    EXPECT_EQ(stored[16], "17|Načítat obr. i při tisku nabídky|-1");
    EXPECT_EQ(stored[17], "18|Nabídky - DPH ze součtu za sazbu|-1");

    // The next opening, from a data folder that has moved.
    app().dataFolder = "/mnt/novy/";
    // Without this reset the checks below could pass on values left over from before the load.
    firmSettings() = FirmSettings();
    LoadSettings();
    EXPECT_EQ(firmSettings().name, edited.name);
    EXPECT_EQ(firmSettings().email, edited.email);
    EXPECT_EQ(firmSettings().vatReduced, 12.5);
    EXPECT_FALSE(firmSettings().roundOfferTotal);
    EXPECT_TRUE(firmSettings().loadPicturesForPrint);
    EXPECT_TRUE(firmSettings().vatFromRateSums);
    EXPECT_EQ(firmSettings().pictureFolder, "/mnt/novy/OBR/");

    // A second save updates the same rows.
    ASSERT_TRUE(SaveSettings(firmSettings()));
    // Still 18 and not 36, so saving again adds no rows.
    EXPECT_EQ(rows(db().agenda, "Nastaveni").size(), 18);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Settings, StoredTextsReadAsTheSettingsDialogDoes)
{
    struct Case {
        int number;
        const char* text;
        const char* field;
        QVariant expected;
    };
    // The switches do not share one convention: setting 15 is true for 1 and false for -1, while
    // setting 17 is true for -1. An empty or unreadable text gives the default, which is 19 and 9
    // for the rates, true for 15 and false for 17. Rates are read with either a comma or a point.
    const QList<Case> cases{
        {13, "20,5", "vatBasic", 20.5}, {13, "20.5", "vatBasic", 20.5},
        {13, "", "vatBasic", 19.0},     {14, "x", "vatReduced", 9.0},
        {15, "1", "round", true},       {15, "0", "round", false},
        {15, "-1", "round", false},     {15, "", "round", true},
        {17, "-1", "pictures", true},   {17, "", "pictures", false},
        {16, "", "folder", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " '" + c.text + "'");
        // Only the row under test is present, so every other setting falls back to its default.
        db().agenda.execute("DELETE FROM Nastaveni");
        db().agenda.execute("INSERT INTO Nastaveni (IDHodnoty, Hodnota) VALUES (:N, :H)",
                            {{"N", c.number}, {"H", QString::fromUtf8(c.text)}});
        LoadSettings();
        const FirmSettings& s = firmSettings();
        const QString field = c.field;
        if (field == "vatBasic")
            EXPECT_EQ(s.vatBasic, c.expected.toDouble());
        else if (field == "vatReduced")
            EXPECT_EQ(s.vatReduced, c.expected.toDouble());
        else if (field == "round")
            EXPECT_EQ(s.roundOfferTotal, c.expected.toBool());
        else if (field == "pictures")
            EXPECT_EQ(s.loadPicturesForPrint, c.expected.toBool());
        else
            EXPECT_EQ(s.pictureFolder, FirmSettings::defaultPictureFolder());
    }
    // Hidden purchase prices switch the display off.
    FirmProfileValue(ProfileMode::Save, 22, "-1");
    LoadSettings();
    EXPECT_FALSE(app().purchasePricesShown);
}

TEST_F(Settings, FailedSaveReportsOnceAndWritesNoFurther)
{
    // The row of setting 5 cannot be written: 1 to 4 stay written, 6 to 17 are not tried.
    addRefusingTrigger(db().agenda, "skip5", "Nastaveni", "INSERT", "NEW.IDHodnoty = 5",
                       TriggerAction::Skip);
    FirmSettings s = FirmSettings::defaults();
    s.name = "Firma";
    // Set so that there is a profile value to write as well. Value 2 still reads empty after the
    // failed save, so the failure also keeps the profile from being written.
    firmProfile().defaultTemplate = "ZAKL";
    EXPECT_FALSE(SaveSettings(s));
    EXPECT_EQ(ui.texts(), QStringList{kNastaveniFailed});
    // The highest number and the count are both 4, which together mean exactly rows 1 to 4.
    EXPECT_EQ(db().agenda.scalar("SELECT MAX(IDHodnoty) FROM Nastaveni").toInt(), 4);
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM Nastaveni").toInt(), 4);
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 2), QString());

    // Cleared so that the second failure must again produce exactly one message of its own.
    ui.clear();
    db().agenda.execute("DROP TABLE Nastaveni");
    EXPECT_FALSE(SaveSettings(s));
    EXPECT_EQ(ui.texts(), QStringList{kNastaveniFailed});
}

TEST_F(Settings, LogoIsStoredAsBitmapAndAnyPictureFormatIsRead)
{
    QImage logo(30, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 40));
    FirmSettings s = FirmSettings::defaults();
    s.logo = logo;
    ASSERT_TRUE(SaveSettings(s));
    const Dataset row = db().agenda.query("SELECT * FROM ImgData");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, "Popis"), "Logo firmy");
    // BM is the signature at the start of every Windows bitmap file.
    EXPECT_TRUE(row.blob(0, row.fieldIndex("Hodnota")).startsWith("BM"));
    firmSettings() = FirmSettings();
    LoadSettings();
    ASSERT_EQ(firmSettings().logo.size(), QSize(30, 20));
    EXPECT_EQ(firmSettings().logo.pixelColor(5, 5), QColor(200, 30, 40));

    // A PNG stored by another version of the program.
    QByteArray bmp;
    // Despite its name, the array receives PNG bytes, so the load has to recognise the format from
    // the content.
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImage(12, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    // No WHERE is needed, as the logo is the only row in ImgData.
    db().agenda.execute("UPDATE ImgData SET Hodnota = :H", {{"H", bmp}});
    LoadSettings();
    EXPECT_EQ(firmSettings().logo.size(), QSize(12, 8));

    // Clearing the logo stores an empty value; garbage reads as no logo.
    s.logo = QImage();
    ASSERT_TRUE(SaveSettings(s));
    LoadSettings();
    EXPECT_TRUE(firmSettings().logo.isNull());
    db().agenda.execute("UPDATE ImgData SET Hodnota = :H", {{"H", QByteArray("not a picture")}});
    LoadSettings();
    EXPECT_TRUE(firmSettings().logo.isNull());

    db().agenda.execute("DROP TABLE ImgData");
    EXPECT_FALSE(writeLogo(db().agenda, logo));
    // This is the whole list of messages, so the earlier loads, the one of unreadable bytes
    // included, told the user nothing.
    EXPECT_EQ(ui.texts(), QStringList{"Při ukládání záznamu do \"ImgData\" došlo k chybě: metoda "
                                      "\"Execute\" selhala."});
}

} // namespace
