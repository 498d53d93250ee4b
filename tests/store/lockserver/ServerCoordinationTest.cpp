// Workstations of a server firm coordinate through the server: record locks and
// the exclusive-operation lock are advisory locks, the in-use probe asks for the
// server's sessions, the change stamps live in a table and are announced by
// notifications. The other workstation is this test program run again as a
// separate process (the disabled test Workstation.DISABLED_Run).
#include "pricelist/BulkRun.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/PgDialect.h"
#include "store/RecordLock.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A new firm database on the tests' server, made as a firm's is, with a small
// price list; its connection string.
QString newCoordinationFirm(PgTestCluster& cluster)
{
    const QString location = newServerDatabase(cluster);
    Connection firm;
    firm.openServer(location);
    firm.execute(QStringLiteral(
        "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Popis TEXT(50))"));
    firm.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('a')"));
    return location;
}

const char kFirmVar[] = "TARVEL_WORKSTATION_FIRM";
const char kGlobalVar[] = "TARVEL_WORKSTATION_GLOBAL";
const char kActionVar[] = "TARVEL_WORKSTATION_ACTION";
const char kAnswerMark[] = "@@workstation ";
// The firm's name as Run.ini gives it: Czech letters and quotes reach the lock names.
const QString kFirmName = QStringLiteral("Žluťoučký 'kůň'");

// Whether the advisory lock with `key` is held on the database of `connection`.
bool advisoryLockHeld(const QString& connection, qint64 key)
{
    Connection look;
    look.openServer(connection);
    return look.scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND database = "
                       "(SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                       "(classid::bigint << 32 | objid::bigint) = :Klic",
                       {{"Klic", QString::number(key)}})
               .toInt() == 1;
}

// Another workstation: a process that opens the firm and the global database on
// the server, does `action`, answers one letter and keeps everything it took
// until it is killed (a crash) or its input closes.
class Workstation {
public:
    Workstation(const QString& firm, const QString& global, const QString& action)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kFirmVar), firm);
        env.insert(QLatin1String(kGlobalVar), global);
        env.insert(QLatin1String(kActionVar), action);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=Workstation.DISABLED_Run"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~Workstation() { kill(); }

    // The letter the workstation answered; 0 when it ended or hung first.
    char answer()
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const int at = m_output.indexOf(kAnswerMark);
            if (at >= 0 && m_output.size() > at + int(sizeof kAnswerMark) - 1)
                return m_output.at(at + int(sizeof kAnswerMark) - 1);
            if (!m_process.waitForReadyRead(1000) && m_process.state() == QProcess::NotRunning)
                return 0;
            m_output += m_process.readAllStandardOutput();
        }
        return 0;
    }
    // Ends the workstation the hard way (SIGKILL), as a crash does.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Waits (bounded) until the server has ended a killed workstation's session.
bool becomesTrue(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

struct ServerFirm : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    QString firm, global;
    void SetUp() override
    {
        resetAppState();
        rememberedStamps() = RememberedStamps();
        tmp.useAsDataFolder(kFirmName);
        PgTestCluster& cluster = PgTestCluster::shared();
        ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
        firm = newCoordinationFirm(cluster);
        global = newCoordinationFirm(cluster);
    }
    void TearDown() override
    {
        db().closeAll();
        resetAppState();
    }
    void openHere()
    {
        db().agenda.openServer(firm);
        db().global.openServer(global);
    }
    QStringList lockFolderFiles() const { return QDir(app().lockFolder).entryList(QDir::Files); }
};

TEST_F(ServerFirm, RecordLockOfAnotherWorkstationHoldsUntilItsSessionEndsEvenByACrash)
{
    const QString path = recordLockPath(LockPart::Adresar, 5);
    Workstation other(firm, global, QStringLiteral("card"));
    ASSERT_EQ(other.answer(), 'T');
    openHere();

    EXPECT_TRUE(TestLock(path));
    EXPECT_FALSE(canDeleteRecord(LockPart::Adresar, 5));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Záznam není možné smazat - je právě používán jiným uživatelem."});
    {
        RecordLock card;
        EXPECT_EQ(card.open(LockPart::Adresar, 5), RecordLock::Result::Held);
        EXPECT_EQ(ui.texts(Ui::MessageKind::Information),
                  QStringList{"Záznam je právě používán jiným uživatelem. Případné změny nebude "
                              "možné uložit!"});
    }
    // Another record, and the same name on the global database, are free.
    EXPECT_FALSE(TestLock(recordLockPath(LockPart::Adresar, 6)));
    EXPECT_FALSE(TestLock(recordLockPath(LockPart::Poznamky, 5)));
    // The key every workstation computes: the first 8 bytes of SHA-256 of the
    // lock file's name "~Žluťoučký 'kůň'~Adresar~5.lck" (UTF-8), big-endian, signed.
    EXPECT_TRUE(advisoryLockHeld(firm, 4149634254328425837));
    EXPECT_TRUE(lockFolderFiles().isEmpty());

    other.kill(); // the crashed workstation's session ends, and its lock with it
    ui.clear();
    EXPECT_TRUE(becomesTrue([&] { return !TestLock(path); }));
    EXPECT_TRUE(canDeleteRecord(LockPart::Adresar, 5));
    EXPECT_TRUE(ui.messages.isEmpty());

    {
        RecordLock card;
        ASSERT_EQ(card.open(LockPart::Adresar, 5), RecordLock::Result::Taken);
        EXPECT_TRUE(isLockHeldHere(path));
        // A second card in this process is another user, as with lock files.
        RecordLock secondCard;
        EXPECT_EQ(secondCard.open(LockPart::Adresar, 5), RecordLock::Result::Held);
        Workstation later(firm, global, QStringLiteral("card"));
        EXPECT_EQ(later.answer(), 'H');
    }
    EXPECT_FALSE(isLockHeldHere(path));
    Workstation afterCard(firm, global, QStringLiteral("card"));
    EXPECT_EQ(afterCard.answer(), 'T');
}

// A lost link to the server ends the session and its advisory locks. The link
// opened again takes the card's lock again; when another workstation took the
// record while the link was down, the card learns it before it saves.
TEST_F(ServerFirm, ACardWhoseLinkWasLostNeverSavesOverAnotherWorkstationsLock)
{
    openHere();
    // The server ends this workstation's session, as a dropped link does.
    const auto dropLink = [&] {
        const QString pid = db().agenda.scalar("SELECT pg_backend_pid()").toString();
        Connection admin;
        admin.openServer(firm);
        ASSERT_TRUE(
            admin.scalar("SELECT pg_terminate_backend(CAST(:P AS integer), 10000)", {{"P", pid}})
                .toBool());
    };
    RecordLock card;
    ASSERT_EQ(card.open(LockPart::Adresar, 5), RecordLock::Result::Taken);

    dropLink();
    EXPECT_THROW(db().agenda.scalar("SELECT 1"), DbError); // the command that meets the break
    EXPECT_EQ(db().agenda.scalar("SELECT 1").toInt(), 1);  // the link is opened again
    {
        Workstation other(firm, global, QStringLiteral("card"));
        EXPECT_EQ(other.answer(), 'H'); // the lock was taken again with the new session
    }
    EXPECT_TRUE(card.stillHeld());

    dropLink();
    Workstation other(firm, global, QStringLiteral("card"));
    ASSERT_EQ(other.answer(), 'T'); // the other workstation took the record meanwhile
    EXPECT_THROW(db().agenda.scalar("SELECT 1"), DbError);
    EXPECT_FALSE(card.stillHeld());
    EXPECT_TRUE(TestLock(recordLockPath(LockPart::Adresar, 5)));
    other.kill();
    // Once the other card is gone the record is this card's again.
    EXPECT_TRUE(becomesTrue([&] { return card.stillHeld(); }));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// A bulk run leaves the items alone whose cards are open elsewhere: on a server
// there are no lock files to list.
TEST_F(ServerFirm, BulkRunSeesItemCardsOpenOnOtherWorkstations)
{
    Workstation other(firm, global, QStringLiteral("item"));
    ASSERT_EQ(other.answer(), 'T');
    openHere();
    RecordLock own;
    ASSERT_EQ(own.open(LockPart::Zasoby, 7), RecordLock::Result::Taken);
    const ItemLocks locks;
    EXPECT_TRUE(locks.held(5));
    EXPECT_FALSE(locks.held(6));
    EXPECT_FALSE(locks.held(7)); // this process's own card is not another's
    EXPECT_TRUE(ui.messages.isEmpty());
    // A run deleting marked records stops at a record in use as TestLock sees it,
    // this process's own card included, from the snapshot's one read.
    const RecordLocksSnapshot forDelete(QString::fromLatin1(LockPart::Zasoby));
    for (const qint64 id : {5, 6, 7})
        EXPECT_EQ(forDelete.inUse(id), TestLock(recordLockPath(LockPart::Zasoby, id))) << id;
    EXPECT_TRUE(forDelete.inUse(5));
    EXPECT_TRUE(forDelete.inUse(7));
    EXPECT_FALSE(forDelete.inUse(6));
}

TEST_F(ServerFirm, ExclusiveLockAndInUseProbeComeFromTheServersSessions)
{
    openHere();
    db().import.openServer(firm); // this process's own sessions do not count
    EXPECT_FALSE(IsDatabaseInUse(db().agenda, QString()));
    EXPECT_TRUE(db().agenda.isOpen());
    EXPECT_FALSE(OtherWorkstationRunning());
    EXPECT_FALSE(exclusiveOperationElsewhere());

    {
        Workstation backup(firm, global, QStringLiteral("exclusive"));
        ASSERT_EQ(backup.answer(), 'T');
        EXPECT_TRUE(advisoryLockHeld(global, -7766330279531728507)); // "~program.lck"
        EXPECT_TRUE(exclusiveOperationElsewhere());
        EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
                  QStringList{"Na některé stanici v síti nyní probíhá operace, která vyžaduje "
                              "jedinečný přístup (např. zálohování). Počkejte na dokončení a "
                              "zkuste program znovu spustit."});
        EXPECT_TRUE(IsDatabaseInUse(db().agenda, QString()));
        EXPECT_TRUE(OtherWorkstationRunning());
        EXPECT_TRUE(db().global.isOpen());
        EXPECT_FALSE(CreateLockFile(exclusiveLockPath()));
        backup.kill();
    }
    EXPECT_TRUE(becomesTrue([] { return !TestLock(exclusiveLockPath()); }));
    EXPECT_TRUE(becomesTrue([] { return !IsDatabaseInUse(db().agenda, QString()); }));
    EXPECT_TRUE(becomesTrue([] { return !OtherWorkstationRunning(); }));

    // Held here: this process runs its operation; another workstation cannot start one.
    ASSERT_TRUE(CreateLockFile(exclusiveLockPath()));
    ASSERT_TRUE(HoldLock(exclusiveLockPath()));
    ui.clear();
    EXPECT_FALSE(exclusiveOperationElsewhere());
    EXPECT_TRUE(ui.messages.isEmpty());
    Workstation second(firm, global, QStringLiteral("exclusive"));
    EXPECT_EQ(second.answer(), 'F');
    ReleaseLock(exclusiveLockPath());
    Workstation third(firm, global, QStringLiteral("exclusive"));
    EXPECT_EQ(third.answer(), 'T');
}

TEST_F(ServerFirm, AnotherWorkstationsChangeMakesTheListStaleExactlyOnce)
{
    openHere();
    const QString table = QStringLiteral("Zasoby");
    // The lists are loaded.
    rememberedStamps().item = ReadChangeStamp(table);
    rememberedStamps().address = ReadChangeStamp(QStringLiteral("Adresar"));
    EXPECT_FALSE(stampIsNewer(table));
    // This workstation's own change is no reason to re-read.
    db().agenda.execute("UPDATE Zasoby SET Popis = 'x' WHERE ID = 1");
    EXPECT_EQ(ReadChangeStamp(table), rememberedStamps().item);
    EXPECT_FALSE(stampIsNewer(table));

    const double before = rememberedStamps().item;
    Workstation other(firm, global, QStringLiteral("stamp"));
    ASSERT_EQ(other.answer(), 'S');
    EXPECT_TRUE(becomesTrue([&] { return stampIsNewer(table); }));
    EXPECT_GT(rememberedStamps().item, before);
    EXPECT_FALSE(stampIsNewer(table));
    EXPECT_FALSE(stampIsNewer(QStringLiteral("Adresar")));
    EXPECT_EQ(ReadChangeStamp(table), rememberedStamps().item);
    EXPECT_TRUE(lockFolderFiles().isEmpty()); // no stamp files
}

// The other workstation's side; runs only when started by Workstation.
TEST(Workstation, DISABLED_Run)
{
    const QString firm = qEnvironmentVariable(kFirmVar);
    if (firm.isEmpty())
        GTEST_SKIP() << "started by the ServerFirm tests only";
    resetAppState();
    TempFolder tmp;
    tmp.useAsDataFolder(kFirmName);
    ScriptedUi ui;
    db().agenda.openServer(firm);
    db().global.openServer(qEnvironmentVariable(kGlobalVar));
    const QString action = qEnvironmentVariable(kActionVar);
    char answer = '?';
    RecordLock card;
    if (action == QLatin1String("card") || action == QLatin1String("item")) {
        const RecordLock::Result r =
            card.open(action == QLatin1String("card") ? LockPart::Adresar : LockPart::Zasoby, 5);
        answer = r == RecordLock::Result::Taken ? 'T' : r == RecordLock::Result::Held ? 'H' : 'F';
    } else if (action == QLatin1String("exclusive")) {
        answer = CreateLockFile(exclusiveLockPath()) && HoldLock(exclusiveLockPath()) ? 'T' : 'F';
    } else if (action == QLatin1String("stamp")) {
        db().agenda.execute("UPDATE Zasoby SET Popis = 'y' WHERE ID = 1");
        answer = 'S';
    }
    std::printf("%s%c\n", kAnswerMark, answer);
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
}

} // namespace
