/*
 * Tests moving a firm between its database file and a PostgreSQL server, in both directions,
 * through the command line. Results are compared by checksums of the tables, so a copy counts as
 * equal by its content and not by its file. Two tests start the program as a process of its own,
 * since one migration has to wait while another runs, and one has to be killed midway. The server
 * is shared by the tests, so they use different database names, while the data folders are
 * separate.
 */
#include "store/Connection.h"
#include "store/DatabaseCopy.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "tests/support/CliRun.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A postgresql:// address of a database on the tests' server, over its socket.
QString serverUrl(PgTestCluster& cluster, const QString& database)
{
    // Encoding lets a name with spaces or accents and a folder with slashes pass through the
    // address; a space becomes %20 and a slash %2F. All three values are filled in one call,
    // because a second pass would take the %20 or %2F just inserted for markers of its own.
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=tarvel")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(database)),
             QString::fromLatin1(QUrl::toPercentEncoding(cluster.socketFolder())),
             QString::number(cluster.port()));
}

// Opens a connection of its own and gives it up on return, so the file is free again for the next
// command.
QList<TableChecksum> fileChecksums(const QString& path)
{
    Connection c;
    c.open(path);
    return databaseChecksums(c, DatabaseKind::Firm);
}

class MigrateCli : public ::testing::Test {
protected:
    // Creates the demonstration firm that the tests migrate. A server that is not running fails
    // the test here with its own error text.
    void SetUp() override
    {
        ASSERT_TRUE(cluster().isRunning()) << cluster().error().toStdString();
        ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    }
    static PgTestCluster& cluster() { return PgTestCluster::shared(); }

    // Must stay above data, whose initializer uses it: members are initialized in the order of
    // declaration.
    TempFolder tmp;
    const QString data = tmp.file(QStringLiteral("data"));
};

TEST_F(MigrateCli, AFirmGoesToANewServerDatabaseAndBackToAFile)
{
    const QString url = serverUrl(cluster(), QStringLiteral("Firma Nováková"));
    const CliResult there = runCli({"--data", data, "--firm", "DEMO", "migrate", "--to", url});
    ASSERT_EQ(there.code, 0) << there.err.toStdString();
    EXPECT_TRUE(there.out.contains(QStringLiteral("Databáze na serveru byla založena.")));
    // A table line is the name, a row count that is not zero and a sum of 16 hexadecimal digits,
    // separated by tabs. The multiline option lets ^ and $ match at every line of the output.
    const QRegularExpression item(QStringLiteral("^Zasoby\\t[1-9][0-9]*\\t[0-9a-f]{16}$"),
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(item.match(there.out).hasMatch()) << there.out.toStdString();
    EXPECT_TRUE(there.out.contains(QStringLiteral("převedeno: ")));
    EXPECT_FALSE(there.out.contains(QStringLiteral("LIŠÍ SE")));
    // The demonstration firm has an offer whose description is longer than its column.
    EXPECT_TRUE(there.out.contains(QStringLiteral("Nabidky.Popis")));

    // A target with data stays as it is unless it is to be replaced.
    const CliResult again = runCli({"--data", data, "--firm", "DEMO", "migrate", "--to", url});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("už obsahuje data"))) << again.err.toStdString();
    EXPECT_EQ(runCli({"--data", data, "--firm", "DEMO", "migrate", "--to", url, "--replace"}).code,
              0);

    // Takes the server database as the source and a bare file name as the target, which lands in
    // the data folder.
    const CliResult back = runCli(
        {"--data", data, "--firm", "DEMO", "migrate", "--to-file", "ZPET.MDB", "--from", url});
    ASSERT_EQ(back.code, 0) << back.err.toStdString();
    // The round trip through the server must not change any table's checksum.
    EXPECT_EQ(fileChecksums(data + "/ZPET.MDB"), fileChecksums(data + "/DEMO.MDB"));
    // The lines of both runs are the same tables with the same counts and sums.
    const auto tableLines = [](const QString& out) {
        // Keeps only lines that start with a plain word and a tab. The "převedeno: " summary and
        // texts such as "Nabidky.Popis" have another character after the first word and drop out.
        return out.split('\n').filter(QRegularExpression(QStringLiteral("^\\w+\\t")));
    };
    EXPECT_EQ(tableLines(back.out), tableLines(there.out));
    EXPECT_EQ(tableLines(back.out).size(), firmTables().size());
    EXPECT_TRUE(QFileInfo(data + "/ZPET.MDB").isFile());
    // No lock file may stay behind next to the new database.
    EXPECT_FALSE(QFileInfo::exists(data + "/ZPET.ldb"));

    const CliResult exists = runCli(
        {"--data", data, "--firm", "DEMO", "migrate", "--to-file", "ZPET.MDB", "--from", url});
    EXPECT_EQ(exists.code, 1);
    EXPECT_TRUE(exists.err.contains(QStringLiteral("už existuje"))) << exists.err.toStdString();
    // No target, two targets, a server on both sides, and an option without its value: all are
    // refused as usage errors with 2.
    for (const QStringList& wrong :
         {QStringList{"migrate"}, QStringList{"migrate", "--to", url, "--to-file", "A.MDB"},
          QStringList{"migrate", "--to", url, "--from", url}, QStringList{"migrate", "--to"}}) {
        EXPECT_EQ(runCli(QStringList{"--data", data} + wrong).code, 2)
            << wrong.join(' ').toStdString();
    }
    // The arguments are well formed here, so the refusal is 1 and not 2. The name would lead out
    // of the data folder, to the place checked below.
    const CliResult path =
        runCli({"--data", data, "migrate", "--to-file", "../venku.MDB", "--from", url});
    EXPECT_EQ(path.code, 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("venku.MDB")));
}

// The first migration waits on a table of its target that this test holds
// locked; meanwhile a second one of the same firm starts and is refused.
TEST_F(MigrateCli, ASecondMigrationOfTheFirmAtOnceIsRefused)
{
    const QString database = QStringLiteral("soubezna");
    // The target is prepared in advance with its tables, because the test needs one of them to
    // lock.
    ASSERT_TRUE(EnsureServerDatabase(cluster().connectionString(database)));
    Connection holder;
    holder.openServer(cluster().connectionString(database));
    for (const QString& statement : pgDatabaseSetup())
        holder.execute(statement);
    createFirmSchema(holder);
    Transaction hold(holder);
    // This mode conflicts with every other lock on the table, even that of a plain SELECT, and
    // lasts until the transaction ends.
    holder.execute(QStringLiteral("LOCK TABLE Verze IN ACCESS EXCLUSIVE MODE"));

    // Has to run beside the test, which goes on while this process is stuck.
    QProcess first;
    first.start(
        builtProgramFolder() + QStringLiteral("tarvel-cli"),
        {"--data", data, "--firm", "DEMO", "migrate", "--to", serverUrl(cluster(), database)});
    ASSERT_TRUE(first.waitForStarted());
    // Until the first one waits for the locked table.
    QDeadlineTimer deadline(8000);
    // A lock that is requested but not granted appears in pg_locks as soon as the first migration
    // is waiting. Polling for it every 50 ms replaces a fixed delay, and the deadline stops a run
    // that never gets there.
    while (
        holder.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")).toInt() ==
            0 &&
        !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_FALSE(deadline.hasExpired()) << first.readAllStandardError().toStdString();

    // Goes to a different database on purpose, so the refusal can only come from the firm being in
    // use and not from the locked target.
    const CliResult second = runCli({"--data", data, "--firm", "DEMO", "migrate", "--to",
                                     serverUrl(cluster(), QStringLiteral("jina"))});
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("vyžaduje jedinečný přístup")))
        << second.err.toStdString();

    // Releases the table, and the first migration has to finish as if nothing had happened.
    hold.rollback();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(first.readAllStandardOutput().contains("převedeno"));
}

// A migration into a file killed just before its copy goes in place keeps the
// old target whole (the copy replaces it by one rename, nothing is deleted
// first); the killed run's copy is no firm and goes with the next run.
TEST(MigrateToFile, AKilledReplaceKeepsTheTargetAndItsLeftoverGoesAtTheNextRun)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    // Has no --from, so the firm's own file is copied into another file of the same folder.
    const QStringList migrate = {"--data",  data,        "--firm",   "DEMO",
                                 "migrate", "--to-file", "KOPIE.MDB"};
    ASSERT_EQ(runCli(migrate).code, 0);
    const QList<TableChecksum> old = fileChecksums(data + "/KOPIE.MDB");
    {
        // Changes the source after the first copy. Without this the old and the new target would
        // have equal checksums and the test could not tell them apart.
        Connection c;
        c.open(data + "/DEMO.MDB");
        c.execute("UPDATE Zasoby SET Popis = 'změněno' WHERE ID = (SELECT min(ID) FROM Zasoby)");
    }

    QProcess killed;
    // Starts from the full environment and adds one variable, so the child otherwise runs under
    // the same conditions as the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVEL_KILL_AT", "migrate-before-rename");
    killed.setProcessEnvironment(env);
    killed.start(builtProgramFolder() + "tarvel-cli", migrate + QStringList{"--replace"});
    ASSERT_TRUE(killed.waitForFinished(120000));
    // Confirms that the process was really cut off; an ordinary exit would mean the kill point was
    // never reached.
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo(data + "/KOPIE.MDB").isFile());
    EXPECT_EQ(fileChecksums(data + "/KOPIE.MDB"), old);
    // The unfinished copy is still there under its temporary name, which the following steps rely
    // on.
    EXPECT_FALSE(QDir(data).entryList({"~migrace-*.MDB"}, QDir::Files).isEmpty());

    const CliResult firms = runCli({"--data", data, "firms"});
    ASSERT_EQ(firms.code, 0) << firms.err.toStdString();
    EXPECT_FALSE(firms.out.contains("~", Qt::CaseInsensitive)) << firms.out.toStdString();

    // An undisturbed run replaces the target with the changed content and also clears what the
    // killed one left.
    ASSERT_EQ(runCli(migrate + QStringList{"--replace"}).code, 0);
    EXPECT_EQ(fileChecksums(data + "/KOPIE.MDB"), fileChecksums(data + "/DEMO.MDB"));
    EXPECT_TRUE(QDir(data).entryList({"~migrace-*"}, QDir::Files).isEmpty())
        << QDir(data).entryList({"~migrace-*"}, QDir::Files).join(' ').toStdString();
}

} // namespace
