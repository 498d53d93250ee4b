// The report list of the print window: program and user reports, the filter,
// defaults, copies with their proposed names, properties, registering, removing,
// and writing the user reports back when the window closes; the print job's
// missing and damaged report files.
#include "printing/ReportRegistry.h"
#include "printing/PrintJob.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Profile.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

using Kind = ReportRegistry::EditKind;

// Adds a fresh global database to the firm one of the base fixture. The registry under test, the
// helpers and the print job meet in shared state: the Sestavy table in db().global, the firm's
// profile values and the report files in app().printFolder. The helpers write and read that state
// directly, past the registry, so a test can prepare it before open() and look at what close()
// left behind.
struct ReportRegistryTest : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
    }
    // Reverse order of SetUp: the global database is closed before the base fixture goes down.
    void TearDown() override
    {
        db().global.close();
        FirmDatabaseFixture::TearDown();
    }
    // The name is taken as given, extension and letter case included. The file is closed when f
    // goes out of scope, so the content is on disk before the tested code looks for it. A failed
    // ASSERT ends just this helper, not the calling test, though the test is still marked as
    // failed.
    void file(const QString& name, const QByteArray& content = "<report><data/></report>")
    {
        QFile f(app().printFolder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Inserts straight into the table, so the tests call it before open(). The code goes into
    // IDModulu, which is what ties a report to one print function.
    static void userReport(int code, const QString& nazev, const QString& soubor, int typ)
    {
        db().global.execute(QStringLiteral("INSERT INTO Sestavy (Nazev, Soubor, Popis, IDModulu, "
                                           "TypSest) VALUES (:N, :S, 'popis', :M, :T)"),
                            {{QStringLiteral("N"), nazev},
                             {QStringLiteral("S"), soubor},
                             {QStringLiteral("M"), code},
                             {QStringLiteral("T"), typ}});
    }
    // Keeps the order of the visible list, so comparing the result checks the order as well as the
    // content.
    static QStringList names(const ReportRegistry& r)
    {
        QStringList out;
        for (const ReportEntry& e : r.visible())
            out << e.soubor;
        return out;
    }
    // Asks the table and not a registry, so changes that a registry still holds in memory do not
    // show here.
    static QStringList stored(int code)
    {
        const Dataset rows = db().global.query(
            QStringLiteral("SELECT Soubor FROM Sestavy WHERE IDModulu=") + QString::number(code));
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, 0);
        return out;
    }
};

} // namespace

TEST_F(ReportRegistryTest, ListsProgramThenUserReportsAndFiltersByType)
{
    userReport(1, QStringLiteral("Můj seznam"), QStringLiteral("MUJSZ"), 2);
    userReport(1, QStringLiteral("Moje nabídka"), QStringLiteral("MOJE"), 1);
    // Belongs to another code: it must stay out of the list of code 1 and survive the writing back
    // at the end.
    userReport(4, QStringLiteral("Jiná funkce"), QStringLiteral("ADR"), 1);
    // Saved before open(), which picks the current entry from it.
    FirmProfileValue(ProfileMode::Save, 3, QStringLiteral("MOJE"));

    ReportRegistry all;
    ASSERT_TRUE(all.open(1));
    // Ten program reports come first, then the two user reports of code 1 in the order they were
    // inserted.
    EXPECT_EQ(names(all),
              (QStringList{"_NABKSP", "_NABKS", "_NABKP", "_NABK", "_NABKU", "_NABKPC", "_NABKC",
                           "_NABKPRP", "_NABKPR", "_NABSZ", "MUJSZ", "MOJE"}));
    EXPECT_EQ(all.currentEntry()->soubor, QStringLiteral("MOJE")); // the default report
    EXPECT_EQ(all.defaultPrinter(), 0); // nothing stored: the first printer

    // The filter hides the offer-list reports; a copy made under it writes back
    // every user report of the code, also the hidden one.
    ReportRegistry offers;
    ASSERT_TRUE(offers.open(1, QStringLiteral("TypSest=1")));
    // Of the twelve entries the filter drops _NABSZ and MUJSZ, both of another type, which leaves
    // nine program reports and MOJE.
    EXPECT_EQ(offers.visible().size(), 10);
    EXPECT_FALSE(names(offers).contains(QStringLiteral("_NABSZ")));
    // Copying a report copies its file too, so the source has to exist in the print folder.
    file(QStringLiteral("_NABKSP.PTS"));
    offers.setCurrent(0);
    const auto proposal = offers.proposeCopy();
    // The leading "_" is dropped, because a user report may not start with it, and the first copy
    // gets number 2.
    EXPECT_EQ(proposal.soubor, QStringLiteral("NABKSP[2]"));
    EXPECT_EQ(proposal.nazev, QStringLiteral("Nabídka standardní[2]"));
    // Inside the braces the report name comes before the file name; both are strings, so the
    // compiler would not notice a swap. The results used in these tests are 0 for done, 1 for
    // refused with the dialog to be shown again, and -1 for a failed copy.
    ASSERT_EQ(offers.applyProperties(
                  Kind::Copy, {false, proposal.nazev, proposal.soubor, QStringLiteral("kopie"), 1}),
              0);
    EXPECT_TRUE(QFile::exists(app().printFolder + QStringLiteral("NABKSP[2].PTS")));
    // The new copy becomes the current entry.
    EXPECT_EQ(offers.currentEntry()->soubor, QStringLiteral("NABKSP[2]"));
    offers.close();
    // MUJSZ was hidden by the filter and must still be here: writing back just the visible entries
    // would delete it. The row of code 4 is left alone.
    EXPECT_EQ(stored(1), (QStringList{"MUJSZ", "MOJE", "NABKSP[2]"}));
    EXPECT_EQ(stored(4), QStringList{"ADR"});

    // A code without a print function is refused by the return value.
    EXPECT_FALSE(all.open(77));
}

TEST_F(ReportRegistryTest, CopyNamesCountPastExistingFiles)
{
    userReport(1, QStringLiteral("Kopie[2]"), QStringLiteral("NABKSP[2]"), 1);
    file(QStringLiteral("NABKSP[2].PTS"));
    file(QStringLiteral("NABKSP[3].PTS"));
    ReportRegistry r;
    r.open(1);
    // Indexes 0 to 9 are the ten program reports of code 1, so 10 is the first user report.
    r.setCurrent(10);
    ASSERT_EQ(r.currentEntry()->soubor, QStringLiteral("NABKSP[2]"));
    // The number at the end is replaced, not extended: NABKSP[2] does not become NABKSP[2][2]. 2
    // and 3 are taken by files, so 4 is proposed.
    EXPECT_EQ(r.proposeCopy().soubor, QStringLiteral("NABKSP[4]"));
    // The report name takes the number found for the file, although no Kopie[3] exists.
    EXPECT_EQ(r.proposeCopy().nazev, QStringLiteral("Kopie[4]"));

    // An existing target is overwritten only on Yes; No shows the dialog again.
    ui.confirmAnswers.enqueue(false);
    // The lower-case name has to meet the existing NABKSP[3].PTS, so the check for an existing
    // target ignores letter case.
    EXPECT_EQ(r.applyProperties(Kind::Copy, {false, QStringLiteral("X"),
                                             QStringLiteral("nabksp[3]"), QString(), 1}),
              1);
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("již existuje, opravdu ho chcete přepsat ?")));
    // A refused copy must not mark the list as changed.
    EXPECT_FALSE(r.changed());
}

TEST_F(ReportRegistryTest, PropertiesChecksAndMissingFiles)
{
    // The texts are UTF-8 literals, hence the fromUtf8 conversions in the loop.
    struct Case {
        const char* soubor;
        const char* nazev;
        const char* message;
    };
    // Names of blanks count as empty, and an empty message means that the pair is accepted. Each
    // refused row has a single fault, so the table does not settle which message wins when both
    // names are wrong.
    const Case cases[] = {
        {"  ", "Název", "Musíte zadat název souboru."},
        {"_MOJE", "Název",
         "Název souboru uživatelské sestavy nesmí začínat znakem \"_\". Opravte "
         "název souboru."},
        {"MOJE", " ", "Musíte zadat název sestavy."},
        {"MOJE", "Název", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportRegistry::checkProperties(QString::fromUtf8(c.soubor),
                                                  QString::fromUtf8(c.nazev)),
                  QString::fromUtf8(c.message));

    ReportRegistry r;
    r.open(4);
    // Registering needs the file in the print folder; the list stays unchanged.
    EXPECT_EQ(r.applyProperties(Kind::Register, {false, QStringLiteral("Nová"),
                                                 QStringLiteral("NOVA"), QString(), 1}),
              1);
    EXPECT_TRUE(ui.saw(QStringLiteral("Soubor ") + app().printFolder +
                       QStringLiteral("NOVA.PTS neexistuje! Zadejte existující název souboru.")));
    EXPECT_FALSE(r.changed());
    // A name that would leave the print folder is refused.
    EXPECT_EQ(r.applyProperties(Kind::Register, {false, QStringLiteral("x"),
                                                 QStringLiteral("../../etc/passwd"), QString(), 1}),
              1);
    file(QStringLiteral("nova.pts")); // any letter case
    EXPECT_EQ(r.applyProperties(Kind::Register, {false, QStringLiteral("Nová"),
                                                 QStringLiteral("nova"), QStringLiteral("p"), 1}),
              0);
    // The entry is listed in capitals although both the file and the typed name are in small
    // letters. It follows the two program reports of code 4.
    EXPECT_EQ(names(r), (QStringList{"_ADRSZ", "_ADRSZKT", "NOVA"}));

    // Copying a program report whose file is missing fails without changing the list.
    r.setCurrent(0);
    // The result is -1 and not 1: new input in the dialog would not help when the source itself is
    // missing.
    EXPECT_EQ(r.applyProperties(Kind::Copy, {false, QStringLiteral("K"), QStringLiteral("ADRSZ[2]"),
                                             QString(), 1}),
              -1);
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("došlo k chybě.")));
    EXPECT_EQ(r.visible().size(), 3);

    // Removing: program reports refuse, user reports go after Yes, files stay.
    ui.clear();
    // No answer is queued, as a program report is refused without a question.
    EXPECT_FALSE(r.removeCurrent());
    EXPECT_TRUE(ui.saw(QStringLiteral("Tato sestava je součástí programu a nelze ji smazat.")));
    // Index 2 is NOVA, the user report registered above.
    r.setCurrent(2);
    ui.confirmAnswers.enqueue(true);
    EXPECT_TRUE(r.removeCurrent());
    EXPECT_EQ(r.visible().size(), 2);
    r.close();
    // NOVA was registered and removed between one open() and close(), so no row may remain for
    // code 4.
    EXPECT_TRUE(stored(4).isEmpty());
    EXPECT_TRUE(QFile::exists(app().printFolder + QStringLiteral("nova.pts")));
}

TEST_F(ReportRegistryTest, DefaultsAreStoredWhenTheWindowCloses)
{
    ReportRegistry r;
    r.open(2);
    // Index 1 of code 2 is _CENSKP, the value expected in the profile after closing.
    r.setCurrent(1);
    r.setCurrentAsDefault();
    // The number is what gets stored and read back below; the name serves the message.
    r.setDefaultPrinter(3, QStringLiteral("Laser"));
    EXPECT_TRUE(ui.saw(
        QStringLiteral("Sestava \"Standardní ceník s poznámkou\" byla nastavena jako výchozí.")));
    EXPECT_TRUE(ui.saw(
        QStringLiteral("Tiskárna Laser byla nastavena jako výchozí pro tuto tiskovou funkci.")));
    // Still empty although the message has been shown: the choice stays in the registry until
    // close(), and that is why the same value is read again after it.
    EXPECT_TRUE(FirmProfileValue(ProfileMode::Load, 16).isEmpty());
    r.close();
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 16), QStringLiteral("_CENSKP"));
    // Codes 2 and 3 share their default printer.
    ReportRegistry three;
    // The printer was set under code 2 and is read under code 3.
    three.open(3);
    EXPECT_EQ(three.defaultPrinter(), 3);
    // A stored text that is not a number must give 0, the same as nothing stored, and not an
    // error.
    FirmProfileValue(ProfileMode::Save, 20, QStringLiteral("neplatné"));
    ReportRegistry four;
    four.open(4);
    EXPECT_EQ(four.defaultPrinter(), 0);
}

TEST_F(ReportRegistryTest, PrintJobWarnsOfMissingAndDamagedReports)
{
    ReportEngine engine;
    // The first program report of code 4 is _ADRSZ.
    const ReportEntry program = programReports(4).first();
    // A missing program report adds the advice to reinstall. The user report below gets the bare
    // warning, since a reinstallation would not bring it back.
    EXPECT_EQ(PreparePrintJob(engine, 4, program, app().printFolder + QStringLiteral("_ADRSZ.PTS")),
              -1);
    EXPECT_TRUE(
        ui.saw(QStringLiteral("Formulářový soubor ") + app().printFolder +
               QStringLiteral("_ADRSZ.PTS nebyl nalezen !\r\rProveďte reinstalaci programu.")));
    const ReportEntry user{false, QStringLiteral("Moje"), QStringLiteral("MOJE"), QString(), 1};
    EXPECT_EQ(PreparePrintJob(engine, 4, user, app().printFolder + QStringLiteral("MOJE.PTS")), -1);
    EXPECT_TRUE(ui.saw(QStringLiteral("Formulářový soubor ") + app().printFolder +
                       QStringLiteral("MOJE.PTS nebyl nalezen !")));

    // The kind is misspelt on purpose: the XML is well formed, so the fault has to be found in the
    // meaning of the attribute, and the error must quote the wrong word.
    file(QStringLiteral("MOJE.PTS"),
         "<report><data><band kind=\"detial\" height=\"5\"/></data></report>");
    // Cleared so that the count of one error below covers just the damaged file.
    ui.clear();
    EXPECT_EQ(PreparePrintJob(engine, 4, user, app().printFolder + QStringLiteral("MOJE.PTS")), -1);
    ASSERT_EQ(ui.texts(Ui::MessageKind::Error).size(), 1);
    EXPECT_TRUE(ui.texts(Ui::MessageKind::Error).first().contains(QStringLiteral("detial")));
    // The failure path must also take down the sign that work is in progress.
    EXPECT_FALSE(ui.workingVisible);

    // A sound report over the note's print table.
    file(QStringLiteral("MOJE.PTS"),
         "<report><data><band kind=\"detail\" height=\"5\"><text w=\"50\" "
         "h=\"5\">[Nazev]</text></band></data></report>");
    // Code 5 prints this data, so it is set before the job is prepared. One note gives one detail
    // row, hence one page with a single placement.
    SetNotePrintData(QStringLiteral("Nákup"), QStringLiteral("text"));
    EXPECT_EQ(PreparePrintJob(engine, 5, user, app().printFolder + QStringLiteral("MOJE.PTS")), 0);
    EXPECT_EQ(engine.pageCount(), 1);
    EXPECT_EQ(engine.placements(0).size(), 1u);
}

// A plain TEST without the fixture: programReports() needs no database here.
TEST(ProgramReports, PriceListReportsDescribeTheirContents)
{
    const auto S = [](const char* text) { return QString::fromUtf8(text); };
    const QString groups =
        S("Ceník rozdělený na skladové skupiny obsahuje Popis, Katalog, Cenu bez "
          "a s DPH.");
    const QString plain =
        S("Ceník bez skladových skupin obsahuje Popis, Katalog, Cenu bez a s DPH.");
    const QString note = S(" Pod položkou se tiskne Poznámka.");
    const QString d4g = S("Dealerský ceník rozdělený na skladové skupiny obsahuje Popis a max. 4 "
                          "ceny nadefinované před tiskem.");
    const QString d6g = S("Dealerský ceník rozdělený na skladové skupiny obsahuje Popis a max. 6 "
                          "cen nadefinovaných před tiskem.");
    const QString d4 = S("Dealerský ceník bez skladových skupin obsahuje Popis a max. 4 ceny "
                         "nadefinované před tiskem.");
    const QString d6 = S("Dealerský ceník bez skladových skupin obsahuje Popis a max. 6 cen "
                         "nadefinovaných před tiskem.");
    // The texts are put together from shared parts, so the grouped and ungrouped variants and
    // their note versions cannot drift apart in the expectations.
    const QMap<QString, QString> expected{
        {"_CENSK", groups},
        {"_CENSKP", groups + note},
        {"_CENSKP2", groups + S(" Poznámka jako komentář buňky.")},
        {"_CEND4SK", d4g},
        {"_CEND4SKP", d4g + note},
        {"_CEND6SK", d6g},
        {"_CEND6SKP", d6g + note},
        {"_CEN", plain},
        {"_CENP", plain + note},
        {"_CENP2", plain + S(" Poznámka jako komentář.")},
        {"_CEND4", d4},
        {"_CEND4P", d4 + note},
        {"_CEND6", d6},
        {"_CEND6P", d6 + note},
    };
    QMap<QString, QString> seen;
    // A report offered under more than one code is checked each time against the same text.
    for (const int code : {2, 3, 102, 103})
        for (const ReportEntry& e : programReports(code)) {
            // An unknown file name gives an empty expected text, so a new report with a
            // description but no row in the table fails here.
            EXPECT_EQ(e.popis, expected.value(e.soubor)) << e.soubor.toStdString();
            seen.insert(e.soubor, e.popis);
        }
    // This catches the opposite case, a row that no code offers. QMap keeps its keys sorted, so
    // the order of the codes has no influence.
    EXPECT_EQ(seen.keys(), expected.keys());
}
