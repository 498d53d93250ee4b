#include "app/FirmList.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh program folder in which startup has succeeded, so the global database
// and the demonstration firm are open and the application state is set.
struct Firms : ::testing::Test {
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;
    void SetUp() override
    {
        prg.configure("DEMO", true, true);
        ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
        // Messages shown during startup must not count in a test's own checks.
        ui.clear();
    }
    // Joins without a separator, so the data folder is expected to end with a slash.
    QString data(const QString& name) const { return app().dataFolder + name; }
};

TEST_F(Firms, ListShowsFirmsByNameLeavesOutForeignFilesAndGlobal)
{
    // The new-firm template is itself a firm database, so a plain copy under a firm file name
    // makes another firm.
    QFile::copy(prg.res("0001.res"), data("Firma1.MDB"));
    QFile junk(data("foreign.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The extension fits but the content is no database at all.
    junk.write(QByteArray(4096, 'z'));
    junk.close();
    {
        // A valid database that lacks the firm tables, so being able to open a file is not enough
        // to list it.
        Connection other;
        other.open(data("Cizi.MDB"), Connection::OpenMode::Create);
        other.execute("CREATE TABLE Jine (ID INTEGER)");
    }
    FirmList list;
    list.build();
    ASSERT_EQ(list.rows().size(), 2);
    // Sorted by name: the unnamed new firm first, then the demonstration firm.
    EXPECT_EQ(list.rows()[0].soubor, QStringLiteral("FIRMA1.MDB"));
    EXPECT_EQ(list.rows()[1].soubor, QStringLiteral("DEMO.MDB"));
    EXPECT_EQ(list.rows()[1].nazev, app().firmName);
    EXPECT_TRUE(list.demoPresent());
    // The open firm is found at its place after sorting, not at the place where it was opened.
    EXPECT_EQ(list.openFirmRow(), 1);
    EXPECT_TRUE(ui.workingTexts.contains("Načítám seznam firem\rprosím čekejte..."));
}

TEST_F(Firms, NewFirmTakesTheNextFreeNumberAndOpensWithItsSeries)
{
    // With numbers 1 and 2 taken, the next firm has to become 3.
    QFile::copy(prg.res("0001.res"), data("Firma1.MDB"));
    QFile::copy(prg.res("0001.res"), data("Firma2.MDB"));
    FirmList list;
    list.build();
    ui.confirmAnswers << true;
    const int row = list.addNewFirm();
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.rows()[row].soubor, QStringLiteral("FIRMA3.MDB"));
    EXPECT_TRUE(list.rows()[row].nova);
    // Opening switches the whole application: the current firm, the window title and the agenda
    // connection queried below all belong to the new firm from here on.
    ASSERT_EQ(list.open(row), 0);
    EXPECT_EQ(app().currentFirm, QStringLiteral("FIRMA3"));
    EXPECT_EQ(windows.firmName, QStringLiteral("<bez názvu>"));
    EXPECT_EQ(windows.settingsOpened, 1);
    const Dataset series = db().agenda.query("SELECT * FROM CisRady");
    ASSERT_EQ(series.rowCount(), 1);
    EXPECT_EQ(series.text(0, "ModulOzn"), QStringLiteral("NB"));
    EXPECT_EQ(series.text(0, "PrefixOzn"), QStringLiteral("NB"));
    EXPECT_EQ(series.integer(0, "Cislo"), 1);
    // The number is padded to five places, and the series starts at 1.
    EXPECT_EQ(series.integer(0, "PocetMist"), 5);
    EXPECT_EQ(db().agenda.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString(),
              QStringLiteral("<bez názvu>"));
    // The new firm has its first sheet and basic group.
    EXPECT_EQ(db().agenda.scalar("SELECT count(*) FROM Sklady").toInt(), 1);
    EXPECT_EQ(db().agenda.scalar("SELECT count(*) FROM Skupiny WHERE Zakladni <> 0").toInt(), 1);
}

TEST_F(Firms, NewFirmGetsTheVatRatesInForceOlderFirmsKeepWhatTheyStore)
{
    // The demonstration firm prints the rates in force.
    EXPECT_EQ(firmSettings().vatBasic, 21);
    EXPECT_EQ(firmSettings().vatReduced, 12);

    // A firm made from the template before the template carried rates, and one
    // that stores rates of its own.
    QFile::copy(prg.res("0001.res"), data("Firma1.MDB"));
    QFile::copy(prg.res("0001.res"), data("Firma2.MDB"));
    {
        Connection old;
        old.open(data("Firma1.MDB"));
        // Without any stored settings the program has to fall back on built-in values, which the
        // table below expects to be 19 and 9.
        old.execute("DELETE FROM Nastaveni");
        Connection own;
        own.open(data("Firma2.MDB"));
        // Setting 13 holds the basic rate and 14 the reduced one, as the expected 15 and 10 for
        // this firm show.
        own.execute("UPDATE Nastaveni SET Hodnota = '15' WHERE IDHodnoty = 13");
        own.execute("UPDATE Nastaveni SET Hodnota = '10' WHERE IDHodnoty = 14");
    }
    FirmList list;
    list.build();
    ui.confirmAnswers << true;
    // Firma1 and Firma2 exist already, so this adds a third firm and leaves both older ones
    // untouched.
    const int row = list.addNewFirm();
    ASSERT_GE(row, 0);
    ASSERT_EQ(list.open(row), 0);
    EXPECT_EQ(firmSettings().vatBasic, 21);
    EXPECT_EQ(firmSettings().vatReduced, 12);
    EXPECT_FALSE(firmSettings().vatFromRateSums);

    // Each older firm with the rates it must show once opened. FIRMA1 has no stored rates, FIRMA2
    // has its own.
    const struct {
        const char* firm;
        double basic, reduced;
    } older[] = {{"FIRMA1", 19, 9}, {"FIRMA2", 15, 10}};
    for (const auto& o : older) {
        // The list is built again and the firm looked up by name in each round, so the test does
        // not depend on where sorting puts it.
        list.build();
        int at = -1;
        for (int i = 0; i < list.rows().size(); ++i)
            if (list.rows()[i].firm.compare(o.firm, Qt::CaseInsensitive) == 0)
                at = i;
        ASSERT_GE(at, 0) << o.firm;
        ASSERT_EQ(list.open(at), 0) << o.firm;
        EXPECT_EQ(firmSettings().vatBasic, o.basic) << o.firm;
        EXPECT_EQ(firmSettings().vatReduced, o.reduced) << o.firm;
    }
}

TEST_F(Firms, NewFirmNoAnswerDoesNothingAndMissingTemplateIsReported)
{
    FirmList list;
    list.build();
    // No answer is queued, so the firm is not confirmed: -1 comes back and no file appears.
    EXPECT_EQ(list.addNewFirm(), -1);
    EXPECT_FALSE(QFile::exists(data("Firma1.MDB")));
    // With the template gone, a confirmed request fails as well, this time with a message that
    // names the missing file.
    QFile::remove(prg.res("0001.res"));
    ui.confirmAnswers << true;
    EXPECT_EQ(list.addNewFirm(), -1);
    EXPECT_TRUE(ui.saw("Nebyl nalezen zdrojový soubor " + prg.res("0001.res") +
                       " Proveďte reinstalaci programu!"));
}

TEST_F(Firms, DeleteNeedsBothAnswersAndTheControlTextInAnyCase)
{
    QFile::copy(prg.res("0001.res"), data("Firma1.MDB"));
    FirmList list;
    list.build();
    const int row = 0;
    ASSERT_EQ(list.rows()[row].soubor, QStringLiteral("FIRMA1.MDB"));

    // First a text that is close but incomplete, then an empty one. Confirming alone is not enough
    // in either case, and the row stays valid for the next try.
    ui.confirmAnswers << true;
    ui.inputAnswers << "chci smazat";
    EXPECT_FALSE(list.deleteFirm(row));
    EXPECT_TRUE(ui.saw("Kontrolní řetězec nebyl správně zadán, firma nebude smazána."));
    ui.confirmAnswers << true;
    ui.inputAnswers << "";
    EXPECT_FALSE(list.deleteFirm(row));
    EXPECT_TRUE(QFile::exists(data("Firma1.MDB")));

    ui.confirmAnswers << true;
    // The right text in lower case is accepted; the test below types it in capitals.
    ui.inputAnswers << "chci nenávratně smazat firmu";
    EXPECT_TRUE(list.deleteFirm(row));
    EXPECT_FALSE(QFile::exists(data("Firma1.MDB")));
    // The deleted firm leaves the list without another build, and only the demonstration firm
    // remains.
    EXPECT_EQ(list.rows().size(), 1);
}

TEST_F(Firms, TheOpenFirmAndAFirmInUseElsewhereAreNotDeleted)
{
    FirmList list;
    QFile::copy(prg.res("0001.res"), data("Firma1.MDB"));
    list.build();
    // The open firm is refused although no answer or control text has been queued.
    EXPECT_FALSE(list.deleteFirm(list.openFirmRow()));
    EXPECT_TRUE(ui.saw("Aktivní firmu nelze mazat."));

    Connection elsewhere; // another workstation has Firma1 open
    elsewhere.open(data("Firma1.MDB"));
    ui.confirmAnswers << true;
    ui.inputAnswers << "CHCI NENÁVRATNĚ SMAZAT FIRMU";
    // Both answers are right here, so the other connection is the only thing in the way. The file
    // and its row must survive the failed attempt.
    EXPECT_FALSE(list.deleteFirm(0));
    EXPECT_TRUE(ui.saw("Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem."));
    EXPECT_TRUE(QFile::exists(data("Firma1.MDB")));
    EXPECT_EQ(list.rows().size(), 2);
}

TEST_F(Firms, DemoButtonAddsTheDemonstrationFirmWhenMissing)
{
    // The connection to the demonstration firm has to be closed before its file is removed from
    // under it.
    db().agenda.close();
    QFile::remove(data("DEMO.MDB"));
    FirmList list;
    list.build();
    EXPECT_FALSE(list.demoPresent());
    // Returns the row of the added firm, and the list reports the firm as present without being
    // built again.
    const int row = list.addDemo();
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.rows()[row].nazev, QStringLiteral("DEMO - fiktivní firma"));
    EXPECT_TRUE(list.demoPresent());
    EXPECT_TRUE(QFile::exists(data("DEMO.MDB")));
}

TEST_F(Firms, RedirectWritesOnlyTheDataPath)
{
    const QString other = prg.tmp().path() + "OTHER/";
    QDir().mkpath(other);
    // Writes the configuration first, so the file already holds other values that the redirect
    // could damage.
    SaveConfiguration();
    FirmList list;
    ui.confirmAnswers << true;
    windows.dataFolderAnswers.enqueue({true, other});
    EXPECT_TRUE(list.redirectDataFolder());
    EXPECT_TRUE(ui.sawContaining("Datová složka bude přesměrována až po opětovném spuštění."));
    IniFile ini;
    ini.load(runIniPath());
    EXPECT_EQ(ini.value("PATH", "DataPath"), other);
    // A key outside the path section keeps its value.
    EXPECT_EQ(ini.value("CONFIG", "LastDBName"), QStringLiteral("DEMO"));
    EXPECT_EQ(app().dataFolder, prg.dataFolder()); // takes effect at the next start
}

TEST_F(Firms, MissingMaintenanceToolWarnsAndTheProgramGoesOn)
{
    FirmList list;
    ui.confirmAnswers << true;
    // The program folder of the test has no such tool, so the start is refused with a message even
    // after a confirmed question.
    EXPECT_FALSE(list.startMaintenanceTool());
    EXPECT_TRUE(
        ui.saw("Program \"Správa databází\" není nainstalován - proveďte reinstalaci programu."));
}

TEST(FirmFileNames, SmallestFreeNumber)
{
    ProgramFolder prg;
    prg.configure();
    // Startup does not run in this test, so the folder that is searched for taken names has to be
    // set by hand.
    app().dataFolder = prg.dataFolder();
    EXPECT_EQ(FirmList::newFirmFileName(), QStringLiteral("Firma1.MDB"));
    QFile f(prg.dataFolder() + "FIRMA1.mdb"); // names compare without regard to case
    f.open(QIODevice::WriteOnly);
    f.close();
    EXPECT_EQ(FirmList::newFirmFileName(), QStringLiteral("Firma2.MDB"));
}

} // namespace
