/*
 * Tests the locks that keep two users from changing one record, and the check whether a database
 * is open elsewhere. Other workstations are forked child processes that take a lock, answer with
 * one letter and hold on until killed; the test waits for that letter before it checks anything,
 * since only then is the lock in place. A lock is a file that somebody holds: a file without a
 * holder counts as free and is cleaned up or taken over. Paths depend on the lock folder and the
 * current firm in the application state, which the fixture resets.
 */
#include "store/Locks.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/RecordLock.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct LockFolder : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
    }
    void TearDown() override { resetAppState(); }
};

// The exact message a user gets when a lock file cannot be made; the contenders below use it to
// recognise a reported loss.
QString cannotCreate(const QString& path)
{
    return QStringLiteral("Nelze vytvořit pomocný soubor ") + path;
}

TEST_F(LockFolder, LockPathsCarryTheFirmExceptTheSharedOnes)
{
    const QString lock = app().lockFolder;
    EXPECT_EQ(recordLockPath(LockPart::Adresar, 5), lock + "~FIRMA1~Adresar~5.lck");
    EXPECT_EQ(recordLockPath(LockPart::Poznamky, 12), lock + "~Global~Poznamky~12.lck");
    EXPECT_EQ(recordLockPath(LockPart::Import, 3), lock + "~Global~Import~3.lck");
    EXPECT_EQ(exclusiveLockPath(), lock + "~program.lck");
    // The firm is read at the moment of the call, so a path kept from before the switch still
    // names the lock of the former firm.
    app().currentFirm = QStringLiteral("FIRMA2");
    EXPECT_EQ(recordLockPath(LockPart::Adresar, 5), lock + "~FIRMA2~Adresar~5.lck");
    EXPECT_EQ(recordLockPath(LockPart::Import, 3), lock + "~Global~Import~3.lck");
}

TEST_F(LockFolder, RecordHeldByAnotherProcessIsReadOnlyUntilItsHolderDies)
{
    const QString path = recordLockPath(LockPart::Adresar, 5);
    // 'T' needs both steps: creating the file and then holding it.
    ChildProcess holder([&] { return CreateLockFile(path) && HoldLock(path) ? 'T' : 'F'; });
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.result(), 'T');

    EXPECT_TRUE(TestLock(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(canDeleteRecord(LockPart::Adresar, 5));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Záznam není možné smazat - je právě používán jiným uživatelem."});
    {
        RecordLock card;
        // Held still lets the card open for reading, but it owns nothing, so leaving the scope
        // must not remove the file.
        EXPECT_EQ(card.open(LockPart::Adresar, 5), RecordLock::Result::Held);
        EXPECT_FALSE(card.isTaken());
        EXPECT_EQ(ui.texts(Ui::MessageKind::Information),
                  QStringList{"Záznam je právě používán jiným uživatelem. Případné změny nebude "
                              "možné uložit!"});
    }
    EXPECT_TRUE(QFile::exists(path)); // the read-only card left the other's lock alone
    // Another record of the same table, and the same record of another firm, are free.
    EXPECT_FALSE(TestLock(recordLockPath(LockPart::Adresar, 6)));
    app().currentFirm = QStringLiteral("FIRMA2");
    EXPECT_FALSE(TestLock(recordLockPath(LockPart::Adresar, 5)));
    // Switched back because the checks below ask about the record of FIRMA1 again.
    app().currentFirm = QStringLiteral("FIRMA1");

    holder.kill(); // a crashed workstation leaves its file behind
    ASSERT_TRUE(QFile::exists(path));
    // Drops the warnings collected so far, so that the empty list at the end speaks only for the
    // calls after the holder died.
    ui.clear();
    // Testing has a side effect: a file that nobody holds is deleted, and the record is reported
    // free.
    EXPECT_FALSE(TestLock(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(canDeleteRecord(LockPart::Adresar, 5));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(LockFolder, CardLockIsHeldAgainstOtherProcessesAndReleasedOnLeavingScope)
{
    const QString path = recordLockPath(LockPart::Nabidky, 7);
    QFile stale(path); // left by a crashed workstation: taken over
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    {
        RecordLock card;
        ASSERT_EQ(card.open(LockPart::Nabidky, 7), RecordLock::Result::Taken);
        EXPECT_TRUE(isLockHeldHere(path));
        ChildProcess other([&] {
            const bool held = TestLock(path);
            const bool created = CreateLockFile(path);
            // The child must fail both ways: the test sees the lock, and the attempt to create the
            // file is refused.
            return held && !created ? 'H' : 'x';
        });
        EXPECT_EQ(other.result(), 'H');
        // A second card in this process is another user too.
        RecordLock secondCard;
        // Held must also come back within one process, and the refused card must leave the first
        // card's file in place.
        EXPECT_EQ(secondCard.open(LockPart::Nabidky, 7), RecordLock::Result::Held);
        EXPECT_TRUE(QFile::exists(path));
    }
    // The end of the scope released the lock and removed its file, so the next process can take
    // the record.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(isLockHeldHere(path));
    ChildProcess later([&] { return CreateLockFile(path) && HoldLock(path) ? 'T' : 'F'; });
    EXPECT_EQ(later.result(), 'T');
}

TEST_F(LockFolder, OfTwoProcessesReachingAFreeRecordExactlyOneHoldsIt)
{
    const QString path = recordLockPath(LockPart::Zasoby, 42);
    // Both contenders either call CreateLockFile + HoldLock directly or go the way
    // of a card (test, then create); half of the rounds start from a stale file
    // left by the previous round's winner.
    auto direct = [&] {
        if (CreateLockFile(path) && HoldLock(path))
            return 'T';
        // 'L' is a loss the user was told about; 'x' is a silent one and fails the round.
        return ui.saw(cannotCreate(path)) ? 'L' : 'x';
    };
    auto card = [&] {
        // The loser may see the lock when testing (Held) or be overtaken between testing and
        // creating (Failed). Both are proper losses, each with its own message.
        switch ((new RecordLock)->open(LockPart::Zasoby, 42)) { // kept until the child dies
        case RecordLock::Result::Taken:
            return 'T';
        case RecordLock::Result::Held:
            return ui.saw(QString::fromUtf8(kRecordInUse)) ? 'L' : 'x';
        case RecordLock::Result::Failed:
            return ui.saw(cannotCreate(path)) ? 'L' : 'x';
        }
        return 'x';
    };
    for (int round = 0; round < 1000; ++round) {
        // Rounds repeat in fours: 0 is direct without a file, 1 direct with a stale file, 2 a card
        // without a file, 3 a card with a stale one.
        if (round % 2 == 0)
            QFile::remove(path);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        const std::function<char()> contender =
            round % 4 < 2 ? std::function<char()>(direct) : std::function<char()>(card);
        // Both children are killed when the round ends, which leaves the winner's file behind for
        // the next odd round.
        ChildProcess first(contender, gate);
        ChildProcess second(contender, gate);
        ::close(gate[0]);
        ::close(gate[1]); // both go
        const char a = first.result();
        const char b = second.result();
        ASSERT_TRUE((a == 'T' && b == 'L') || (a == 'L' && b == 'T'))
            << "round " << round << ": " << a << b;
    }
}

TEST_F(LockFolder, LockThatCannotBeCreatedReportsAndOpensNoCard)
{
    // Must come before the path is built, since the path takes the folder from here. The folder
    // does not exist, so creating the lock fails.
    app().lockFolder = tmp.path() + "missing/";
    const QString path = recordLockPath(LockPart::Skupiny, 1);
    RecordLock card;
    EXPECT_EQ(card.open(LockPart::Skupiny, 1), RecordLock::Result::Failed);
    EXPECT_FALSE(card.isTaken());
    EXPECT_EQ(ui.texts(Ui::MessageKind::Error), QStringList{cannotCreate(path)});
}

TEST_F(LockFolder, DatabaseOpenInAnotherProcessIsInUse)
{
    const QString mdb = app().dataFolder + "Global.MDB";
    const QString ldb = Connection::engineLockPath(mdb);
    {
        // The block closes the creating connection, so the checks below start without a lock file.
        Connection create;
        create.open(mdb, Connection::OpenMode::Create);
        create.execute("CREATE TABLE Verze (VerID INTEGER)");
    }
    ASSERT_FALSE(QFile::exists(ldb));

    Connection mine;
    mine.open(mdb);
    // The check closes the connection it is given, as its own hold would otherwise count as use.
    // That is why mine is opened again before the later calls.
    EXPECT_FALSE(IsDatabaseInUse(mine, ldb));
    EXPECT_FALSE(mine.isOpen());
    EXPECT_FALSE(QFile::exists(ldb));

    ChildProcess other([&] {
        static Connection theirs; // stays open while the child waits
        theirs.open(mdb);
        return 'O';
    });
    ASSERT_EQ(other.result(), 'O');
    mine.open(mdb);
    EXPECT_TRUE(IsDatabaseInUse(mine, ldb));
    EXPECT_FALSE(mine.isOpen());
    // The lock file now belongs to the child's connection, so closing mine must leave it there.
    EXPECT_TRUE(QFile::exists(ldb));

    other.kill();
    mine.open(mdb);
    // The killed child no longer counts as a user, and no lock file remains once mine is closed.
    EXPECT_FALSE(IsDatabaseInUse(mine, ldb));
    EXPECT_FALSE(QFile::exists(ldb));
}

} // namespace
