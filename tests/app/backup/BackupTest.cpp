/*
 * Google Test cases for the Backup class: naming, writing, listing, deleting and restoring firm
 * archives, including refusals, cancelling and killed processes. BackupFixture starts the program
 * on a temporary folder with a firm called DEMO and then closes every connection; a test calls
 * Backup directly or through OpenBackupDialog, which passes a Backup to a callback. Expected
 * results are read back from the disk, from the ZIP entries, and from the messages and answers
 * that the scripted interface keeps. Many cases write an archive by hand with zipfiles::write,
 * restore it, and compare file bytes or the whole file list before and after. The tests share the
 * global state behind app() and db(), so the order of closing, reconnecting and clearing texts
 * matters. Cases that need a second process, a kill or a file size limit do that part in a
 * separate process.
 */
#include "app/Backup.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatabaseVersion.h"
#include "store/Dataset.h"
#include "store/FileLock.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/app/backup/ZipFiles.h"
#include "tests/support/CliRun.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with it proves something only when the expected bytes are not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. A failed ASSERT_TRUE returns from this helper only; the calling test is
// marked as failed but goes on. The macro also requires the function to return void.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// The size has to be a multiple of four, because the buffer is filled as 32-bit words: 256 KiB is
// 262144 bytes, or 65536 words. The fixed seed gives the same bytes on every run, and different
// seeds give different blocks.
QByteArray randomBytes(qsizetype size, quint32 seed = 7)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

// Every file below `root`, relative.
QStringList allFiles(const QString& root)
{
    QStringList files;
    // Hidden files are listed too, so a leftover whose name starts with a dot also shows up when
    // two lists are compared.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare these lists with ==.
    files.sort();
    return files;
}

// Every row of every table as text: equal for a database and a faithful copy.
QString contents(const QString& path)
{
    // Compares by value and not by bytes, so a copy whose pages are laid out differently still
    // counts as equal. Tables and rows are taken in the order the connection returns them, with no
    // sorting of their own.
    Connection c;
    c.open(path);
    QString out;
    for (const QString& table : c.tables()) {
        const Dataset ds = c.query("SELECT * FROM " + table);
        out += table + ":";
        for (int r = 0; r < ds.rowCount(); ++r)
            for (int f = 0; f < ds.fieldCount(); ++f)
                out += ds.value(r, f).toString() + "|";
        out += "\n";
    }
    return out;
}

// Makes a database about `bytes` larger with incompressible rows.
void addRandomRows(const QString& path, qsizetype bytes)
{
    // Works once for each database, because CREATE TABLE fails when Vypln already exists. Random
    // data hardly shrinks in the archive, so a backup stays large enough to be stopped half-way or
    // to run into a size limit.
    Connection c;
    c.open(path);
    c.execute("CREATE TABLE Vypln (ID INTEGER PRIMARY KEY, Data BLOB)");
    // Goes in blocks of 256 KiB and rounds up: for 4 MiB it inserts 16 rows. The row number n is
    // the seed, so no two rows hold the same block by design.
    for (qsizetype done = 0, n = 0; done < bytes; done += 256 << 10)
        c.execute("INSERT INTO Vypln (Data) VALUES (:Data)",
                  {{"Data", randomBytes(256 << 10, quint32(++n))}});
}

// Another process of the program: tarvel-cli with the test's data folder.
struct BackupFixture : ::testing::Test {
    // Members are built in this order before SetUp runs, so the scripted interface is already in
    // place when RunStartup shows its texts. They are destroyed in reverse, and the folder goes
    // last.
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;

    // A failed assertion here makes Google Test skip the test body. The texts of the startup are
    // dropped, so a test that counts messages or expects none sees only what its own calls
    // produced.
    void SetUp() override
    {
        prg.configure("DEMO", true, true);
        ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
        ui.clear();
        ui.workingTexts.clear();
        // The window runs with every connection closed.
        db().closeAll();
    }
    // Joins without a separator, so dataFolder has to end with one.
    QString data(const QString& name) const { return app().dataFolder + name; }
    QStringList archivesIn(const QString& folder) const
    {
        return QDir(folder).entryList({"*.zbf"}, QDir::Files, QDir::Name);
    }
    // A backup of the open firm into the standard folder; the archive path.
    QString makeBackup(bool shared)
    {
        // The two flags are set on a fresh object for each backup; the counter and the firm come
        // from app(), so successive calls continue the numbering.
        Backup backup;
        backup.sharedData = shared;
        backup.standardFolder = true;
        EXPECT_EQ(backup.CreateBackup(), 0);
        // A return value of 0 does not prove that an archive exists: CreateBackup also returns 0
        // after a cancelled backup whose failure was shown. That is why the success flag is
        // checked separately.
        EXPECT_TRUE(backup.lastBackupSucceeded()) << ui.texts().join("\n").toStdString();
        return backup.lastArchive();
    }
};

// Names have the form day-month-year_FIRM_number.zbf. A gap is filled before the end is extended:
// with 1, 2 and 4 taken the answer is 3, and with only 2 taken it is 1.
TEST(BackupNames, ArchiveNameTakesTheSmallestFreeNumberOfTheDay)
{
    TempFolder tmp;
    // A fixed date keeps the expected names independent of the day the test runs. Both parts of
    // 07-03 are padded to two digits.
    const QDate day(2026, 3, 7);
    const QString base = tmp.path() + "07-03-2026_FIRMA1_";
    struct Case {
        QList<int> existing;
        int expected;
    };
    const Case cases[] = {{{}, 1}, {{1}, 2}, {{1, 2, 4}, 3}, {{2}, 1}};
    for (const Case& c : cases) {
        // Empties the folder first, since files left by the previous case would count as taken
        // numbers.
        for (const QString& f : QDir(tmp.path()).entryList(QDir::Files))
            QFile::remove(tmp.file(f));
        for (int n : c.existing)
            writeFile(base + QString::number(n) + ".zbf", "x");
        EXPECT_EQ(Backup::archiveName(tmp.path(), day, "FIRMA1"),
                  base + QString::number(c.expected) + ".zbf");
    }
    // Another firm or another day does not count.
    writeFile(tmp.path() + "07-03-2026_FIRMA2_1.zbf", "x");
    writeFile(tmp.path() + "08-03-2026_FIRMA1_1.zbf", "x");
    // Only the FIRMA2 file of the same day counts, so the answer is 2, whatever numbers FIRMA1 has
    // in the folder.
    EXPECT_EQ(Backup::archiveName(tmp.path(), day, "FIRMA2"),
              tmp.path() + "07-03-2026_FIRMA2_2.zbf");
    // All 999 names taken: the last one (the caller asks before overwriting it).
    for (int n = 1; n <= 999; ++n)
        writeFile(base + QString::number(n) + ".zbf", "x");
    // archiveName only proposes a name and has to return something even when none is free.
    // claimArchiveName, tested below, returns an empty string in the same situation.
    EXPECT_EQ(Backup::archiveName(tmp.path(), day, "FIRMA1"), base + "999.zbf");
    // Claiming a name creates the file; the next claim takes the next number, and
    // with all 999 taken there is nothing to claim.
    const QString claimed = Backup::claimArchiveName(tmp.path(), day, "FIRMA3");
    EXPECT_EQ(claimed, tmp.path() + "07-03-2026_FIRMA3_1.zbf");
    EXPECT_TRUE(QFileInfo::exists(claimed));
    // The first claim left a file on the disk, so asking again with the same day and firm gives 2.
    // Proposing and creating in one step is what separates a claim from archiveName.
    EXPECT_EQ(Backup::claimArchiveName(tmp.path(), day, "FIRMA3"),
              tmp.path() + "07-03-2026_FIRMA3_2.zbf");
    // The empty error text tells "no number left" apart from a file that could not be created, so
    // a caller has to look at both the returned name and the error.
    QString error;
    EXPECT_EQ(Backup::claimArchiveName(tmp.path(), day, "FIRMA1", &error), QString());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The type is decided by the last suffix, in any letter case: data.tar.gz counts by its gz. A name
// without a dot ("png") and a suffix that merely begins like a known one ("pngx", "zipped") do not
// match.
TEST(BackupNames, AlreadyCompressedTypesAreStored)
{
    const struct {
        const char* name;
        bool stored;
    } cases[] = {{"logo.PNG", true}, {"a.gif", true},   {"data.tar.gz", true}, {"x.GZIP", true},
                 {"old.Z", true},    {"b.cab", true},   {"DEMO.MDB", false},   {"cenik.xls", false},
                 {"png", false},     {"a.pngx", false}, {"a.zipped", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Backup::isCompressedType(c.name), c.stored) << c.name;
}

// Of the files in the print folder, the pts, XLS and xlsx ones are archived. Names starting with
// an underscore stay out whatever their type, and so does the txt file.
TEST_F(BackupFixture, SharedBackupHoldsTheFirmGlobalAndTemplatesButNotUnderscoreOnes)
{
    writeFile(app().printFolder + "nabidka.pts", "report");
    writeFile(app().printFolder + "cenik.XLS", "sheet");
    writeFile(app().printFolder + "dealer.xlsx", "workbook template");
    writeFile(app().printFolder + "_system.pts", "system");
    writeFile(app().printFolder + "_CENSK.xlsx", "program template");
    writeFile(app().printFolder + "poznamky.txt", "text");
    app().firmName = "Moje firma s.r.o.";
    app().userName = "Novák";
    // The archive gets the value before the increase: info.ini below holds ID 41, while the
    // counter itself stands at 42 after the backup.
    app().backupCounter = 41;

    const QString path = makeBackup(true);
    // Asked after the backup, so number 1 is already on the disk and the proposal is number 2.
    // This also shows that the archive really lies under the standard folder.
    const QString expectedName =
        Backup::archiveName(app().backupFolder, QDate::currentDate(), "DEMO"); // the next one
    EXPECT_TRUE(path.endsWith(QDate::currentDate().toString("dd-MM-yyyy") + "_DEMO_1.zbf"))
        << path.toStdString();
    EXPECT_TRUE(expectedName.endsWith("_DEMO_2.zbf"));
    EXPECT_TRUE(
        ui.saw("Vytvoření záložní kopie proběhlo úspěšně.\r\rByl vytvořen záložní soubor " + path));
    EXPECT_TRUE(ui.workingTexts.contains("Probíhá vytvoření záložní kopie\rprosím čekejte..."));
    EXPECT_EQ(app().backupCounter, 42);
    EXPECT_FALSE(QFile::exists(app().tempFolder + "info.ini"));

    const QMap<QString, zipfiles::Entry> entries = zipfiles::read(path);
    // QMap sorts its keys by character code, capitals before small letters, so this order says
    // nothing about the order of entries inside the archive.
    EXPECT_EQ(entries.keys(), (QStringList{"DEMO.MDB", "Global.MDB", "cenik.XLS", "dealer.xlsx",
                                           "info.ini", "nabidka.pts"}));
    // MDB is not among the compressed types, so the database has to be deflated and not merely
    // stored.
    EXPECT_EQ(entries["DEMO.MDB"].method, ZIP_CM_DEFLATE);
    for (const char* name : {"DEMO.MDB", "Global.MDB"}) {
        // The entry must be a file on disk before it can be opened as a database. It goes beside
        // the program's own temporary folder and not into it, because that folder is checked for
        // being empty right after the loop.
        const QString copy = prg.tmp().file(QString("copy-") + name);
        writeFile(copy, entries[name].data);
        EXPECT_EQ(contents(copy), contents(data(name))) << name;
    }
    // Covers the description file and any working copy of the databases: a finished backup leaves
    // nothing in the temporary folder.
    EXPECT_TRUE(allFiles(app().tempFolder).isEmpty())
        << allFiles(app().tempFolder).join(", ").toStdString();

    // IniFile loads from a path, so the entry is first written out again.
    const QString ini = prg.tmp().file("check.ini");
    writeFile(ini, entries["info.ini"].data);
    IniFile info;
    ASSERT_TRUE(info.load(ini));
    EXPECT_EQ(info.value("MAIN", "Program"), "Tarvel");
    EXPECT_EQ(info.value("MAIN", "FullPath"), path);
    EXPECT_EQ(info.value("MAIN", "AgendaFile"), "DEMO.MDB");
    // The two flags record which optional parts the archive holds. The archive list reads them
    // back as `global` and `frm` without looking for the entries themselves.
    EXPECT_TRUE(info.boolValue("MAIN", "Global", false));
    EXPECT_TRUE(info.boolValue("MAIN", "FRM", false));
    EXPECT_EQ(info.value("MAIN", "Name"), "Moje firma s.r.o.");
    EXPECT_EQ(info.value("MAIN", "Creator"), "Novák");
    EXPECT_EQ(info.value("MAIN", "Version"), "1.09");
    EXPECT_EQ(info.intValue("MAIN", "ID", 0), 41);

    // The second backup of the day is number 2 and, without shared data, holds the firm only.
    const QString second = makeBackup(false);
    EXPECT_TRUE(second.endsWith("_DEMO_2.zbf"));
    EXPECT_EQ(zipfiles::read(second).keys(), (QStringList{"DEMO.MDB", "info.ini"}));
    // The choices are remembered as the firm's profile values.
    EXPECT_FALSE(firmProfile().backupSharedData);
    // The profile was changed by CreateBackup itself; no separate call saves the choices.
    EXPECT_TRUE(firmProfile().backupToStandardFolder);
}

// A folder that does not exist is refused and not created. The same object can then be used again
// once the folder has been corrected, as the second half shows.
TEST_F(BackupFixture, BackupIntoAMissingOwnFolderIsRefused)
{
    const int counter = app().backupCounter;
    Backup backup;
    backup.standardFolder = false;
    backup.ownFolder = prg.tmp().file("nowhere");
    // Refused input gives a non-zero result, unlike a failure during the writing, which is shown
    // to the user and still returns 0.
    EXPECT_NE(backup.CreateBackup(), 0);
    EXPECT_TRUE(ui.saw("Složka pro zálohování neexistuje - zadejte platnou složku."));
    // A refused attempt must not use up an archive number.
    EXPECT_EQ(app().backupCounter, counter);

    QDir().mkpath(prg.tmp().file("own"));
    backup.ownFolder = prg.tmp().file("own");
    EXPECT_EQ(backup.CreateBackup(), 0);
    // The folder was given without a trailing separator, and the archive still lands inside it and
    // not beside it under a joined name.
    EXPECT_EQ(archivesIn(prg.tmp().file("own")).size(), 1);
    EXPECT_EQ(firmProfile().backupFolder, prg.tmp().file("own"));
    EXPECT_FALSE(firmProfile().backupToStandardFolder);
}

// Rows are sorted by the number in info.ini, highest first: 97, 6, 5. Four files are left out
// without a message: one that is no ZIP, one of another program, one with an empty agenda file and
// one without info.ini.
TEST_F(BackupFixture, ListShowsOwnArchivesNewestNumberFirstAndSkipsForeignFiles)
{
    const QString folder = app().backupFolder;
    // Sets the numbers of the two archives below to 5 and 6, well under the 97 to 99 of the
    // handmade ones, so the expected order is certain.
    app().backupCounter = 5;
    const QString first = makeBackup(false);
    const QString second = makeBackup(true);
    // Starts with the signature of a ZIP entry, so a test of the first four bytes alone would let
    // it through.
    writeFile(folder + "notazip.zbf", "PK\x03\x04 but not really an archive");
    ASSERT_TRUE(zipfiles::write(folder + "other.zbf",
                                {{"info.ini", zipfiles::info("Jiny program", "DEMO.MDB", 99)}}));
    ASSERT_TRUE(
        zipfiles::write(folder + "noagenda.zbf", {{"info.ini", zipfiles::info("Tarvel", "", 98)}}));
    ASSERT_TRUE(zipfiles::write(folder + "noinfo.zbf", {{"DEMO.MDB", "x"}}));
    // The program name is compared without regard to letter case: "tarvel" is accepted and takes
    // the first row with 97.
    ASSERT_TRUE(zipfiles::write(folder + "lower.zbf",
                                {{"info.ini", zipfiles::info("tarvel", "X.MDB", 97)}}));
    ui.clear();

    Backup backup;
    backup.ListBackupFiles(folder);
    // A reference to the list inside `backup`, so the rows are valid only until the next listing
    // or deletion.
    const QList<Backup::Archive>& rows = backup.archives();
    ASSERT_EQ(rows.size(), 3) << ui.texts().join("\n").toStdString();
    EXPECT_EQ(rows[0].soubor, "LOWER.ZBF");
    EXPECT_EQ(rows[0].id, 97);
    EXPECT_EQ(rows[1].path, second);
    EXPECT_EQ(rows[1].id, 6);
    EXPECT_TRUE(rows[1].global && rows[1].frm);
    EXPECT_EQ(rows[2].path, first);
    EXPECT_FALSE(rows[2].global || rows[2].frm);
    EXPECT_EQ(rows[2].soubor, QFileInfo(first).fileName().toUpper());
    EXPECT_EQ(rows[2].agendaFile, "DEMO.MDB");
    // Skipped files must not raise messages, because a folder chosen by the user may hold
    // anything.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(ui.workingTexts.contains("Načítám seznam záložních souborů\rprosím čekejte..."));

    // A missing folder clears the rows of the previous listing, so an old row cannot be restored
    // or deleted by its index.
    backup.ListBackupFiles(prg.tmp().file("missing/"));
    EXPECT_TRUE(backup.archives().isEmpty());

    // "Smazat zálohu": No keeps the file, Yes deletes it and its row.
    backup.ListBackupFiles(folder);
    // The answers are used in order: the first deleteArchive call gets No, the second gets Yes.
    // Both ask about row 1, which is still there after the refusal.
    ui.confirmAnswers << false << true;
    EXPECT_FALSE(backup.deleteArchive(1));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(backup.deleteArchive(1));
    EXPECT_TRUE(ui.saw("Opravdu chcete smazat soubor " + second +
                       " ?\r\rPozor: tato operace je nevratná!"));
    EXPECT_FALSE(QFile::exists(second));
    ASSERT_EQ(backup.archives().size(), 2);
    // The row is removed from the list without reading the folder again, so `first` moves up from
    // index 2 to index 1.
    EXPECT_EQ(backup.archives()[1].path, first);
}

TEST_F(BackupFixture, RestorePutsBackTheChosenPartsAndAnotherFirmReplacesTheOpenOne)
{
    writeFile(app().printFolder + "nabidka.pts", "original report");
    // Kept to show that the firm named in the archive is not written when another one is open.
    const QByteArray demo = readFile(data("DEMO.MDB"));
    const QString archivePath = makeBackup(true);

    // Later changes that the restore must undo; the open firm is now another one.
    writeFile(app().printFolder + "nabidka.pts", "changed report");
    // Neither of these texts is a database. The restore has to move such files aside without
    // opening them, so damaged current data do not stand in the way of a restore.
    writeFile(data("Global.MDB"), "changed global");
    writeFile(data("FIRMA2.MDB"), "the other firm's data");
    // SQLite plays a leftover journal back into the database of the same name at the next opening,
    // which would damage the restored file. The restore therefore has to remove it.
    writeFile(data("FIRMA2.MDB-journal"), "a journal of the replaced file");
    // The target is the open firm and not the archive's agenda file: the entry DEMO.MDB ends up as
    // FIRMA2.MDB.
    app().currentFirm = "FIRMA2";

    Backup backup;
    backup.ListBackupFiles(app().backupFolder);
    ASSERT_EQ(backup.archives().size(), 1);
    Backup::RestoreChoice asked;
    // The callback stands for the dialog. What it leaves in `choice` is what gets restored, and
    // returning false cancels the restore.
    backup.askRestoreChoice = [&](const Backup::Archive& a, Backup::RestoreChoice& choice) {
        EXPECT_EQ(a.path, archivePath);
        asked = choice; // the dialog starts with the firm only
        choice.global = true;
        choice.reports = true;
        return true;
    };
    ASSERT_EQ(backup.RestoreBackup(0), 0) << ui.texts().join("\n").toStdString();
    // Checks the copy taken before the callback changed anything, which is the default choice.
    EXPECT_TRUE(asked.firm && !asked.global && !asked.reports);
    const QMap<QString, zipfiles::Entry> stored = zipfiles::read(archivePath);
    // The entry arrives byte for byte, since a firm of the current version needs no upgrade.
    EXPECT_EQ(readFile(data("FIRMA2.MDB")), stored["DEMO.MDB"].data);
    EXPECT_FALSE(QFile::exists(data("FIRMA2.MDB-journal")));
    EXPECT_EQ(readFile(data("Global.MDB")), stored["Global.MDB"].data);
    // The replaced files stay beside them, so a wrong restore can be undone by hand.
    EXPECT_EQ(readFile(data("FIRMA2.MDB.pred-obnovou")), "the other firm's data");
    EXPECT_EQ(readFile(data("Global.MDB.pred-obnovou")), "changed global");
    EXPECT_EQ(readFile(app().printFolder + "nabidka.pts"), "original report");
    EXPECT_EQ(readFile(data("DEMO.MDB")), demo);
    EXPECT_TRUE(
        ui.workingTexts.contains("Probíhá obnova ze záložní kopie [firma]\rprosím čekejte..."));
    EXPECT_TRUE(ui.workingTexts.contains(
        "Probíhá obnova ze záložní kopie [globální databáze]\rprosím čekejte..."));
    EXPECT_TRUE(ui.workingTexts.contains(
        "Probíhá obnova ze záložní kopie [upravené formuláře]\rprosím čekejte..."));
    // The restored firm is a database that opens.
    Connection check;
    check.open(data("FIRMA2.MDB"));
    EXPECT_EQ(check.scalar("SELECT VerID FROM Verze").toInt(), kFirmDatabaseVersion);

    // Closed before the next step overwrites the file under the connection.
    check.close();

    // Cancelling the dialog changes nothing.
    writeFile(data("FIRMA2.MDB"), "after");
    // A cancelled dialog gives a non-zero result, so a caller cannot take it for a finished
    // restore.
    backup.askRestoreChoice = [](const Backup::Archive&, Backup::RestoreChoice&) { return false; };
    EXPECT_NE(backup.RestoreBackup(0), 0);
    EXPECT_EQ(readFile(data("FIRMA2.MDB")), "after");
    // The next restore keeps what it replaced instead.
    backup.askRestoreChoice = [](const Backup::Archive&, Backup::RestoreChoice&) { return true; };
    ASSERT_EQ(backup.RestoreBackup(0), 0) << ui.texts().join("\n").toStdString();
    EXPECT_EQ(readFile(data("FIRMA2.MDB.pred-obnovou")), "after");
    // The copies of the last three restores are kept, the newest without a number.
    writeFile(data("FIRMA2.MDB"), "third");
    ASSERT_EQ(backup.RestoreBackup(0), 0) << ui.texts().join("\n").toStdString();
    writeFile(data("FIRMA2.MDB"), "fourth");
    ASSERT_EQ(backup.RestoreBackup(0), 0) << ui.texts().join("\n").toStdString();
    // Four restores have replaced, in order, "the other firm's data", "after", "third" and
    // "fourth". Each one shifts the kept copies by a place, so the newest has no number, -2 and -3
    // hold the two before it, and the oldest has dropped out.
    EXPECT_EQ(readFile(data("FIRMA2.MDB.pred-obnovou")), "fourth");
    EXPECT_EQ(readFile(data("FIRMA2.MDB.pred-obnovou-2")), "third");
    EXPECT_EQ(readFile(data("FIRMA2.MDB.pred-obnovou-3")), "after");
    EXPECT_EQ(readFile(data("FIRMA2.MDB")), stored["DEMO.MDB"].data);
    // Must be gone once a restore has finished.
    EXPECT_FALSE(QFile::exists(data("~obnova.jrn")));
}

// A firm of an older version is upgraded on the restore's own copy, tables that
// an older file lacks besides the main ones (Import, Filtry) are added, and the
// restored firm has every table and column of the program's version.
TEST_F(BackupFixture, RestoreUpgradesAnOlderFirmAndAddsTheTablesItLacks)
{
    // The older firm is made from a copy, so the open firm keeps all its tables until the restore
    // replaces it.
    const QString old = prg.tmp().file("stara.mdb");
    QFile::copy(data("DEMO.MDB"), old);
    {
        // The inner block closes the connection before the file is read as bytes, so that
        // everything written has reached the file.
        Connection c;
        c.open(old);
        c.execute("DROP TABLE Import");
        c.execute("DROP TABLE Filtry");
        c.execute("ALTER TABLE Zasoby DROP COLUMN Obrazek");
        // Marks the file as older than kFirmDatabaseVersion. The dropped column and tables alone
        // would not make it an older version.
        c.execute("UPDATE Verze SET VerID = 5");
    }
    const QString path = app().backupFolder + "starsi.zbf";
    ASSERT_TRUE(zipfiles::write(path, {{"info.ini", zipfiles::info("Tarvel", "DEMO.MDB", 1)},
                                       {"DEMO.MDB", readFile(old)}}));
    Backup::Archive archive;
    ASSERT_TRUE(Backup::readArchiveInfo(path, archive));
    Backup backup;
    // The three values are firm, global and reports. Calling restoreArchive directly leaves out
    // the list and the question that RestoreBackup asks first.
    ASSERT_EQ(backup.restoreArchive(archive, {true, false, false}), 0)
        << ui.texts().join("\n").toStdString();
    Connection c;
    c.open(data("DEMO.MDB"));
    EXPECT_EQ(c.scalar("SELECT VerID FROM Verze").toInt(), kFirmDatabaseVersion);
    EXPECT_TRUE(c.tables().contains("Import", Qt::CaseInsensitive));
    EXPECT_TRUE(c.tables().contains("Filtry", Qt::CaseInsensitive));
    EXPECT_TRUE(c.hasColumn("Zasoby", "Obrazek"));
    // The added tables come empty. The rows of the firm that was replaced are not carried over
    // into them.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Import").toInt(), 0);
}

// info.ini promises both a firm and a global database, but the archive holds neither. The restore
// must go by the entries that are really there.
TEST_F(BackupFixture, RestoreOfAnArchiveWithoutTheEntryLeavesTheDataAsItIs)
{
    const QString path = app().backupFolder + "bez-firmy.zbf";
    ASSERT_TRUE(zipfiles::write(
        path, {{"info.ini", zipfiles::info("Tarvel", "DEMO.MDB", 1, true)}, {"OTHER.MDB", "x"}}));
    const QByteArray demo = readFile(data("DEMO.MDB"));
    const QByteArray global = readFile(data("Global.MDB"));
    Backup::Archive archive;
    // Succeeds because only info.ini is needed to describe an archive; the missing entries come to
    // light in restoreArchive.
    ASSERT_TRUE(Backup::readArchiveInfo(path, archive));
    const struct {
        bool firm, global;
        const char* missing;
    } cases[] = {{true, false, "DEMO.MDB"}, {false, true, "Global.MDB"}};
    for (const auto& c : cases) {
        ui.clear();
        Backup backup;
        EXPECT_NE(backup.restoreArchive(archive, {c.firm, c.global, false}), 0);
        // Nothing was replaced, so the program may go on running with its present data.
        EXPECT_FALSE(backup.mustEnd());
        EXPECT_TRUE(
            ui.saw(QString("Záložní soubor ") + path + " neobsahuje soubor " + c.missing + "."))
            << ui.texts().join("\n").toStdString();
        EXPECT_EQ(readFile(data("DEMO.MDB")), demo);
        EXPECT_EQ(readFile(data("Global.MDB")), global);
        // The working window has to be closed on the failing path too, or it would stay over the
        // program.
        EXPECT_FALSE(ui.workingVisible);
    }
}

// Each case hides one unsuitable file under the expected entry name. The restore must find this
// out from the content and refuse with a single message, leaving both current databases and the
// file list as they were.
TEST_F(BackupFixture, RestoreRefusesAnEntryThatIsNotADatabaseOfThisProgram)
{
    const QByteArray demo = readFile(data("DEMO.MDB"));
    const QByteArray global = readFile(data("Global.MDB"));
    const QString scratch = prg.tmp().file("scratch.db");
    // Runs one SQL statement on a copy of `source` and returns the resulting bytes. The connection
    // is closed by the inner block before the file is read, and the scratch file is removed so
    // that it does not appear in the file lists.
    auto changed = [&](const QByteArray& source, const QString& sql) {
        writeFile(scratch, source);
        {
            Connection c;
            c.open(scratch);
            c.execute(sql);
        }
        const QByteArray bytes = readFile(scratch);
        QFile::remove(scratch);
        return bytes;
    };
    QFile::remove(scratch);
    // Called on the spot: a sound database that has nothing in common with the program's tables,
    // so only a check of the table names can refuse it.
    const QByteArray unrelated = [&] {
        {
            Connection c;
            c.open(scratch, Connection::OpenMode::Create);
            c.execute("CREATE TABLE Faktury (ID INTEGER PRIMARY KEY, Castka DOUBLE)");
            c.execute("INSERT INTO Faktury (Castka) VALUES (100)");
        }
        return readFile(scratch);
    }();
    // A firm database with all main tables, each of one column.
    const auto skeleton = [&](int version) {
        // Starts without a file, because CREATE TABLE would fail on tables that are already there.
        QFile::remove(scratch);
        {
            Connection c;
            c.open(scratch, Connection::OpenMode::Create);
            // Passes a check of table names on purpose. Verze gets its VerID column so that the
            // version can be read and the refusal comes from the missing columns elsewhere.
            for (const QString& table : mainTables(DatabaseKind::Firm))
                c.execute(
                    "CREATE TABLE " + table +
                    (table == "Verze" ? QString(" (VerID INTEGER)") : QString(" (ID INTEGER)")));
            c.execute("INSERT INTO Verze (VerID) VALUES (" + QString::number(version) + ")");
        }
        const QByteArray bytes = readFile(scratch);
        QFile::remove(scratch);
        return bytes;
    };
    // The reasons fall into groups: not a database or damaged, tables missing, version too new (8
    // for the firm, 4 for the global one) and columns missing. The one-column databases are
    // refused with version 1 as well as 6, so an old version number is no excuse for missing
    // columns.
    const struct {
        const char* what;
        bool global; // the entry restored: Global.MDB, else the firm's
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"text", false, "Toto je textový soubor.\r\n", "nebo je poškozený"},
        {"empty", false, "", "Soubor je prázdný"},
        {"truncated", false, demo.left(demo.size() / 2), "poškozený"},
        {"random bytes", false, randomBytes(64 << 10), "nebo je poškozený"},
        {"unrelated database", false, unrelated, "chybí tabulka"},
        {"newer firm", false, changed(demo, "UPDATE Verze SET VerID = 8"), "novější verze (8)"},
        {"global as the firm", false, global, "chybí tabulka"},
        {"firm as the global", true, demo, "chybí tabulka"},
        {"newer global", true, changed(global, "UPDATE Verze SET VerID = 4"), "novější verze (4)"},
        {"text as the global", true, "Toto je textový soubor.\r\n", "nebo je poškozený"},
        {"main tables of one column, version 6", false, skeleton(6), "chybí sloupec"},
        {"main tables of one column, version 1", false, skeleton(1), "chybí sloupec"},
    };
    const QString path = app().backupFolder + "spatna.zbf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        ASSERT_TRUE(
            zipfiles::write(path, {{"info.ini", zipfiles::info("Tarvel", "DEMO.MDB", 1, true)},
                                   {c.global ? "Global.MDB" : "DEMO.MDB", c.bytes}}));
        // Taken after the archive was written, so the list differs later only by what the restore
        // itself leaves behind.
        const QStringList before = allFiles(prg.tmp().path());
        Backup::Archive archive;
        ASSERT_TRUE(Backup::readArchiveInfo(path, archive));
        Backup backup;
        // Chooses only the part under test: with c.global set the choice is global without the
        // firm, otherwise the firm without global.
        EXPECT_NE(backup.restoreArchive(archive, {!c.global, c.global, false}), 0);
        EXPECT_EQ(readFile(data("DEMO.MDB")), demo);
        EXPECT_EQ(readFile(data("Global.MDB")), global);
        const QStringList errors = ui.texts(Ui::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1) << ui.texts().join("\n").toStdString();
        // The message has a fixed beginning that names the entry, then the reason from the table
        // above, then the assurance that the data are unchanged. The three checks follow that
        // order.
        EXPECT_TRUE(errors[0].startsWith("Obnovu ze záložního souboru " + path +
                                         " nelze provést: soubor " +
                                         (c.global ? "Global.MDB" : "DEMO.MDB")))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(c.reason)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith("\r\rStávající data zůstala beze změny."));
        EXPECT_EQ(allFiles(prg.tmp().path()), before); // no temporary file stays
        EXPECT_FALSE(backup.mustEnd());
    }
}

// Every case holds a good firm database next to something wrong. A restore that replaced the firm
// first and looked at the rest later would be caught by the comparison of DEMO.MDB.
TEST_F(BackupFixture, RestoreChecksTheWholeArchiveBeforeReplacingAnything)
{
    const QString good = makeBackup(true);
    const QMap<QString, zipfiles::Entry> stored = zipfiles::read(good);
    {
        // Without this row a firm that was replaced too early might go unnoticed, because the
        // archive was made from the same data.
        Connection c; // the current data differ from the archive's
        c.open(data("DEMO.MDB"));
        c.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Novější', 9)");
    }
    writeFile(app().printFolder + "nabidka.pts", "current report");
    const QByteArray demo = readFile(data("DEMO.MDB"));
    const QByteArray info = zipfiles::info("Tarvel", "DEMO.MDB", 1, true);
    const QByteArray firm = stored["DEMO.MDB"].data;
    const QString path = app().backupFolder + "vadna.zbf";
    // A duplicate is judged by the bare file name, so jinde/DEMO.MDB counts as a second DEMO.MDB.
    // The long report name has 304 characters, more than the 255 bytes that common Linux file
    // systems allow, and has to be refused before the first file is written.
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> entries;
        Backup::RestoreChoice choice;
        QString message;
    } cases[] = {
        {"the promised global database is missing",
         {{"info.ini", info}, {"DEMO.MDB", firm}},
         {true, true, false},
         "Záložní soubor " + path + " neobsahuje soubor Global.MDB."},
        {"a report name too long",
         {{"info.ini", info}, {"DEMO.MDB", firm}, {QString(300, 'a') + ".pts", "report"}},
         {true, false, true},
         "je příliš dlouhý."},
        {"the firm twice",
         {{"info.ini", info}, {"DEMO.MDB", firm}, {"jinde/DEMO.MDB", "other"}},
         {true, false, false},
         "obsahuje soubor DEMO.MDB vícekrát."},
        {"a report outside the folder",
         {{"info.ini", info}, {"DEMO.MDB", firm}, {"../nabidka.pts", "climbing"}},
         {true, false, true},
         "nepřípustným názvem \"../nabidka.pts\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        ASSERT_TRUE(zipfiles::write(path, c.entries));
        const QStringList before = allFiles(prg.tmp().path());
        Backup::Archive archive;
        ASSERT_TRUE(Backup::readArchiveInfo(path, archive));
        Backup backup;
        EXPECT_NE(backup.restoreArchive(archive, c.choice), 0);
        EXPECT_EQ(readFile(data("DEMO.MDB")), demo);
        EXPECT_EQ(readFile(app().printFolder + "nabidka.pts"), "current report");
        // Equal lists also show that no kept copy with the ending .pred-obnovou was made, so the
        // replacing had not begun.
        EXPECT_EQ(allFiles(prg.tmp().path()), before);
        const QStringList errors = ui.texts(Ui::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1) << ui.texts().join("\n").toStdString();
        EXPECT_TRUE(errors[0].contains(c.message)) << errors[0].toStdString();
    }
}

// Flips bits inside the compressed firm and leaves info.ini readable, so the archive can still be
// listed and the damage is found only while the entry is unpacked.
TEST_F(BackupFixture, DamagedArchiveIsReportedInASentenceAndChangesNothing)
{
    const QString path = makeBackup(false);
    QByteArray bytes = readFile(path);
    // XOR with a non-zero value is certain to change the byte, whatever it was. The firm takes up
    // nearly the whole archive, so the middle falls into its data.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a); // inside the firm's data
    writeFile(path, bytes);
    const QByteArray demo = readFile(data("DEMO.MDB"));
    ui.clear();
    Backup::Archive archive;
    ASSERT_TRUE(Backup::readArchiveInfo(path, archive));
    Backup backup;
    EXPECT_NE(backup.restoreArchive(archive, {true, false, false}), 0);
    const QStringList errors = ui.texts(Ui::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1) << ui.texts().join("\n").toStdString();
    // The ZIP library's own words ("CRC error", "Zlib error") inside a sentence.
    EXPECT_TRUE(errors[0].startsWith("Záložní soubor " + path +
                                     " nelze přečíst - je poškozený nebo neúplný ("))
        << errors[0].toStdString();
    EXPECT_EQ(readFile(data("DEMO.MDB")), demo);
}

// Watches the data folder through inotify while a restore runs inside the dialog, and starts a
// second program in the middle of it.
TEST_F(BackupFixture, RestoreRenamesOverTheDatabaseAndKeepsOtherProcessesOut)
{
    const QString archivePath = makeBackup(true);
    // The fixture closed the connections, while the dialog is opened from a program that has them
    // open.
    ReconnectDatabases();
    // Non-blocking, so the reading loop at the end stops when the queue is empty and does not wait
    // for further events.
    int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // A rename over an existing file reports only IN_MOVED_TO for that name. Deleting or moving
    // the old file away first would report one of the other two events, and that is the moment in
    // which the database would be missing.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(app().dataFolder).constData(),
                                  IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO),
              0);
    QList<CliResult> others;
    // The callback's value becomes the result of OpenBackupDialog: 1 after a finished restore, 0
    // otherwise.
    const int rc = OpenBackupDialog(Backup::Page::Restore, [&](Backup& backup, Backup::Page) {
        backup.ListBackupFiles(app().backupFolder);
        backup.askRestoreChoice = [](const Backup::Archive&, Backup::RestoreChoice& choice) {
            choice.global = true;
            return true;
        };
        // Half-way through, another process tries to open the firm.
        backup.progress = [&](int percent) {
            // Progress is reported repeatedly, and the empty list makes sure that the other
            // program is started just once. It runs to its end inside the callback, so the restore
            // waits for it.
            if (percent > 0 && others.isEmpty())
                others << runCli({"--data", app().dataFolder, "--firm", "DEMO", "open"});
        };
        return backup.RestoreBackup(0) == 0 ? 1 : 0;
    });
    EXPECT_EQ(rc, 1) << ui.texts().join("\n").toStdString();
    // Fails if no progress above 0 was reported, in which case the other process would not have
    // been tried at all.
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].code, 1);
    EXPECT_TRUE(others[0].err.contains("Na některé stanici v síti nyní probíhá operace, která "
                                       "vyžaduje jedinečný přístup"))
        << others[0].err.toStdString();

    // At no moment was either database missing: each was replaced by a rename over it.
    QStringList events;
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(inotify_event) char buffer[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // An event without a name has len 0, and then the name field must not be read.
            const QString name = event->len ? QString::fromUtf8(event->name) : QString();
            // Journals, kept copies and temporary files in the same folder also raise events and
            // are ignored here.
            if (name == "DEMO.MDB" || name == "Global.MDB")
                events << ((event->mask & IN_MOVED_TO) ? "replaced " : "removed ") + name;
            // Records differ in length: each is the fixed header plus len bytes of name, padding
            // included.
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Also fixes the order, firm first and global second. The kept copies cannot have been made by
    // moving the old files away, as that would appear as "removed".
    EXPECT_EQ(events.join(", ").toStdString(), "replaced DEMO.MDB, replaced Global.MDB");
}

// In this mode committed rows may still lie in the -wal file, so copying the main file alone would
// lose them. The backup has to include them while the other connection stays open.
TEST_F(BackupFixture, WalDatabaseIsArchivedWithItsCommittedLog)
{
    Connection other; // another tool keeps the firm open in write-ahead-log mode
    other.open(data("DEMO.MDB"));
    other.execute("PRAGMA journal_mode = WAL");
    other.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Jen v logu', 99)");
    // Makes sure that the log is in use; with an empty log the test would prove nothing.
    ASSERT_GT(QFileInfo(data("DEMO.MDB-wal")).size(), 0);
    const QString archivePath = makeBackup(false);
    // Removes the row from the current data, so finding it again after the restore shows that it
    // came from the archive.
    other.execute("DELETE FROM Sklady WHERE Nazev = 'Jen v logu'");
    other.close();

    Backup::Archive archive;
    ASSERT_TRUE(Backup::readArchiveInfo(archivePath, archive));
    Backup backup;
    ASSERT_EQ(backup.restoreArchive(archive, {true, false, false}), 0)
        << ui.texts().join("\n").toStdString();
    Connection check;
    check.open(data("DEMO.MDB"));
    EXPECT_EQ(check.scalar("SELECT count(*) FROM Sklady WHERE Nazev = 'Jen v logu'").toInt(), 1);
    // The mode is stored in the database file, so the restored firm has to be back in the ordinary
    // journal mode and needs no log beside it.
    EXPECT_EQ(check.scalar("PRAGMA journal_mode").toString(), "delete");
}

// A killed process runs no cleanup of its own. What it leaves has to be removed by the next
// RunStartup, for a backup and for a restore alike.
TEST_F(BackupFixture, FilesOfAKilledBackupOrRestoreGoAtTheNextStart)
{
    // Enough data for progress to be reported at many points, so the kill comes in the middle of
    // the work.
    addRandomRows(data("DEMO.MDB"), 4 << 20);
    const QString archivePath = makeBackup(false);
    const QStringList before = allFiles(prg.tmp().path());
    for (bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "restore" : "backup");
        const pid_t child = ::fork();
        // The child inherits the started program and works in the same folders. It leaves through
        // _exit at the latest, so it does not run the parent's remaining tests or delete the
        // shared temporary folder.
        if (child == 0) {
            Backup backup;
            backup.progress = [](int percent) {
                // SIGKILL cannot be caught, so no destructor or handler gets a chance to tidy up.
                if (percent >= 30)
                    ::raise(SIGKILL);
            };
            Backup::Archive archive;
            if (restoring && Backup::readArchiveInfo(archivePath, archive))
                backup.restoreArchive(archive, {true, false, false});
            else if (!restoring)
                backup.CreateBackup();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // If the child finished its work without reaching 30 percent, it exits normally and the
        // test stops here.
        ASSERT_TRUE(WIFSIGNALED(status)); // killed half-way
        // Proves that there is something to clean up; otherwise the comparison after the startup
        // would hold without any cleaning.
        EXPECT_NE(allFiles(prg.tmp().path()), before);

        ui.clear();
        ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
        // The first list was taken with every connection closed, so the second one is taken in the
        // same state.
        db().closeAll();
        EXPECT_EQ(allFiles(prg.tmp().path()).join("\n").toStdString(),
                  before.join("\n").toStdString());
    }
}

TEST_F(BackupFixture, EntryPathsFromTheArchiveNeverLeaveTheTargetFolders)
{
    // The folder exists, so a file written outside the targets would succeed and show up in the
    // file list. Without it such a write might fail for lack of a folder and hide the error.
    const QString outside = prg.tmp().file("outside/");
    QDir().mkpath(outside);
    const QByteArray firm = readFile(data("DEMO.MDB"));
    const QString path = app().backupFolder + "zly.zbf";
    // This program stores bare file names: an archive whose names point elsewhere
    // is refused as a whole, whichever entry does it.
    const QList<QPair<QString, QByteArray>> climbing = {
        {"../../outside/DEMO.MDB", firm},
        {outside + "Global.MDB", "global from an absolute entry"},
        {"..\\..\\outside\\sestava.pts", "report with backslashes"},
        {"/" + outside.mid(1) + "tabulka.xls", "absolute report"},
        {"..", "dots only"}};
    // The names cover a relative climb, an absolute path for a database and for a report,
    // backslashes as separators, and dots alone. Each is tried in an archive of its own, so one
    // refusal cannot cover for another.
    for (const auto& entry : climbing) {
        SCOPED_TRACE(entry.first.toStdString());
        ui.clear();
        ASSERT_TRUE(zipfiles::write(
            path, {{"info.ini", zipfiles::info("Tarvel", "DEMO.MDB", 1, true)}, entry}));
        const QStringList before = allFiles(prg.tmp().path());
        Backup::Archive archive;
        ASSERT_TRUE(Backup::readArchiveInfo(path, archive));
        Backup backup;
        // Asks for all three parts, so no entry is passed over merely because its part was not
        // chosen.
        EXPECT_NE(backup.restoreArchive(archive, {true, true, true}), 0);
        EXPECT_TRUE(ui.saw("Obnovu ze záložního souboru " + path +
                           " nelze provést: obsahuje soubor s nepřípustným názvem \"" +
                           entry.first +
                           "\" (mimo cílovou složku).\r\rStávající data zůstala beze změny."))
            << ui.texts().join("\n").toStdString();
        // The list spans the whole temporary tree, including the outside folder, and would show a
        // new file in either place.
        EXPECT_EQ(allFiles(prg.tmp().path()), before);
        EXPECT_EQ(readFile(data("DEMO.MDB")), firm);
    }
}

// Sets the cancel flag from inside the progress callback, as the button would, and expects the
// claimed archive and the working files to disappear.
TEST_F(BackupFixture, CancelHalfWayLeavesNoArchive)
{
    addRandomRows(data("DEMO.MDB"), 6 << 20);
    Backup backup;
    QList<int> seen;
    backup.progress = [&](int percent) {
        seen << percent;
        // The flag is only set here; the backup has to notice it by itself and stop.
        if (percent >= 40)
            app().cancelRequested = true; // "Zrušit" in the working window
    };
    EXPECT_EQ(backup.CreateBackup(), 0); // the window closes, the failure was shown
    EXPECT_FALSE(backup.lastBackupSucceeded());
    // Shows that progress was reported between start and end, so the cancel did not simply meet a
    // finished backup.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }));
    // Worked out after the failure: the cancelled archive is gone, number 1 is free again, and the
    // proposal equals the name used in the message.
    const QString path = Backup::archiveName(app().backupFolder, QDate::currentDate(), "DEMO");
    EXPECT_TRUE(ui.saw("Při vytváření záložního souboru " + path + " došlo k chybě."))
        << ui.texts().join("\n").toStdString();
    EXPECT_EQ(ui.texts(Ui::MessageKind::Error).size(), 2); // the ZIP library's text first
    EXPECT_TRUE(allFiles(app().backupFolder).isEmpty())
        << allFiles(app().backupFolder).join(", ").toStdString();
    EXPECT_TRUE(allFiles(app().tempFolder).isEmpty())
        << allFiles(app().tempFolder).join(", ").toStdString();
}

// Runs the backup in a child under a file size limit. The limit stays with that process, since a
// lowered hard limit cannot normally be raised again and would disturb the later tests.
TEST_F(BackupFixture, DiskFullDuringBackupLeavesNoArchiveAndSaysItFailed)
{
    addRandomRows(data("DEMO.MDB"), 2 << 20);
    // An expectation that fails in the child is not seen by the parent, so the verdict comes back
    // as one byte through this pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Files may not grow beyond 256 KiB: the archive's write fails as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        // 256 << 10 is 262144 bytes, while about 2 MiB of random rows cannot be packed that small.
        // With SIGXFSZ ignored, a write beyond the limit returns an error and does not end the
        // process.
        struct rlimit limit = {256 << 10, 256 << 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Backup backup;
        backup.CreateBackup();
        const QString path = Backup::archiveName(app().backupFolder, QDate::currentDate(), "DEMO");
        const bool reported = ui.saw("Při vytváření záložního souboru " + path + " došlo k chybě.");
        // Both parts are needed for 'y': the backup knows that it failed, and the user was told so
        // with the archive's name.
        const char result = !backup.lastBackupSucceeded() && reported ? 'y' : 'n';
        (void)!::write(pipeFds[1], &result, 1);
        ::_exit(0);
    }
    char result = 0;
    ASSERT_EQ(::read(pipeFds[0], &result, 1), 1);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(result, 'y');
    EXPECT_TRUE(allFiles(app().backupFolder).isEmpty())
        << allFiles(app().backupFolder).join(", ").toStdString();
}

// Another workstation with a database open: a forked process holding the
// engine's ".ldb" lock as an open connection does.
struct OtherProcess {
    pid_t pid = -1;
    // Returns only after the child has sent its byte, which it does after asking for the lock, so
    // a test does not run ahead of it. The lock has to belong to a separate process, because the
    // program tells its own locks from those of others. The child then sleeps until it is killed.
    explicit OtherProcess(const QString& ldb)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            FileLock held;
            held.acquire(ldb, FileLock::Mode::Shared);
            char c = 'x';
            (void)!::write(ready[1], &c, 1);
            ::pause();
            ::_exit(0);
        }
        char c;
        (void)!::read(ready[0], &c, 1);
    }
    // The system releases the lock when the process dies. Waiting for its end makes sure that the
    // lock is gone before the next case starts.
    ~OtherProcess()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// The first half goes through the dialog, which must refuse before showing anything. The second
// calls restoreArchive directly, so the restore has to look for other users by itself.
TEST_F(BackupFixture, DatabaseOpenElsewhereRefusesBackupAndRestoreTouchingNothing)
{
    const QString archive = makeBackup(true);
    ReconnectDatabases();
    const QString message = QString::fromUtf8(kBackupInUse);
    // A foreign lock on the global database refuses both pages, and one on the firm refuses the
    // Create page.
    const struct {
        const char* ldb;
        Backup::Page page;
    } cases[] = {{"Global.ldb", Backup::Page::Create},
                 {"Global.ldb", Backup::Page::Restore},
                 {"DEMO.ldb", Backup::Page::Create}};
    for (const auto& c : cases) {
        ui.clear();
        OtherProcess other(data(c.ldb));
        // Counts the calls of the page callback; it must stay 0, as the window may not open. The
        // comma expression raises the counter and returns 0.
        int shown = 0;
        EXPECT_EQ(OpenBackupDialog(c.page, [&](Backup&, Backup::Page) { return ++shown, 0; }), 0);
        EXPECT_EQ(shown, 0) << c.ldb;
        EXPECT_EQ(ui.texts(), QStringList{message});
        EXPECT_FALSE(QFile::exists(exclusiveLockPath()));
        // After a refusal the program goes on working, so both connections have to be open again
        // and the exclusive lock file gone.
        EXPECT_TRUE(db().global.isOpen() && db().agenda.isOpen());
    }
    // Only the archive made at the start of the test exists, so the refused Create pages wrote
    // nothing.
    EXPECT_EQ(archivesIn(app().backupFolder).size(), 1);

    // A process that opened the firm after the window opened keeps its file.
    db().closeAll();
    // A plain text is enough, since the refusal has to come before the current file is touched.
    writeFile(data("DEMO.MDB"), "current data");
    OtherProcess other(data("DEMO.ldb"));
    Backup::Archive info;
    ASSERT_TRUE(Backup::readArchiveInfo(archive, info));
    ui.clear();
    Backup backup;
    EXPECT_NE(backup.restoreArchive(info, {true, false, false}), 0);
    // The restore says so in its own words.
    EXPECT_EQ(ui.texts(), QStringList{"Obnovení dat ze zálohy nyní nelze spustit - na některé "
                                      "další stanici v síti je program stále spuštěný. Ukončete "
                                      "na všech stanicích tento program a zkuste to znovu."});
    EXPECT_EQ(readFile(data("DEMO.MDB")), "current data");
}

// After a backup the program carries on: connections open again, lock file gone, no request to
// quit. After a restore it has to end, because the running program still works with what it read
// from the replaced data.
TEST_F(BackupFixture, DialogHoldsTheLockWithoutConnectionsAndARestoreEndsTheProgram)
{
    ReconnectDatabases();
    int rc = OpenBackupDialog(Backup::Page::Create, [&](Backup& backup, Backup::Page page) {
        EXPECT_EQ(page, Backup::Page::Create);
        EXPECT_FALSE(db().global.isOpen() || db().agenda.isOpen());
        // Inside the callback the exclusive lock is held and the connections are closed, which is
        // the state that Backup works in here.
        EXPECT_TRUE(FileLock::isLockedByOther(exclusiveLockPath()));
        backup.sharedData = false;
        EXPECT_EQ(backup.CreateBackup(), 0);
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(QFile::exists(exclusiveLockPath()));
    EXPECT_TRUE(db().global.isOpen() && db().agenda.isOpen());
    EXPECT_FALSE(windows.quitRequested);
    ASSERT_EQ(archivesIn(app().backupFolder).size(), 1);

    ui.clear();
    // Removed so that its presence after the restore can only come from a new write.
    QFile::remove(prg.runIni());
    rc = OpenBackupDialog(Backup::Page::Restore, [&](Backup& backup, Backup::Page) {
        backup.ListBackupFiles(app().backupFolder);
        // Accepts the default choice, so restoring the firm alone is enough to end the program.
        backup.askRestoreChoice = [](const Backup::Archive&, Backup::RestoreChoice&) {
            return true;
        };
        return backup.RestoreBackup(0) == 0 ? 1 : 0;
    });
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(ui.saw("Dokončeno - změny se projeví až po opětovném spuštění programu.\r\r"
                       "Program se proto nyní ukončí."));
    EXPECT_TRUE(windows.quitRequested);
    EXPECT_TRUE(QFile::exists(prg.runIni())); // the configuration was written
    EXPECT_FALSE(QFile::exists(exclusiveLockPath()));
}

// Needs no program folder, because the check is a static function that only talks to the user.
TEST(BackupRestoreChoice, NeedsAPartAndTheOverwriteQuestion)
{
    ScriptedUi ui;
    // With nothing chosen the user gets an information text and no question, so no answer is
    // prepared before this call.
    EXPECT_FALSE(Backup::confirmRestoreChoice({false, false, false}));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information),
              QStringList{"Musíte vybrat, která data chcete obnovit."});
    // The first answer declines the global database, the second accepts the reports. One chosen
    // part of any kind is enough to reach the question, and the answer becomes the result.
    ui.confirmAnswers << false << true;
    EXPECT_FALSE(Backup::confirmRestoreChoice({false, true, false}));
    EXPECT_TRUE(Backup::confirmRestoreChoice({false, false, true}));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation).last(),
              "Varování: vybraná stávající data budou nenávratně přepsána -  opravdu chcete "
              "pokračovat ?");
}

} // namespace
