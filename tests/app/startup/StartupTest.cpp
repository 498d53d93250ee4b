/*
 * Starts the program in a temporary program folder and checks what it lays out on the disk, what
 * it tells the user and whether it goes on. LoadConfiguration deals with Run.ini and the folders;
 * RunStartup covers the whole way through the lock, the global database and login to the firm's
 * database. Both return 0 on success and another value when the program has to end. The tests
 * prepare files and queue the user's answers first, because the dialogs are answered during the
 * call. The last tests cover document links, the folder layout and copying by mask without the
 * fixture.
 */
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FileLock.h"
#include "store/Ui.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets its own program folder, and the scripted user interface and windows record
// messages and give the queued answers.
struct Startup : ::testing::Test {
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;
};

// Follows an installation without Run.ini from the question about the data folder to the normal
// end of the program.
TEST_F(Startup, FirstStartAsksForTheFolderLaysItOutAndOpensTheDemonstrationFirm)
{
    // False with an empty path picks the local folder, which is DATA under the program folder; a
    // shared folder is given as true with its path.
    windows.dataFolderAnswers.enqueue({false, QString()}); // local
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    const QString data = prg.programFolder() + "DATA/";
    EXPECT_EQ(app().dataFolder, data);
    for (const char* f : {"Global.MDB", "DEMO.MDB", "PRINT", "LOCK"})
        EXPECT_TRUE(QFileInfo::exists(data + f)) << f;
    EXPECT_TRUE(QFileInfo(prg.programFolder() + "TEMP").isDir());
    // The demonstration items find their pictures in the firm's picture store.
    EXPECT_TRUE(QFileInfo(data + "DOKUMENTY/DEMO/OBRAZKY/jistic-b16.png").isFile());
    EXPECT_TRUE(QFileInfo(prg.programFolder() + "ZALOHY").isDir());
    // Both first-run flags are off once the start-up has succeeded, and the end of the program
    // stores them as 0.
    EXPECT_FALSE(app().firstRun);
    EXPECT_FALSE(app().setupPending);
    EXPECT_EQ(app().currentFirm, QStringLiteral("DEMO"));
    EXPECT_FALSE(windows.firmName.isEmpty());
    EXPECT_TRUE(db().agenda.isOpen());
    EXPECT_EQ(windows.passwordAsked, 0); // no users: no login dialog
    EXPECT_TRUE(ui.workingTexts.contains("Probíhá dokončení instalace\rprosím čekejte..."));
    // A start-up writes Run.ini only at the normal end.
    EXPECT_FALSE(QFile::exists(prg.runIni()));
    // The settings reach Run.ini only here. A start that fails half-way therefore leaves the old
    // file as it was.
    EndProgram();
    EXPECT_TRUE(windows.quitRequested);
    ASSERT_TRUE(QFile::exists(prg.runIni()));
    QFile ini(prg.runIni());
    ini.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains("DataPath=" + data));
    EXPECT_TRUE(text.contains("LastDBName=DEMO"));
    EXPECT_TRUE(text.contains("RunPrgFirst=0"));
    EXPECT_TRUE(text.contains("RunPrgSetup=0"));
}

TEST_F(Startup, DataPathIsTrimmedAndGetsOneTrailingSeparator)
{
    QDir().mkpath(prg.dataFolder());
    QString path = prg.dataFolder();
    // Removes the trailing separator, so that the check below shows it being added again.
    path.chop(1);
    prg.writeRunIni({"[PATH]", "DataPath=   " + path + "   "});
    ASSERT_EQ(LoadConfiguration(), 0);
    EXPECT_EQ(app().dataFolder, prg.dataFolder());
    // The lock folder is built from the corrected path; a leftover blank would show here too.
    EXPECT_EQ(app().lockFolder, prg.dataFolder() + "LOCK/");
    EXPECT_EQ(windows.dataFolderAsked, 0);
}

TEST_F(Startup, CancelledDataFolderDialogEndsTheProgram)
{
    // No answer is queued for the folder dialog, which counts as cancelling it.
    EXPECT_NE(RunStartup(), 0);
    EXPECT_TRUE(ui.saw("Nebyla určena datová složka, program bude ukončen"));
}

TEST_F(Startup, VanishedDataFolderAsksAndYesEnds)
{
    // The path is written without a trailing separator, but the message shows one: it is completed
    // before the folder is looked for.
    prg.writeRunIni({"[PATH]", "DataPath=/nonexistent/tarvel/data"});
    ui.confirmAnswers.enqueue(true);
    EXPECT_NE(LoadConfiguration(), 0);
    EXPECT_TRUE(
        ui.saw("Chyba : složka /nonexistent/tarvel/data/ již neexistuje!\r\rPokud se jedná o "
               "síťovou složku, zkontrolujte její dostupnost."));
    EXPECT_TRUE(ui.sawContaining("Chcete nyní ukončit program ?"));
    // Yes ends the program at once, without offering another folder.
    EXPECT_EQ(windows.dataFolderAsked, 0);
}

TEST_F(Startup, VanishedDataFolderAndNoLeadsToTheFolderDialog)
{
    prg.writeRunIni({"[PATH]", "DataPath=/nonexistent/tarvel/data"});
    // No means go on, and the program then asks for a folder to use instead.
    ui.confirmAnswers.enqueue(false);
    QDir().mkpath(prg.dataFolder());
    windows.dataFolderAnswers.enqueue({true, prg.dataFolder()});
    ASSERT_EQ(LoadConfiguration(), 0);
    EXPECT_EQ(windows.dataFolderAsked, 1);
    EXPECT_EQ(app().dataFolder, prg.dataFolder());
}

TEST_F(Startup, FolderThatCannotBeCreatedIsReported)
{
    prg.configure();
    QFile blocker(prg.dataFolder() + "PRINT"); // a file where the folder must go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder PRINT cannot be made because a file has its name; the start stops and the message
    // gives the full path.
    EXPECT_NE(LoadConfiguration(), 0);
    EXPECT_TRUE(ui.saw("Chyba : nelze vytvořit adresář " + prg.dataFolder() + "PRINT/"));
}

TEST_F(Startup, GarbledRunIniFallsBackToDefaults)
{
    QFile f(prg.runIni());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data begin with a zero byte and a plain C string would end
    // there.
    f.write(QByteArray("\x00\x01[PATH\nDataPath\n=\n[CONFIG]\nRunPrgFirst=yes\n", 40));
    f.close();
    windows.dataFolderAnswers.enqueue({false, QString()});
    ASSERT_EQ(LoadConfiguration(), 0);
    // No usable DataPath was found, so the file counts as if it named no folder and the user is
    // asked.
    EXPECT_EQ(windows.dataFolderAsked, 1);
    EXPECT_TRUE(app().firstRun);
    EXPECT_EQ(app().currentFirm, QStringLiteral("DEMO"));
}

TEST_F(Startup, MissingGlobalTemplateIsReportedWithItsPath)
{
    prg.configure();
    // The resource that an empty global database is made from; without it the start cannot go on.
    QFile::remove(prg.res("0002.res"));
    EXPECT_NE(RunStartup(), 0);
    EXPECT_TRUE(ui.saw("Nebyl nalezen zdrojový soubor " + prg.res("0002.res") +
                       " Proveďte reinstalaci programu!"));
}

TEST_F(Startup, GlobalDatabaseThatIsNotADatabaseGivesTheConnectionMessage)
{
    prg.configure();
    QFile f(prg.dataFolder() + "Global.MDB");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists, so it is not created anew, but its content is no database and connecting
    // fails.
    f.write(QByteArray(8192, '\x17'));
    f.close();
    EXPECT_NE(RunStartup(), 0);
    // Exactly one error: the failed connection must not set off further messages.
    ASSERT_EQ(ui.texts(Ui::MessageKind::Error).size(), 1);
    EXPECT_TRUE(
        ui.texts(Ui::MessageKind::Error)
            .first()
            .startsWith("Při pokusu o připojení hlavní databáze došlo k následující chybě:\r\r"));
    // The user's file keeps its size; it is neither replaced by a new database nor cut short.
    EXPECT_EQ(QFileInfo(prg.dataFolder() + "Global.MDB").size(), 8192); // untouched
}

TEST_F(Startup, FirstRunKeepsAnExistingDemoFile)
{
    prg.configure("DEMO", true, true);
    // Has to be in place before the start, since a first run would otherwise lay down the
    // demonstration firm under this name.
    QFile::copy(prg.res("0001.res"), prg.dataFolder() + "DEMO.MDB"); // an empty firm named DEMO
    const qint64 size = QFileInfo(prg.dataFolder() + "DEMO.MDB").size();
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    EXPECT_FALSE(app().firstRun);
    EXPECT_EQ(windows.firmName, QString()); // the empty firm has no name: not overwritten
    // Opening the firm may make the file larger, so its old size is only a lower limit.
    EXPECT_GE(QFileInfo(prg.dataFolder() + "DEMO.MDB").size(), size);
}

TEST_F(Startup, MissingLastFirmOpensTheListAndCancelEnds)
{
    prg.configure("FIRMA9", false, false);
    // The last firm's file is missing and nobody picks another in the list, so the program ends
    // with a message.
    EXPECT_NE(RunStartup(), 0);
    EXPECT_EQ(windows.firmListOpened, 1);
    EXPECT_TRUE(ui.saw("Nebyla vybrána žádná firma, program bude ukončen."));
}

TEST_F(Startup, MissingLastFirmAndAFirmChosenInTheListStarts)
{
    prg.configure("FIRMA9", false, false);
    // A result of 1 stands for a firm chosen in the list, and the start goes on as usual.
    windows.firmList = [] { return 1; };
    EXPECT_EQ(RunStartup(), 0);
    EXPECT_EQ(windows.notesReloaded, 1);
}

// The lock is what a running process holds on the file, not the file's existence. One left behind
// by a crash must not keep everybody out.
TEST_F(Startup, StaleExclusiveLockDoesNotBlockAndIsRemoved)
{
    prg.configure();
    QDir().mkpath(prg.dataFolder() + "LOCK");
    QFile stale(prg.dataFolder() + "LOCK/~program.lck");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(prg.dataFolder() + "LOCK/~program.lck"));
}

// The other workstation is a child process, because the lock has to be held by somebody else while
// this process tries to start.
TEST_F(Startup, ExclusiveOperationOnAnotherWorkstationBlocksTheStart)
{
    prg.configure();
    QDir().mkpath(prg.dataFolder() + "LOCK");
    const QString lock = prg.dataFolder() + "LOCK/~program.lck";
    // The child reports through this pipe that it has the lock; without that signal the start-up
    // could run too early and succeed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        FileLock held;
        held.acquire(lock, FileLock::Mode::Exclusive);
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        // Keeps the process, and with it the lock, alive until the parent ends it.
        pause();
        _exit(0);
    }
    char c;
    // Waits until the byte arrives, which happens only after the child has tried to take the lock.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_NE(RunStartup(), 0);
    // The child sleeps and would not end by itself. Its lock goes with it, and waitpid then clears
    // away the finished process.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(ui.saw("Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný "
                       "přístup (např. zálohování). Počkejte na dokončení a zkuste program znovu "
                       "spustit."));
    // The lock is checked before anything is created: not even the global database exists yet.
    EXPECT_FALSE(QFile::exists(prg.dataFolder() + "Global.MDB")); // nothing done
}

TEST_F(Startup, FirmDatabaseNewerThanTheProgramIsRefusedUntouched)
{
    prg.configure("DEMO", false, false);
    QFile::copy(prg.res("0003.res"), prg.dataFolder() + "DEMO.MDB");
    {
        // The inner block closes this connection before the start-up opens the same file.
        Connection c;
        c.open(prg.dataFolder() + "DEMO.MDB");
        // The program's own version is 7, so 8 is the smallest number that counts as newer.
        c.execute("UPDATE Verze SET VerID = :V", {{"V", 8}});
    }
    EXPECT_NE(RunStartup(), 0);
    EXPECT_TRUE(ui.sawContaining(
        "Databáze firmy [DEMO] je novější verze než spouštěný program (IDDB 8, IDPRG 7)"));
    Connection check;
    check.open(prg.dataFolder() + "DEMO.MDB");
    // Read through a new connection: the version in the file is still 8, neither upgraded nor set
    // back.
    EXPECT_EQ(check.scalar("SELECT VerID FROM Verze").toInt(), 8);
}

// Takes away one main table at a time, and once the whole content, and expects one message that
// names both the file and the missing table.
TEST_F(Startup, FirmDatabaseLackingAMainTableIsRefusedAsDamagedNamingTheFile)
{
    prg.configure("DEMO", false, false);
    const QString path = prg.dataFolder() + "DEMO.MDB";
    const struct {
        const char* drop; // nullptr: an empty file
        const char* missing;
    } cases[] = {
        {"Zasoby", "Zasoby"}, {"Adresar", "Adresar"}, {"Nabidky", "Nabidky"}, {nullptr, "Verze"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // Each round must count only its own messages.
        ui.clear();
        QFile::remove(path);
        if (c.drop) {
            QFile::copy(prg.res("0003.res"), path);
            // The copy takes over the permissions of the resource, which may be read-only; the
            // table could not be dropped then.
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
            Connection damage;
            damage.open(path);
            damage.execute(QString("DROP TABLE ") + c.drop);
        } else {
            // Opening for writing is enough to create a file of zero length, closed again at the
            // end of the block.
            QFile empty(path);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        EXPECT_NE(RunStartup(), 0);
        // Releases the file before the next round removes it and puts another in its place.
        db().closeAll();
        const QStringList errors = ui.texts(Ui::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1) << ui.texts().join("\n").toStdString();
        EXPECT_TRUE(errors[0].startsWith("Databázi \"" + path + "\" nelze otevřít: "))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QString("\"") + c.missing + "\""))
            << errors[0].toStdString();
    }
}

// The token stands for the document's own folder, put together from the data folder, the firm and
// the number. For kind 2 the folder Nabidky comes in between, so number 15 gives Nabidky/15/; kind
// 1 with number 7 gives just 7/. A path without the token is returned as it is.
TEST(SharedDocuments, LinkTokenResolvesIntoTheOffersFolder)
{
    resetAppState();
    app().dataFolder = "/srv/data/";
    app().currentFirm = "FIRMA1";
    EXPECT_EQ(resolveDocumentLink("%SDILENA_SLOZKA%nabidka.pdf", 2, 15),
              QStringLiteral("/srv/data/Dokumenty/FIRMA1/Nabidky/15/nabidka.pdf"));
    EXPECT_EQ(resolveDocumentLink("%SDILENA_SLOZKA%smlouva.pdf", 1, 7),
              QStringLiteral("/srv/data/Dokumenty/FIRMA1/7/smlouva.pdf"));
    EXPECT_EQ(resolveDocumentLink("/home/a/b.pdf", 1, 7), QStringLiteral("/home/a/b.pdf"));
    resetAppState();
}

// Where the resources are read from and where the program writes, by the layout
// around the executable. An installed layout never gets written into, even when
// its bin/ is writable (root, an unpacked package): Run.ini and DATA/ go to the
// user's data folder.
TEST(ProgramFolders, ResourcesAndWritableFolderFollowTheLayout)
{
    struct Case {
        const char* name;
        QStringList folders; // created under the temporary root
        const char* exe;     // the executable's folder
        const char* res;     // the expected resource folder
        bool writesBeside;   // true: the program folder, false: the user's folder
    };
    const QList<Case> cases = {
        {"build tree", {"bin/Res"}, "bin", "bin/Res/", true},
        {"installed", {"usr/bin", "usr/share/tarvel"}, "usr/bin", "usr/share/tarvel/", false},
        {"Res beside wins", {"usr/bin/Res", "usr/share/tarvel"}, "usr/bin", "usr/bin/Res/", true},
        {"nothing found", {"bin"}, "bin", "bin/Res/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const QString home = tmp.file("home/data");
        // Must be set before InitProgramFolders, which looks up the user's data folder. It keeps
        // the installed case inside the temporary folder and away from the real home.
        qputenv("XDG_DATA_HOME", home.toUtf8());
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(tmp.file(folder)));
        // Starts each layout from a clean state, so folders found for the previous one cannot make
        // this one pass.
        resetAppState();
        // Given with a trailing "." as a path may come; it is cleaned.
        InitProgramFolders(tmp.file(c.exe) + "/.");
        EXPECT_EQ(app().programFolder, tmp.file(c.exe) + "/");
        EXPECT_EQ(app().resFolder, tmp.file(c.res));
        // Only the installed layout writes elsewhere. With Res beside the executable, or with no
        // resources at all, the program folder itself is used.
        const QString writable =
            c.writesBeside ? QString(tmp.file(c.exe) + "/") : QString(home + "/Tarvel/");
        EXPECT_EQ(app().writableFolder, writable);
        EXPECT_EQ(runIniPath(), writable + "Run.ini");
        // The user's folder did not exist before, so the call has to create it; Run.ini could not
        // be saved otherwise.
        EXPECT_TRUE(QFileInfo(writable).isDir());
    }
    // The variable belongs to the whole process and would point later tests to a folder that is
    // already gone.
    qunsetenv("XDG_DATA_HOME");
    resetAppState();
}

TEST(CopyFilesByMask, CopiesMatchingFilesOverwritingAndReportsAMissingSource)
{
    TempFolder tmp;
    QDir().mkpath(tmp.file("src"));
    // Each file holds its own name, so the copies can be told apart by content. B.RPO is there to
    // show that the mask *.rpo ignores case.
    for (const char* name : {"a.rpo", "B.RPO", "c.txt"}) {
        QFile f(tmp.file(QString("src/") + name));
        f.open(QIODevice::WriteOnly);
        f.write(name);
    }
    QDir().mkpath(tmp.file("dst"));
    QFile old(tmp.file("dst/a.rpo"));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    // Closed first, so that the old content is on the disk and really has to be overwritten.
    old.close();
    EXPECT_TRUE(CopyFilesByMask(tmp.file("src/*.rpo"), tmp.file("dst/")));
    EXPECT_TRUE(QFile::exists(tmp.file("dst/B.RPO")));
    EXPECT_FALSE(QFile::exists(tmp.file("dst/c.txt")));
    QFile a(tmp.file("dst/a.rpo"));
    a.open(QIODevice::ReadOnly);
    EXPECT_EQ(a.readAll(), QByteArray("a.rpo"));
    // The target folder all/ does not exist and is created by the call.
    EXPECT_TRUE(CopyFilesByMask(tmp.file("src/*.*"), tmp.file("all/")));
    EXPECT_TRUE(QFile::exists(tmp.file("all/c.txt")));
    // A missing source folder is reported as false.
    EXPECT_FALSE(CopyFilesByMask(tmp.file("missing/*.*"), tmp.file("dst/")));
}

} // namespace
