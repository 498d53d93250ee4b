// A firm whose Run.ini names a primary and its streaming standby (Host=db1,db2):
// when the primary stops and the standby is promoted, the next command works on
// the new primary; a save caught by the switch fails with the engine's message,
// leaves nothing half stored and can be saved again; nothing saved is lost.
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/ServerLocation.h"
#include "store/Transaction.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Failover : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(primary.isRunning()) << primary.error().toStdString();
        const QString location = newServerDatabase(primary);
        database = location.section(QStringLiteral("dbname='"), 1).section(QLatin1Char('\''), 0, 0);
        Connection setup;
        setup.openServer(primary.connectionString(database));
        setup.execute(QStringLiteral("CREATE TABLE Polozky (ID INTEGER PRIMARY KEY "
                                     "AUTOINCREMENT, CisloNab INTEGER, Popis TEXT(50))"));
        QString error;
        standby = PgTestCluster::standbyOf(primary, error);
        ASSERT_TRUE(standby) << error.toStdString();
        // A commit is confirmed once the standby has it, as a firm that keeps a
        // standby for its data sets its primary.
        setup.execute(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '*'"));
        setup.execute(QStringLiteral("ALTER SYSTEM SET synchronous_commit = on"));
        setup.scalar(QStringLiteral("SELECT pg_reload_conf()"));
        // Run.ini's two servers; one port, each server's socket in its own folder.
        ServerLocation both;
        both.host = primary.socketFolder() + QLatin1Char(',') + standby->socketFolder();
        both.port = primary.port();
        both.database = database;
        both.user = QStringLiteral("tarvel");
        conn.openServer(both.connectionString());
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
    // The standby becomes the primary once the old one is gone.
    void failOver()
    {
        primary.stop();
        ASSERT_TRUE(standby->promote()) << standby->error().toStdString();
        QElapsedTimer waited;
        waited.start();
        while (standby->inRecovery() && waited.elapsed() < 30000)
            QThread::msleep(100);
        ASSERT_FALSE(standby->inRecovery());
    }

    PgTestCluster primary; // this test's own: it stops
    std::unique_ptr<PgTestCluster> standby;
    QString database;
    Connection conn;
};

TEST_F(Failover, TheNextCommandWorksOnThePromotedStandbyAndNothingSavedIsLost)
{
    insert(1, QStringLiteral("před přepnutím"));
    {
        Transaction save(conn);
        insert(2, QStringLiteral("položka 1"));
        insert(2, QStringLiteral("položka 2"));
        save.commit();
    }
    ASSERT_NO_FATAL_FAILURE(failOver());
    // The command that meets the lost link fails with the engine's message; the
    // next one reaches the new primary.
    EXPECT_THROW(rows(1), DbError);
    EXPECT_EQ(rows(1), 1);
    EXPECT_EQ(rows(2), 2);
    insert(3, QStringLiteral("po přepnutí"));
    EXPECT_EQ(rows(3), 1);
    EXPECT_FALSE(conn.scalar(QStringLiteral("SELECT pg_is_in_recovery()")).toBool());
}

TEST_F(Failover, AnOfferCaughtByTheSwitchFailsWholeAndIsSavedAgain)
{
    const auto saveOffer = [&](int offer, bool switchMidway) {
        Transaction save(conn);
        insert(offer, QStringLiteral("položka 1"));
        if (switchMidway)
            failOver();
        insert(offer, QStringLiteral("položka 2"));
        save.commit();
    };
    EXPECT_THROW(saveOffer(7, true), DbError);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(rows(7), 0); // never half
    ASSERT_NO_THROW(saveOffer(7, false));
    EXPECT_EQ(rows(7), 2);
}

} // namespace
