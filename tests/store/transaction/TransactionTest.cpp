// Transaction: what reaches the file however the scope is left, a commit the
// engine refuses, a transaction the engine ended itself, one transaction per
// connection, joining an open one, and batches.
#include "store/Transaction.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

// conn makes the writes under test and other reads the same database, so other sees only what was
// committed. tmp is declared first and so destroyed last, after both connections.
struct TransactionTest : ::testing::Test {
    TempFolder tmp;
    Connection conn{QStringLiteral("firm")};
    Connection other{QStringLiteral("other")}; // another workstation on the same file

    void SetUp() override
    {
        const QString path = tmp.file(QStringLiteral("Firma1.MDB"));
        const QString location = openNewTestDatabase(conn, path);
        conn.execute(QStringLiteral("CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Popis TEXT(50))"));
        openTestDatabase(other, location);
        // Short timeouts, because some tests run into a lock on purpose and wait for it to expire.
        conn.setBusyTimeout(50);
        other.setBusyTimeout(50);
    }

    void insert(const QString& popis)
    {
        conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:Popis)"),
                     {{QStringLiteral("Popis"), popis}});
    }
    // What another connection reads from the file.
    QString stored()
    {
        // Ordering by ID gives the order of insertion, as in "A,B". An empty table gives an empty
        // text, which compares equal to QString().
        const Dataset ds = other.query(QStringLiteral("SELECT Popis FROM Zasoby ORDER BY ID"));
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, 0);
        return out.join(u',');
    }
    // A write outside any transaction reaches the file at once.
    bool outsideTransaction()
    {
        // Shows that no transaction was left open on conn: inside one, other would not see the
        // probe. The probe has the highest ID and so comes last, "A,B,probe". It is deleted again
        // so that later checks of stored() do not meet it.
        conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('probe')"));
        const bool seen = stored().endsWith(QStringLiteral("probe"));
        conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE Popis = 'probe'"));
        return seen;
    }
};

TEST_F(TransactionTest, OnlyACommitKeepsTheWritesHoweverTheScopeIsLeft)
{
    // leave ends the scope in its own way while "A" is written but not committed; stored is what
    // other must read afterwards.
    struct Case {
        const char* name;
        std::function<void(Transaction&)> leave;
        QString stored;
    };
    const std::vector<Case> cases = {
        {"commit", [](Transaction& t) { t.commit(); }, QStringLiteral("A")},
        {"early return", [](Transaction&) {}, QString()},
        {"rollback", [](Transaction& t) { t.rollback(); }, QString()},
        {"any exception", [](Transaction&) { throw std::runtime_error("bad_alloc"); }, QString()},
        {"engine error",
         [this](Transaction&) { conn.execute(QStringLiteral("INSERT INTO Nic VALUES (1)")); },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The commit case leaves its "A" in the table, which would spoil the next round.
        conn.execute(QStringLiteral("DELETE FROM Zasoby"));
        try {
            // t lives inside the try, so its destructor has run on each path, exceptions included,
            // before the checks after the catch.
            Transaction t(conn);
            insert(QStringLiteral("A"));
            EXPECT_EQ(stored(), QString()); // not in the file before the commit
            c.leave(t);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(stored(), c.stored);
        EXPECT_TRUE(outsideTransaction());
    }
}

TEST_F(TransactionTest, ACommitTheEngineRefusesIsRolledBackAndReported)
{
    // On a file another workstation reads for the whole commit: it waits out the
    // busy timeout. The server refuses a commit that breaks a deferred constraint.
    std::optional<Transaction> reading;
    if (conn.isServer()) {
        // Deferred, the constraint lets both inserts of "A" pass and is checked only at the
        // commit, which is the call that has to fail.
        conn.execute(QStringLiteral("ALTER TABLE Zasoby ADD CONSTRAINT JedenPopis UNIQUE (Popis) "
                                    "DEFERRABLE INITIALLY DEFERRED"));
    } else {
        // reading is filled on a file only; on the server it stays empty and the commit below is
        // skipped.
        reading.emplace(other);
        other.query(QStringLiteral("SELECT COUNT(*) FROM Zasoby"));
    }
    Transaction t(conn);
    insert(QStringLiteral("A"));
    if (conn.isServer())
        insert(QStringLiteral("A"));
    EXPECT_THROW(t.commit(), DbError);
    // The failed commit has already rolled back. That is why another transaction can begin further
    // down while t is still in scope.
    EXPECT_FALSE(t.isActive());
    // The reader has to end first: stored() reads through the same connection, and the later
    // writes of conn would meet its lock again.
    if (reading)
        reading->commit();

    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(outsideTransaction());
    Transaction again(conn); // a new one begins
    insert(QStringLiteral("B"));
    again.commit();
    EXPECT_EQ(stored(), QStringLiteral("B"));
}

TEST_F(TransactionTest, WhenTheEngineEndedTheTransactionItsErrorIsTheOneReported)
{
    // The trigger refuses "B" and ends the whole transaction in the engine, so "A" goes with it
    // and t unwinds with nothing left to roll back. An error from that cleanup must not replace
    // the trigger's own.
    addRefusingTrigger(conn, "Stop", "Zasoby", "INSERT", "NEW.Popis = 'B'",
                       TriggerAction::RefuseAndEnd, "disk je plný");
    QString error;
    try {
        Transaction t(conn);
        insert(QStringLiteral("A"));
        insert(QStringLiteral("B"));
        t.commit();
    } catch (const DbError& e) {
        error = e.message();
    }
    // Only contained, not equal, since the engine's message carries more than the trigger's text.
    EXPECT_TRUE(error.contains(QStringLiteral("disk je plný"))) << error.toStdString();
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(outsideTransaction());
}

TEST_F(TransactionTest, ASecondTransactionOnTheConnectionIsRefusedAndTheFirstGoesOn)
{
    Transaction t(conn);
    insert(QStringLiteral("A"));
    // The braces matter: Transaction(conn) as a statement would declare a new variable named conn.
    EXPECT_THROW(Transaction{conn}, DbError);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_THROW((Transaction{conn, Transaction::Mode::Immediate}), DbError);
    EXPECT_TRUE(t.isActive());
    insert(QStringLiteral("B"));
    t.commit();
    EXPECT_EQ(stored(), QStringLiteral("A,B"));
}

// Three rounds on one table: a transaction that owns itself, two joined ones whose owner commits,
// and a joined one whose owner does not. The expected texts build on each other, from "A" to
// "A,B,C".
TEST_F(TransactionTest, JoiningLeavesCommitAndRollbackToTheOwner)
{
    {
        // Alone, joinOrBegin begins and commits its own.
        Transaction own = Transaction::joinOrBegin(conn);
        EXPECT_FALSE(own.isJoined());
        insert(QStringLiteral("A"));
        own.commit();
    }
    EXPECT_EQ(stored(), QStringLiteral("A"));

    {
        Transaction outer(conn);
        {
            Transaction joined = Transaction::joinOrBegin(conn);
            EXPECT_TRUE(joined.isJoined());
            insert(QStringLiteral("B"));
            joined.commit(); // the owner commits
        }
        // "B" is still missing for other, so the joined commit wrote nothing through to the
        // database.
        EXPECT_EQ(stored(), QStringLiteral("A"));
        {
            Transaction joined = Transaction::joinOrBegin(conn);
            insert(QStringLiteral("C"));
        } // left without commit: the outer one is still open
        EXPECT_TRUE(outer.isActive());
        outer.commit();
    }
    // "C" is kept although its joined scope never committed: only the owner's outcome counts.
    EXPECT_EQ(stored(), QStringLiteral("A,B,C"));

    {
        Transaction outer(conn);
        // Declared after outer, joined is destroyed before it, so the owner outlives it here too.
        Transaction joined = Transaction::joinOrBegin(conn);
        insert(QStringLiteral("D"));
        joined.commit();
    } // the owner rolls back what the joined one wrote
    EXPECT_EQ(stored(), QStringLiteral("A,B,C"));
    EXPECT_TRUE(outsideTransaction());
}

TEST_F(TransactionTest, CommitAndContinueKeepsEachFinishedBatch)
{
    {
        Transaction t(conn);
        insert(QStringLiteral("A"));
        // One object carries several transactions in turn: the call commits "A" and the next one
        // is open at once, which isActive() confirms. "B" forms the second batch and "C" the
        // third, which no commit reaches.
        t.commitAndContinue();
        EXPECT_TRUE(t.isActive());
        EXPECT_EQ(stored(), QStringLiteral("A"));
        insert(QStringLiteral("B"));
        t.commitAndContinue();
        insert(QStringLiteral("C"));
    } // the unfinished batch goes
    EXPECT_EQ(stored(), QStringLiteral("A,B"));
    EXPECT_TRUE(outsideTransaction());
}

TEST_F(TransactionTest, AnImmediateTransactionHoldsTheWriteLockFromItsBeginning)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the write lock of the whole database is the file engine's; the server "
                        "locks rows as they are written";
    // t writes nothing itself, so the refusal below can come only from the lock taken when it
    // began. The commit then releases it, and the same insert by other goes through.
    Transaction t(conn, Transaction::Mode::Immediate);
    EXPECT_THROW(other.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('X')")), DbError);
    t.commit();
    other.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('X')"));
    EXPECT_EQ(stored(), QStringLiteral("X"));
}

} // namespace
