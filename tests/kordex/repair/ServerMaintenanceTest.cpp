/*
 * Runs the maintenance window over two server databases read from a Run.ini, one present on the
 * tests' PostgreSQL cluster and one missing. The ini text passes through readServerDatabases into
 * the window, which lists the entries as rows and works through them in RepairAll. The outcome is
 * read back from three places: the row states, the texts given to the notifier and PostgreSQL's
 * own table statistics. The notifier must be set before RepairAll, or its messages would not be
 * collected.
 */
#include "kordex/ServerMaintenance.h"
#include "kordex/TfrmKordex.h"

#include "store/Connection.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Run.ini with a firm on the tests' server (a database whose name has a quote
// and Czech letters) and a global database that the server does not have.
QString writeRunIni(const TempFolder& folder, PgTestCluster& cluster, const QString& database)
{
    const QString path = folder.file(QStringLiteral("Run.ini"));
    QFile ini(path);
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    // The arg() overload with several strings fills all placeholders in one pass, so a percent
    // sign inside a value is not taken for another placeholder, and %2 and %3 can serve both
    // server sections.
    ini.write(
        QStringLiteral("[PATH]\r\nDataPath=%1\r\n"
                       "[SERVER:Firma Nová]\r\nHost=%2\r\nPort=%3\r\nDatabase=%4\r\n"
                       "User=tarvel\r\n"
                       "[CONFIG]\r\nLastDBName=DEMO\r\n"
                       "[GLOBALSERVER]\r\nHost=%2\r\nPort=%3\r\nDatabase=neni_zde\r\n"
                       "User=tarvel\r\n")
            .arg(folder.path(), cluster.socketFolder(), QString::number(cluster.port()), database)
            .toUtf8());
    return path;
}

TEST(KordexServer, AServerFirmOfRunIniIsVacuumedAndAnUnreachableOneReported)
{
    PgTestCluster& cluster = PgTestCluster::shared();
    ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
    const QString database = QStringLiteral("kordex 'ú'");
    {
        Connection admin;
        admin.openServer(cluster.connectionString());
        admin.execute(QStringLiteral("CREATE DATABASE \"kordex 'ú'\""));
        Connection firm;
        firm.openServer(cluster.connectionString(database));
        firm.execute(QStringLiteral("CREATE TABLE Zasoby (ID INTEGER, Popis TEXT(20))"));
        firm.execute(QStringLiteral("INSERT INTO Zasoby SELECT g, 'x' FROM generate_series(1, "
                                    "1000) g"));
        // Removes the 500 even IDs, which leaves dead rows in the table for the vacuum to work on.
        firm.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID % 2 = 0"));
    }
    TempFolder folder;
    const QList<kordex::ServerDatabase> servers =
        kordex::readServerDatabases(writeRunIni(folder, cluster, database));
    ASSERT_EQ(servers.size(), 2);
    // The firm takes its name from the section title after the colon, while the global section
    // comes last under a fixed name.
    EXPECT_EQ(servers[0].name, QStringLiteral("Firma Nová"));
    EXPECT_EQ(servers[1].name, QStringLiteral("GLOBAL"));

    // The window lists them after the files and maintains each in a row.
    TfrmKordex window(folder.path(), folder.path());
    QStringList messages;
    window.setNotifier([&](bool error, const QString& text) {
        messages << (error ? QStringLiteral("E:") : QStringLiteral("I:")) + text;
    });
    window.setServerDatabases(servers);
    window.ListDatabases();
    ASSERT_EQ(window.rowCount(), 2);
    window.RepairAll();
    EXPECT_EQ(window.state(0), QStringLiteral("+"));
    EXPECT_EQ(window.state(1), QStringLiteral("!"));
    // The first message is already the error of the second row, so the firm that succeeded raised
    // nothing before it.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("E:Chyba: databázi GLOBAL")) &&
                messages[0].contains(QStringLiteral("neni_zde")))
        << messages[0].toStdString();

    Connection firm;
    firm.openServer(cluster.connectionString(database));
    // last_vacuum counts manual vacuums only, so the autovacuum daemon cannot make this pass. The
    // table name is in lower case because PostgreSQL folds the unquoted Zasoby.
    EXPECT_TRUE(firm.scalar(QStringLiteral("SELECT last_vacuum IS NOT NULL AND last_analyze IS "
                                           "NOT NULL FROM pg_stat_user_tables WHERE relname = "
                                           "'zasoby'"))
                    .toBool());
}

} // namespace
