/*
 * Checks the server helper of the tests with plain libpq calls, so what passes or fails here does
 * not depend on Connection. One test works on the shared cluster, which it must leave running; the
 * other stops its server and therefore owns its cluster. Both take the connection string from the
 * cluster, connect, and read the status afterwards, because libpq reports a failure in the
 * returned object and does not throw.
 */
#include "tests/support/PgTestCluster.h"

#include <QDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace {

// PQfinish is due for a failed connection too: PQconnectdb still returns an object, which holds
// the error message.
struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// The result may be a connection that failed, so callers check PQstatus first.
PgConn connect(const QString& conninfo)
{
    return PgConn(PQconnectdb(conninfo.toUtf8().constData()));
}

} // namespace

TEST(ServerCluster, StartsAndRunsStatementsOverSocketAndPort)
{
    PgTestCluster& cluster = PgTestCluster::shared();
    ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
    EXPECT_TRUE(cluster.error().isEmpty());

    const PgConn conn = connect(cluster.connectionString());
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    // The number is major * 10000 + minor: 150004 / 10000 gives 15.
    EXPECT_EQ(PQserverVersion(conn.get()) / 10000, 15);

    // This works once per cluster: a second run on the same database would find the table there,
    // and the ID of 1 expected below needs a new sequence.
    PgResult made(PQexec(conn.get(), "CREATE TABLE Adresar (ID serial PRIMARY KEY, Nazev text)"));
    ASSERT_EQ(PQresultStatus(made.get()), PGRES_COMMAND_OK) << PQerrorMessage(conn.get());
    // A Czech text with a quote goes in as a parameter and comes back whole.
    const QByteArray name = QStringLiteral("Žluťoučký kůň's.r.o.").toUtf8();
    // The array holds only a pointer, so name has to outlive the call.
    const char* values[] = {name.constData()};
    PgResult inserted(PQexecParams(conn.get(),
                                   "INSERT INTO Adresar (Nazev) VALUES ($1) RETURNING ID", 1,
                                   nullptr, values, nullptr, nullptr, 0));
    // RETURNING makes the insert answer with a row, hence TUPLES_OK and not COMMAND_OK.
    ASSERT_EQ(PQresultStatus(inserted.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn.get());
    EXPECT_STREQ(PQgetvalue(inserted.get(), 0, 0), "1");
    PgResult read(PQexec(conn.get(), "SELECT Nazev FROM Adresar WHERE ID = 1"));
    ASSERT_EQ(PQntuples(read.get()), 1);
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(read.get(), 0, 0)),
              QStringLiteral("Žluťoučký kůň's.r.o."));

    // The same server answers on its TCP port of 127.0.0.1.
    const PgConn tcp = connect(
        QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=tarvel").arg(cluster.port()));
    EXPECT_EQ(PQstatus(tcp.get()), CONNECTION_OK) << PQerrorMessage(tcp.get());
}

TEST(ServerCluster, StopEndsTheServerAndTheFolderGoesWithTheCluster)
{
    // Kept outside the block, since the folder is checked after the cluster is destroyed.
    QString folder;
    {
        PgTestCluster cluster;
        ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
        folder = cluster.socketFolder();
        const PgConn before = connect(cluster.connectionString());
        ASSERT_EQ(PQstatus(before.get()), CONNECTION_OK) << PQerrorMessage(before.get());

        cluster.stop();
        EXPECT_FALSE(cluster.isRunning());
        // A session open while the server went gets an error, not an answer.
        PgResult lost(PQexec(before.get(), "SELECT 1"));
        // PQexec may give null on a lost link; PQresultStatus reads null as a fatal error.
        EXPECT_NE(PQresultStatus(lost.get()), PGRES_TUPLES_OK);
        const PgConn after = connect(cluster.connectionString());
        EXPECT_NE(PQstatus(after.get()), CONNECTION_OK);
        cluster.stop(); // a second stop does nothing
    }
    EXPECT_FALSE(QDir(folder).exists());
}
