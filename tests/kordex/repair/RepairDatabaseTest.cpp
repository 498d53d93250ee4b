/*
 * The tests run the database repair on real files in temporary folders and check both the result
 * and what is left on disk. makeDatabase() builds the input, fileHash() shows whether a file
 * changed, and countRows() proves that it still opens and is sound. Forked child processes stand
 * in for another workstation holding the lock and for a repair killed halfway. Later tests cover
 * the listing of databases, the lookup of Run.ini and the resources, and the TfrmKordex window
 * that repairs a whole list.
 */
#include "kordex/DatabaseRepair.h"
#include "kordex/TfrmKordex.h"

#include "store/Connection.h"
#include "store/Schema.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Compared as a whole, both with the result of a direct repair and with the window's message,
// where "E:" precedes it.
const QString kInUse = QStringLiteral(
    "Chyba: nelze zabezpečit jedinečný přístup k databázi, na některé stanici je program stále "
    "spuštěný. Ukončete na všech stanicích program (včetně tohoto počítače).");

// Returns an empty array if the file cannot be opened, which never equals a real SHA-256 digest of
// 32 bytes.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A firm database as the program creates it, plus a table of `rows` named items whose
// names are declared COLLATE UNICASE and indexed (the copy must rebuild that index).
void makeDatabase(const QString& path, int rows, int textLength = 60)
{
    Connection c(QStringLiteral("make"));
    c.open(path, Connection::OpenMode::Create);
    createFirmSchema(c);
    c.execute(QStringLiteral("CREATE TABLE Zbozi (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "Nazev TEXT(255) COLLATE UNICASE, Popis LONGTEXT)"));
    c.execute(QStringLiteral("CREATE INDEX ixZboziNazev ON Zbozi (Nazev)"));
    // One transaction around all inserts; otherwise every row would be a commit of its own, far
    // too slow for tens of thousands of rows.
    c.execute(QStringLiteral("BEGIN"));
    // Numbers start at 0 but IDs at 1, so the name ending in 3 belongs to ID 4. The text repeats
    // one letter and cycles through the alphabet: i = 27 gives "b".
    for (int i = 0; i < rows; ++i)
        c.execute(QStringLiteral("INSERT INTO Zbozi (Nazev, Popis) VALUES (:n, :p)"),
                  {{QStringLiteral("n"), QStringLiteral("Žluťoučký kůň %1").arg(i)},
                   {QStringLiteral("p"), QString(textLength, QChar(u'a' + i % 26))}});
    c.execute(QStringLiteral("COMMIT"));
}

// Opens with the program's own connection: the file must still be a sound database.
int countRows(const QString& path, const QString& where = QString())
{
    Connection c(QStringLiteral("check"));
    c.open(path);
    // SQLite answers with the single row "ok" when it finds no damage. A failure is recorded
    // without stopping, so the count is still returned.
    const QVariant ok = c.scalar(QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(ok.toString(), QStringLiteral("ok"));
    // The condition is appended as it stands, so the caller passes the word WHERE as well.
    return c.scalar(QStringLiteral("SELECT count(*) FROM Zbozi ") + where).toInt();
}

// A child process holding the shared lock the main program keeps on "<base>.ldb".
pid_t holdSharedLock(const QString& ldb)
{
    // The pipe makes the caller wait until the child has tried to lock; without it a repair could
    // start before the lock is in place.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(ldb).constData(), O_RDWR | O_CREAT, 0666);
        // Zeroed on purpose: length 0 from offset 0 covers the whole file, and locks of the F_OFD
        // kind require l_pid to be 0.
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        // F_OFD_SETLK does not wait, so the child reports at once: "L" for locked, "F" for a
        // failed open or lock.
        const char c = (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0) ? 'L' : 'F';
        (void)!::write(ready[1], &c, 1);
        // The child must never return from here, or it would carry on with the tests as a second
        // copy of the program. Waiting also keeps the descriptor open, and with it the lock.
        for (;;)
            ::pause();
    }
    // Stays 0 if the child dies without writing. The parent closes its own write end before
    // reading, so in that case the read ends instead of blocking.
    char c = 0;
    ::close(ready[1]);
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'L');
    return pid;
}

// Killing the process closes its descriptors and so drops its lock. Waiting for it ensures that
// this has happened before the test goes on, and leaves no zombie.
void endChild(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

} // namespace

TEST(RepairDatabase, RefusesADatabaseOpenElsewhereAndLeavesItUntouched)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("FIRMA.MDB"));
    makeDatabase(path, 200);
    const QByteArray before = fileHash(path);

    // Another workstation (process) has it open.
    const pid_t child = holdSharedLock(kordex::engineLockPath(path));
    kordex::RepairResult r = kordex::RepairDatabase(path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, kInUse);
    // A refused repair must leave no trace: same content, no temporary copy, and the holder's lock
    // file still there.
    EXPECT_EQ(fileHash(path), before);
    EXPECT_FALSE(QFileInfo::exists(kordex::temporaryPath(path)));
    EXPECT_TRUE(QFileInfo::exists(kordex::engineLockPath(path))) << "the holder's file stays";
    // The child has to go first, so that the next refusal can come only from the connection opened
    // below in this very process.
    endChild(child);

    {
        // The main program itself open on this computer.
        Connection open(QStringLiteral("tarvel"));
        open.open(path);
        r = kordex::RepairDatabase(path);
        EXPECT_EQ(r.message, kInUse);
        EXPECT_EQ(fileHash(path), before);
    }

    // Once everybody closed it, the repair goes through and removes the lock file.
    r = kordex::RepairDatabase(path);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kordex::engineLockPath(path)));
    EXPECT_EQ(countRows(path), 200);
}

TEST(RepairDatabase, AKilledRepairLeavesTheOriginalWhole)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("VELKA.MDB"));
    // At 300 characters each, the texts alone take about 18 MB, which gives the copy enough work
    // to be caught halfway.
    const int rows = 60000;
    makeDatabase(path, rows, 300);
    const QString temp = kordex::temporaryPath(path);

    int midway[2];
    ASSERT_EQ(::pipe(midway), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(midway[0]);
        bool told = false;
        // The callback is called while the repair works. The size of a missing file is 0, so the
        // child goes on until the copy has content, then reports "K" and stops inside the
        // callback, with the repair unfinished. "D" is sent only if the repair returned before
        // that.
        kordex::RepairDatabase(path, [&] {
            // Wait to be killed once the copy is being written.
            if (!told && QFileInfo(temp).size() > 0) {
                told = true;
                (void)!::write(midway[1], "K", 1);
                for (;;)
                    ::pause();
            }
        });
        (void)!::write(midway[1], "D", 1);
        ::_exit(0);
    }
    ::close(midway[1]);
    char c = 0;
    // Blocks until the child has reported, so the kill cannot come before the copy exists.
    ASSERT_EQ(::read(midway[0], &c, 1), 1);
    ::close(midway[0]);
    // Ends the child before the letter is checked, because a failed ASSERT leaves the test and
    // would leave the process behind.
    endChild(pid);
    ASSERT_EQ(c, 'K') << "the child finished before it could be killed";

    EXPECT_TRUE(QFileInfo::exists(temp)) << "the half-written copy is left behind";
    // The killed repair had touched only its copy: the original still opens, passes the integrity
    // check and has all its rows.
    EXPECT_EQ(countRows(path), rows);

    // The next run deletes the leftover copy and completes.
    const kordex::RepairResult r = kordex::RepairDatabase(path);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(countRows(path), rows);
}

TEST(RepairDatabase, FailsOnFilesThatAreNoDatabase)
{
    TempFolder folder;
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The first file is plain text. The second has the correct 16-byte SQLite header, then 4080
    // bytes of 0xFF, 4096 in all, so looking at the header alone is not enough to refuse it. The
    // length 16 is given explicitly because the header ends in a zero byte.
    const Case cases[] = {
        {"TEXT.MDB", QByteArray("Toto neni databaze.\n").repeated(100)},
        {"HLAVA.MDB", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff')},
    };
    for (const Case& c : cases) {
        const QString path = folder.file(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing writes out the buffered content, so the repair sees the complete file.
        f.close();
        const kordex::RepairResult r = kordex::RepairDatabase(path);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Chyba: "))) << r.message.toStdString();
        // The file must still hold exactly the bytes written above, and neither the copy nor a
        // lock file may remain.
        EXPECT_EQ(fileHash(path), QCryptographicHash::hash(c.content, QCryptographicHash::Sha256))
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(kordex::temporaryPath(path))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(kordex::engineLockPath(path))) << c.name;
    }

    const QString missing = folder.file(QStringLiteral("NENI.MDB"));
    EXPECT_EQ(kordex::RepairDatabase(missing).message,
              QStringLiteral("Chyba: soubor ") + missing + QStringLiteral(" neexistuje."));
}

TEST(RepairDatabase, CompactsAndKeepsEveryRowAndTheUnicaseIndex)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Firma.mdb"));
    makeDatabase(path, 20000, 200);
    {
        Connection c(QStringLiteral("delete"));
        c.open(path);
        // Keeps every fourth row, 5000 of 20000. The enclosing block ends the connection, since an
        // open one would make the repair refuse.
        c.execute(QStringLiteral("DELETE FROM Zbozi WHERE ID % 4 <> 0"));
    }
    // Measured after the delete, so the drop in size below is the work of the repair alone. With a
    // quarter of the rows left, less than half is a loose limit.
    const qint64 sizeBefore = QFileInfo(path).size();

    const kordex::RepairResult r = kordex::RepairDatabase(path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const qint64 sizeAfter = QFileInfo(path).size();
    EXPECT_LT(sizeAfter, sizeBefore / 2);
    // The report says what was done, with the sizes before and after.
    EXPECT_EQ(r.report, "Firma.mdb: zkontrolováno bez chyb, zkomprimováno z " +
                            kordex::sizeText(sizeBefore) + " na " + kordex::sizeText(sizeAfter) +
                            " (uvolněno " + kordex::sizeText(sizeBefore - sizeAfter) + ").");
    // Units step by 1024 and the decimal mark is a comma: 1536 / 1024 gives 1,5 kB, and 3 MB plus
    // 200 kB is 3.195 MB, rounded to 3,2.
    EXPECT_EQ(kordex::sizeText(512), "512 B");
    EXPECT_EQ(kordex::sizeText(1536), "1,5 kB");
    EXPECT_EQ(kordex::sizeText(3 * 1024 * 1024 + 200 * 1024), "3,2 MB");
    EXPECT_EQ(countRows(path), 5000);
    // The collation still matches regardless of case, through the rebuilt index
    // (ID 4 = the fourth row, a kept one).
    EXPECT_EQ(countRows(path, QStringLiteral("WHERE Nazev = 'ŽLUŤOUČKÝ KŮŇ 3'")), 1);
    Connection c(QStringLiteral("firm"));
    c.open(path);
    // The copy must carry over the tables of the firm schema too, not just Zbozi.
    EXPECT_GT(
        c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")).toInt(),
        5);
}

TEST(RepairDatabase, ListsTheDatabasesAndReadsTheDataFolder)
{
    TempFolder folder;
    for (const char* name :
         {"GLOBAL.MDB", "demo.mdb", "Firma.Mdb", "GLOBAL.ldb", "X.~~~", "stare.MDB.bak", "MDB"}) {
        QFile f(folder.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The extension counts in any case, but it has to be a real ending: "MDB" and "stare.MDB.bak"
    // are left out. Sorting ignores case, as plain byte order would put "demo.mdb" last. The files
    // are empty, so the name alone decides.
    EXPECT_EQ(kordex::listDatabases(folder.path()),
              (QStringList{QStringLiteral("demo.mdb"), QStringLiteral("Firma.Mdb"),
                           QStringLiteral("GLOBAL.MDB")}));
    EXPECT_TRUE(kordex::listDatabases(folder.file(QStringLiteral("nic/"))).isEmpty());

    QFile ini(folder.file(QStringLiteral("Run.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The same key stands in two sections, and only the one under [PATH] may be used. Its value
    // has spaces on both sides, which must be gone from the result, where a final slash is added.
    ini.write("[CONFIG]\r\nDataPath=/spatne\r\nLastDBName=DEMO\r\n[PATH]\r\n"
              "DataPath=  /srv/data/Tarvel  \r\n");
    ini.close();
    EXPECT_EQ(kordex::normalizeFolder(kordex::readDataPath(ini.fileName())),
              QStringLiteral("/srv/data/Tarvel/"));
    EXPECT_EQ(kordex::runIniPath(folder.path()), folder.file(QStringLiteral("Run.ini")));
}

// The tool finds the main program's resources and Run.ini as the main program
// does: an installed layout (<prefix>/bin, <prefix>/share/tarvel) is never written
// into, even when bin/ is writable.
TEST(KordexFolders, ResourcesAndRunIniFollowTheLayout)
{
    // One layout: the folders to create, the program's folder, the resource folder expected for
    // it, and whether Run.ini is expected beside the program. Paths are relative to the temporary
    // folder.
    struct Case {
        const char* name;
        QStringList folders;
        const char* exe;
        const char* res;
        bool iniBeside;
    };
    const QList<Case> cases = {
        {"build tree", {"bin/Res"}, "bin", "bin/Res/", true},
        {"installed", {"usr/bin", "usr/share/tarvel"}, "usr/bin", "usr/share/tarvel/", false},
        {"Res beside wins", {"usr/bin/Res", "usr/share/tarvel"}, "usr/bin", "usr/bin/Res/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        // Points the user's data folder into the temporary one, so the expected path is known and
        // the real home folder stays out of the test.
        qputenv("XDG_DATA_HOME", tmp.file(QStringLiteral("home")).toUtf8());
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(tmp.file(folder)));
        const QString exe = tmp.file(QString::fromLatin1(c.exe));
        EXPECT_EQ(kordex::resourceFolder(exe), tmp.file(QString::fromLatin1(c.res)));
        EXPECT_EQ(kordex::runIniPath(exe), c.iniBeside
                                               ? exe + QStringLiteral("/Run.ini")
                                               : tmp.file(QStringLiteral("home/Tarvel/Run.ini")));
    }
    // The variable belongs to the whole process, so it is removed before other tests run.
    qunsetenv("XDG_DATA_HOME");
}

// Three databases with the middle one locked: A is repaired, B fails, and C must not be started.
TEST(KordexWindow, RepairAllStopsAtTheFirstDatabaseInUse)
{
    TempFolder folder;
    for (const char* name : {"A.MDB", "B.MDB", "C.MDB"})
        makeDatabase(folder.file(QString::fromLatin1(name)), 10);
    const QString c = folder.file(QStringLiteral("C.MDB"));
    const QByteArray cBefore = fileHash(c);
    const pid_t child =
        holdSharedLock(kordex::engineLockPath(folder.file(QStringLiteral("B.MDB"))));

    TfrmKordex window(folder.path(), folder.path());
    QStringList messages;
    // Collects the messages instead of showing them, with "E:" for an error and "I:" for
    // information, so both kind and order can be checked.
    window.setNotifier([&](bool error, const QString& text) {
        messages << (error ? QStringLiteral("E:") : QStringLiteral("I:")) + text;
    });
    window.ListDatabases();
    ASSERT_EQ(window.rowCount(), 3);
    expectTabFollowsLayout(window, "kordex");
    saveScreenshot(window, "kordex");
    window.RepairAll();
    endChild(child);

    EXPECT_EQ(window.state(0), QStringLiteral("+"));
    EXPECT_EQ(window.state(1), QStringLiteral("!"));
    EXPECT_EQ(window.state(2), QString()) << "the rows after a failure are not touched";
    EXPECT_EQ(fileHash(c), cBefore);
    // The failure of B is reported first, then the summary, which names only the database that was
    // repaired.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("E:") + kInUse);
    // The outcome, then what the repair of A did.
    EXPECT_TRUE(messages[1].startsWith("E:Operace nemohla být dokončena.\r\rA.MDB: zkontrolováno "
                                       "bez chyb, zkomprimováno z "))
        << messages[1].toStdString();
    EXPECT_FALSE(messages[1].contains("B.MDB")) << messages[1].toStdString();

    // Once the firm is closed a new run clears the marks and completes.
    messages.clear();
    window.RepairAll();
    EXPECT_EQ(window.state(1), QStringLiteral("+"));
    EXPECT_EQ(window.state(2), QStringLiteral("+"));
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages[0].split("\r");
    // The result, an empty line and one line for each of the three databases.
    ASSERT_EQ(lines.size(), 5) << messages[0].toStdString();
    EXPECT_EQ(lines[0], "I:Operace byla dokončena.");
    EXPECT_EQ(lines[1], "");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[2 + i].startsWith(QString("ABC").mid(i, 1) +
                                            ".MDB: zkontrolováno bez chyb, zkomprimováno z "))
            << lines[2 + i].toStdString();

    // One database repaired on its own says what was done with it.
    messages.clear();
    // The test selects no row itself; the message checked below shows that the selection is on C,
    // the last row, after the full run.
    ASSERT_TRUE(window.RepairSelected());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("I:C.MDB: zkontrolováno bez chyb"))
        << messages[0].toStdString();

    // A folder without databases leaves nothing to repair.
    TempFolder empty;
    TfrmKordex emptyWindow(empty.path(), empty.path());
    emptyWindow.ListDatabases();
    EXPECT_EQ(emptyWindow.rowCount(), 0);
    // The repair buttons are recognised by their caption, so a changed text has to be changed here
    // too.
    for (QPushButton* b : emptyWindow.findChildren<QPushButton*>()) {
        if (b->text().startsWith(QStringLiteral("Opravit"))) {
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        }
    }
}
