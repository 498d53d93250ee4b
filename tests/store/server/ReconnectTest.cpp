#include "store/Connection.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "store/Transaction.h"
#include "tests/support/PgTestCluster.h"

#include <gtest/gtest.h>

namespace {

// A server of this test's own, which it stops (as in a crash) and starts again.
class ServerGone : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
        conn.openServer(cluster.connectionString());
        // The tests' server commits without waiting for the disk; what these
        // tests count on must be on it before the crash.
        conn.execute(QStringLiteral("SET synchronous_commit = on"));
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS Polozky"));
        conn.execute(QStringLiteral("CREATE TABLE Polozky (ID INTEGER PRIMARY KEY "
                                    "AUTOINCREMENT, CisloNab INTEGER, Popis TEXT(50))"));
    }
    void insert(int offer, const QString& text)
    {
        conn.execute(QStringLiteral("INSERT INTO Polozky (CisloNab, Popis) VALUES (:N, :P)"),
                     {{"N", offer}, {"P", text}});
    }
    int rows(int offer)
    {
        return conn
            .scalar(QStringLiteral("SELECT count(*) FROM Polozky WHERE CisloNab = :N"),
                    {{"N", offer}})
            .toInt();
    }
    PgTestCluster cluster;
    Connection conn;
};

TEST_F(ServerGone, TheStatementFailsAndALaterCommandReconnects)
{
    insert(1, QStringLiteral("před výpadkem"));
    cluster.stop();
    EXPECT_THROW(rows(1), DbError);
    EXPECT_THROW(rows(1), DbError); // still down: the reopening fails as an engine error
    ASSERT_TRUE(cluster.restart()) << cluster.error().toStdString();
    EXPECT_EQ(rows(1), 1);
    insert(1, QStringLiteral("po výpadku"));
    // The new session knows its own key (a sequence goes on past a gap after a crash).
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Popis FROM Polozky WHERE ID = :I"),
                          {{"I", conn.lastInsertId()}})
                  .toString(),
              QStringLiteral("po výpadku"));
    EXPECT_TRUE(conn.isServer());
}

// An offer saved in one transaction while the server goes and comes back: the
// items after the break never go to the new session on their own, the commit
// fails, and the offer is absent, never half.
TEST_F(ServerGone, AnOfferSavedAcrossTheBreakIsAbsentNeverHalf)
{
    {
        Transaction save(conn);
        insert(7, QStringLiteral("položka 1"));
        cluster.stop();
        EXPECT_THROW(insert(7, QStringLiteral("položka 2")), DbError);
        ASSERT_TRUE(cluster.restart()) << cluster.error().toStdString();
        EXPECT_THROW(insert(7, QStringLiteral("položka 3")), DbError);
        EXPECT_TRUE(conn.inTransaction());
        EXPECT_THROW(save.commit(), DbError);
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(rows(7), 0);
    // The next save on the reopened connection is whole.
    Transaction again(conn);
    insert(8, QStringLiteral("položka 1"));
    insert(8, QStringLiteral("položka 2"));
    again.commit();
    EXPECT_EQ(rows(8), 2);
}

} // namespace
