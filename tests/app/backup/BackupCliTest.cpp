/*
 * Runs the command-line program as a separate process and judges it by its exit code, its output
 * and the files it leaves. Each test makes its own temporary folder, lets init create the data
 * with the firm DEMO, and then backs up or restores. Archives are read and built with the zipfiles
 * helpers, so contents that the program would not write itself can be tried too. Where timing
 * matters, an environment variable makes the program pause or die at a named step.
 */
#include "store/Connection.h"
#include "tests/app/backup/ZipFiles.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file. A comparison means
// something only when the expected side is known to have content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes the whole way round: two backups, loss of both databases, restore from the first archive,
// then two restores that must fail.
TEST(BackupCli, BackupPrintsTheArchiveAndRestorePutsItBack)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);

    const CliResult backup =
        runCli({"--data", data, "--firm", "DEMO", "backup", "--shared", "--folder", folder});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    // The program prints the path and a line end, so the output has to be trimmed before it can
    // serve as a file name.
    const QString archive = backup.out.trimmed(); // the archive's path
    EXPECT_TRUE(QFileInfo(archive).isFile()) << archive.toStdString();
    EXPECT_EQ(QFileInfo(archive).absolutePath(), QFileInfo(folder).absoluteFilePath());
    const QMap<QString, zipfiles::Entry> entries = zipfiles::read(archive);
    EXPECT_TRUE(entries.contains("Global.MDB"));
    const QByteArray demo = entries.value("DEMO.MDB").data;
    // A missing entry would read as empty data, and so would a missing file after the restore.
    // Without this check the two could match and hide a failure.
    ASSERT_FALSE(demo.isEmpty());
    // The backup counter was raised and kept: the next archive has the next number.
    const CliResult second = runCli({"--data", data, "backup", "--folder", folder});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    const QString secondArchive = second.out.trimmed();
    // Runs without --shared and without a firm; the name shows that DEMO was taken and that the
    // counter moved from 1 to 2.
    EXPECT_TRUE(secondArchive.endsWith("_DEMO_2.zbf")) << secondArchive.toStdString();

    // With both databases deleted, what is found afterwards can only have come from the restore.
    QFile::remove(data + "/DEMO.MDB");
    QFile::remove(data + "/Global.MDB");
    const CliResult restore = runCli({"--data", data, "restore", archive, "--firm-db", "--global"});
    ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), demo);
    EXPECT_TRUE(QFileInfo(data + "/Global.MDB").isFile());

    // Shared data from an archive without them, and a file that is no archive.
    const CliResult noShared = runCli({"--data", data, "restore", secondArchive, "--global"});
    // The second archive was made without the shared data, so asking for them is an error and not
    // a silent success.
    EXPECT_EQ(noShared.code, 1);
    QFile junk(tmp.file("junk.zbf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    EXPECT_EQ(runCli({"--data", data, "restore", tmp.file("junk.zbf")}).code, 1);
    // Neither failed restore may have touched the firm, which still equals the bytes from the
    // first archive.
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), demo);
}

// Both runs share the system's temporary folder and the target folder, so any working file with a
// common name would mix the two firms.
TEST(BackupCli, BackupsRunningAtOnceEachCarryTheirOwnFirm)
{
    // Two data folders used by one program (one temporary folder), a firm in each.
    TempFolder tmp;
    const QString a = tmp.file("a"), b = tmp.file("b");
    ASSERT_EQ(runCli({"--data", a, "init"}).code, 0);
    ASSERT_EQ(runCli({"--data", b, "init"}).code, 0);
    // Renaming the file is enough to give the second folder a firm of another name, which tells
    // the archives apart later.
    ASSERT_TRUE(QFile::rename(b + "/DEMO.MDB", b + "/FIRMA2.MDB"));
    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);
    // A clash depends on timing, so the pair is started several times: 6 rounds of 2 backups give
    // the 12 archives expected below.
    for (int round = 0; round < 6; ++round) {
        QList<QProcess*> runs;
        for (const auto& [data, firm] : {std::pair{a, "DEMO"}, std::pair{b, "FIRMA2"}}) {
            // A QProcess cannot be copied, so the list holds pointers, and each one is deleted
            // after its result has been read.
            auto* p = new QProcess;
            p->start(builtProgramFolder() + "tarvel-cli",
                     {"--data", data, "--firm", firm, "backup", "--folder", folder});
            runs << p;
        }
        // Waiting starts only after both processes of the round are running; waiting inside the
        // first loop would run them one after the other.
        for (QProcess* p : runs) {
            p->waitForFinished(120000);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            delete p;
        }
    }
    const QStringList archives = QDir(folder).entryList({"*.zbf"}, QDir::Files);
    EXPECT_EQ(archives.size(), 12);
    for (const QString& name : archives) {
        const QMap<QString, zipfiles::Entry> entries = zipfiles::read(folder + "/" + name);
        // The firm is the second part of the name between underscores: a name ending in
        // _DEMO_2.zbf, with no other underscore, gives DEMO.
        const QString firm = name.section('_', 1, 1);
        // Name, database and description must agree on the firm, so an archive with the other
        // run's database or info.ini is noticed.
        EXPECT_TRUE(entries.contains(firm + ".MDB")) << name.toStdString();
        EXPECT_TRUE(entries.value("info.ini")
                        .data.contains(QByteArray("AgendaFile=" + firm.toUtf8() + ".MDB")))
            << name.toStdString() << ": " << entries.value("info.ini").data.toStdString();
    }
}

// Two data folders of one program, each with its firm DEMO, backed up into one
// folder at once: each backup claims its own archive name, none overwrites the
// other's archive. The first backup waits (a test hook) after building its
// archive until the second has finished; then more rounds run side by side.
TEST(BackupCli, TwoBackupsOfFirmsOfOneNameAtOnceGetTwoArchives)
{
    TempFolder tmp;
    const QString a = tmp.file("a"), b = tmp.file("b");
    ASSERT_EQ(runCli({"--data", a, "init"}).code, 0);
    ASSERT_EQ(runCli({"--data", b, "init"}).code, 0);
    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);

    // The path of a file that does not exist yet. The paused program waits for it and reports its
    // own arrival by creating the same name with .reached.
    const QString release = tmp.file("dal");
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The value joins the name of the step and the file to wait for with a colon. It is set only
    // in this process's environment, so the second backup runs through without stopping.
    env.insert("TARVEL_PAUSE_AT", "backup-before-rename:" + release);
    first.setProcessEnvironment(env);
    first.start(builtProgramFolder() + "tarvel-cli",
                {"--data", a, "--firm", "DEMO", "backup", "--folder", folder});
    QDeadlineTimer deadline(60000);
    // Looks every 20 ms for at most a minute, so a program that fails before the step ends the
    // test instead of hanging it.
    while (!QFileInfo::exists(release + ".reached") && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(release + ".reached"))
        << first.readAllStandardError().toStdString();
    // This run begins and ends while the first one stands just before its rename, the moment when
    // both could settle on the same name.
    const CliResult second = runCli({"--data", b, "--firm", "DEMO", "backup", "--folder", folder});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    // Creating the file, even without content, lets the first backup go on.
    QFile go(release);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    const QString firstArchive = QString::fromUtf8(first.readAllStandardOutput()).trimmed();
    // Different paths alone would not show that both archives are whole, so each is also opened
    // and searched for the firm.
    EXPECT_NE(firstArchive, second.out.trimmed());
    EXPECT_TRUE(zipfiles::read(firstArchive).contains("DEMO.MDB")) << firstArchive.toStdString();
    EXPECT_TRUE(zipfiles::read(second.out.trimmed()).contains("DEMO.MDB"));

    // Four rounds of two make 8 archives. With the two made under control above, that gives the 10
    // counted at the end.
    for (int round = 0; round < 4; ++round) {
        QList<QProcess*> runs;
        for (const QString& data : {a, b}) {
            auto* p = new QProcess;
            p->start(builtProgramFolder() + "tarvel-cli",
                     {"--data", data, "--firm", "DEMO", "backup", "--folder", folder});
            runs << p;
        }
        for (QProcess* p : runs) {
            p->waitForFinished(120000);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            delete p;
        }
    }
    // Ten backups, ten whole archives with their own names.
    const QStringList archives = QDir(folder).entryList({"*.zbf"}, QDir::Files);
    EXPECT_EQ(archives.size(), 10) << archives.join(' ').toStdString();
    for (const QString& name : archives)
        EXPECT_TRUE(zipfiles::read(folder + "/" + name).contains("DEMO.MDB")) << name.toStdString();
}

// Each case is an archive that can be read as a zip but must not be restored. All of them have to
// end with code 1, the restore's own message and an untouched firm.
TEST(BackupCli, EveryRestoreFailureSaysWhatHappened)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QByteArray firm = readFile(data + "/DEMO.MDB");
    // A description that fits the firm and announces no shared data, so the refusal has to come
    // from the other entries.
    const QByteArray info = "[MAIN]\r\nProgram=Tarvel\r\nAgendaFile=DEMO.MDB\r\nGlobal=0\r\n";
    // In the first case two entries have the same file name once the folder is left out, so it is
    // unclear which one is the firm. In the second the name leads out of the folder. In the third
    // the name is right but the content is plain text.
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> entries;
    } cases[] = {
        {"duplicate", {{"info.ini", info}, {"DEMO.MDB", firm}, {"x/DEMO.MDB", firm}}},
        {"climbing", {{"info.ini", info}, {"../DEMO.MDB", firm}}},
        {"not a database", {{"info.ini", info}, {"DEMO.MDB", "text"}}},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure inside the loop, since the checks are the same for
        // all three.
        SCOPED_TRACE(c.what);
        const QString archive = tmp.file(QString(c.what) + ".zbf");
        ASSERT_TRUE(zipfiles::write(archive, c.entries));
        const CliResult r = runCli({"--data", data, "restore", archive});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("Obnovu ze záložního souboru")) << r.err.toStdString();
        // Compared byte for byte, so even a partly written or replaced database would show.
        EXPECT_EQ(readFile(data + "/DEMO.MDB"), firm);
    }
}

// An archive's report named like one of the program's own ("_" first) never
// replaces it; the user's reports of the archive are restored.
TEST(BackupCli, RestoreOfReportsNeverReplacesTheProgramsOwnReports)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QString own = data + "/PRINT/_NABKSP.PTS";
    // Puts known text in the place of a program's report, so any later change to it can be
    // recognised.
    QFile program(own);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("the program's report");
    program.close();
    const QString archive = tmp.file("sestavy.zbf");
    // The archive offers the program's report in two spellings, because a comparison that minds
    // upper and lower case would let the second one pass. The user's report beside them must still
    // get through.
    ASSERT_TRUE(
        zipfiles::write(archive, {{"info.ini", zipfiles::info("Tarvel", "DEMO.MDB", 1, true)},
                                  {"DEMO.MDB", readFile(data + "/DEMO.MDB")},
                                  {"_NABKSP.PTS", "hostile"},
                                  {"_nabksp.pts", "hostile"},
                                  {"MOJE.PTS", "user's report"}}));
    const CliResult r = runCli({"--data", data, "restore", archive, "--reports"});
    // Skipping the two reports is not an error: the restore as a whole succeeds.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(own), "the program's report");
    EXPECT_FALSE(QFileInfo::exists(data + "/PRINT/_nabksp.pts"));
    EXPECT_EQ(readFile(data + "/PRINT/MOJE.PTS"), "user's report");
}

// A firm whose pages were overwritten: the backup does not say it succeeded, it
// says that the firm itself is damaged, and leaves no archive.
TEST(BackupCli, BackupOfADamagedFirmSaysSoAndMakesNoArchive)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QString file = data + "/DEMO.MDB";
    // Finds where one table lies in the file, so that the damage hits the data and not the file's
    // beginning.
    qint64 root = 0, pageSize = 0;
    {
        // The block closes the connection before the file is changed directly. SQLite would
        // otherwise still hold it open.
        Connection c;
        c.open(file);
        root = c.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Zasoby'").toLongLong();
        pageSize = c.scalar("PRAGMA page_size").toLongLong();
    }
    // Page 1 holds SQLite's header and the list of tables. Staying off it leaves a file that still
    // opens, with the damage further inside. It also rules out 0, the value for a table that was
    // not found.
    ASSERT_GT(root, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page n starts at (n-1) times the page size: page 5 with 4096
    // bytes starts at 16384.
    ASSERT_TRUE(f.seek((root - 1) * pageSize));
    f.write(QByteArray(int(pageSize), '\x55'));
    f.close();

    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);
    const CliResult r = runCli({"--data", data, "--firm", "DEMO", "backup", "--folder", folder});
    EXPECT_EQ(r.code, 1);
    // The words for success must be missing as well as the words for damage present, so a message
    // that says both would fail.
    EXPECT_FALSE(r.err.contains("úspěšně")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("je poškozená")) << r.err.toStdString();
    EXPECT_TRUE(QDir(folder).entryList({"*.zbf"}, QDir::Files).isEmpty());
}

// An entry whose data inflates far beyond the size the archive's header gives
// for it is refused when its extraction passes that size: the restore never
// writes more than the archive promised (here under a file size limit that the
// whole entry would break).
TEST(BackupCli, AnEntryLargerThanItsHeaderSaysIsRefusedBeforeItFillsTheDisk)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QByteArray firm = readFile(data + "/DEMO.MDB");
    const QString archive = tmp.file("bomba.zbf");
    // 64 MiB of zeros, 67,108,864 bytes, pack into a small archive and expand to the full length
    // when read.
    ASSERT_TRUE(zipfiles::write(archive, {{"info.ini", zipfiles::info("Tarvel", "DEMO.MDB", 1)},
                                          {"DEMO.MDB", QByteArray(64 << 20, '\0')}}));
    // The header (local and central) says 4 096 bytes.
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Overwrites the unpacked size of DEMO.MDB in every header with the given signature and
    // returns how many it changed. The third byte of the signature tells the two layouts apart: in
    // a central header the name's length is at 28 and the name at 46, in a local one at 26 and 30.
    // Lengths are stored with the low byte first.
    const auto setSize = [&bytes](const QByteArray& signature, int offset) {
        qsizetype at = 0;
        int found = 0;
        while ((at = bytes.indexOf(signature, at)) >= 0) {
            const int nameLength = uchar(bytes[at + (signature[2] == 1 ? 28 : 26)]) |
                                   uchar(bytes[at + (signature[2] == 1 ? 29 : 27)]) << 8;
            const QByteArray name = bytes.mid(at + (signature[2] == 1 ? 46 : 30), nameLength);
            // The archive also holds info.ini, whose size must stay true, or the restore could
            // fail for another reason.
            if (name == "DEMO.MDB") {
                const quint32 size = 4096;
                // Writes the low byte first: 4096 is hexadecimal 1000, so the four bytes are 00 10
                // 00 00.
                for (int i = 0; i < 4; ++i)
                    bytes[at + offset + i] = char((size >> (8 * i)) & 0xff);
                ++found;
            }
            // Steps past this signature, otherwise the search would find the same place for ever.
            at += 4;
        }
        return found;
    };
    // The size stands at offset 22 in the local header and at 24 in the central one. Both have to
    // lie in the same way, so that the two do not contradict each other. A count of exactly 1
    // shows that the entry was found and that nothing else was changed.
    ASSERT_EQ(setSize(QByteArray("PK\x03\x04", 4), 22), 1);
    ASSERT_EQ(setSize(QByteArray("PK\x01\x02", 4), 24), 1);
    // The length of the file has not changed, so writing from the start replaces it completely.
    ASSERT_TRUE(f.seek(0));
    f.write(bytes);
    f.close();

    // The second argument limits the size of a file the program may write to 16 MiB, far above the
    // promised 4096 bytes and far below the real 64 MiB.
    const CliResult r = runCli({"--data", data, "restore", archive}, 16 << 20);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("je delší, než uvádí archiv")) << r.err.toStdString();
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), firm);
    // The refused restore also has to remove the temporary file it had begun to fill.
    EXPECT_TRUE(QDir(data).entryList({"~zaloha-*"}, QDir::Files).isEmpty());
}

// A restore killed between the firm's and the global database's rename: the next
// start finds its journal, puts the global database in place too and says so.
TEST(BackupCli, ARestoreKilledBetweenTheRenamesIsFinishedByTheNextStart)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);
    const CliResult backup =
        runCli({"--data", data, "--firm", "DEMO", "backup", "--shared", "--folder", folder});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    // Read before anything is damaged; the archive's own entries are the measure for what the
    // restore must bring back.
    const QMap<QString, zipfiles::Entry> stored = zipfiles::read(backup.out.trimmed());
    // Short texts that differ from the archive's databases, so each file shows at a glance whether
    // it is still the old one.
    const QByteArray oldFirm = "stará firma", oldGlobal = "stará globální";
    for (const auto& [file, text] :
         {std::pair{QString("/DEMO.MDB"), oldFirm}, std::pair{QString("/Global.MDB"), oldGlobal}}) {
        // Each file is closed at the end of its turn in the loop, so the texts are on the disk
        // before the program starts.
        QFile f(data + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the program end itself at the named step. Only this process gets the variable, so the
    // later runs are ordinary ones.
    env.insert("TARVEL_KILL_AT", "restore-between-renames");
    killed.setProcessEnvironment(env);
    killed.start(builtProgramFolder() + "tarvel-cli",
                 {"--data", data, "restore", backup.out.trimmed(), "--firm-db", "--global"});
    ASSERT_TRUE(killed.waitForFinished(120000));
    // A normal exit would mean that the step was never reached, and the checks that follow would
    // test nothing.
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
    // Half-restored: the firm is the archive's, the global database still the old one.
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), stored.value("DEMO.MDB").data);
    EXPECT_EQ(readFile(data + "/Global.MDB"), oldGlobal);

    // A command that has nothing to do with restoring is used on purpose: finishing the work
    // belongs to the program's start, not to the restore command.
    const CliResult next = runCli({"--data", data, "firms"});
    EXPECT_EQ(next.code, 0) << next.err.toStdString();
    EXPECT_TRUE(next.err.contains("Obnovení bylo nyní dokončeno")) << next.err.toStdString();
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), stored.value("DEMO.MDB").data);
    EXPECT_EQ(readFile(data + "/Global.MDB"), stored.value("Global.MDB").data);
    // The old contents are kept beside the new ones, including those of the firm, which was
    // renamed before the program died.
    EXPECT_EQ(readFile(data + "/DEMO.MDB.pred-obnovou"), oldFirm);
    EXPECT_EQ(readFile(data + "/Global.MDB.pred-obnovou"), oldGlobal);
    // The journal is removed after the work is done. If it stayed, every further start would try
    // to finish the restore again.
    EXPECT_FALSE(QFileInfo::exists(data + "/~obnova.jrn"));
    // Once finished, nothing is said again.
    const CliResult again = runCli({"--data", data, "firms"});
    EXPECT_FALSE(again.err.contains("Obnovení")) << again.err.toStdString();
}

} // namespace
