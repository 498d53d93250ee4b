#include "app/IniFile.h"
#include "store/Connection.h"
#include "store/DatabaseCopy.h"
#include "store/PgDialect.h"
#include "store/ServerDatabase.h"
#include "store/ServerLocation.h"
#include "tests/support/CliRun.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestDatabase.h"
#include "tools/MoneySample.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Two workstations' runs over one firm, each a whole tarvel-cli process: the
// first stops at a point of its run (a test hook) while the second runs, then
// goes on. The firm is the demonstration firm in a file, or (server variant) a
// copy of it in a database of the tests' server that Run.ini names.
struct BulkRace : ::testing::Test {
    ProgramFolder prg;
    QString firm = QStringLiteral("DEMO");
    ServerLocation server;

    void SetUp() override
    {
        prg.configure("DEMO", false, false);
        ASSERT_EQ(runCliIn(prg.programFolder(), {"init"}).code, 0);
        if (!testsRunOnServer())
            return;
        PgTestCluster& cluster = PgTestCluster::shared();
        ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
        server.host = cluster.socketFolder();
        server.port = cluster.port();
        server.user = QStringLiteral("tarvel");
        server.database = QStringLiteral("zavod_%1").arg(QRandomGenerator::global()->generate());
        ServerLocation maintenanceAt = server;
        maintenanceAt.database = QStringLiteral("postgres");
        Connection maintenance;
        maintenance.openServer(maintenanceAt.connectionString());
        createServerDatabase(maintenance, server.database);
        Connection from, to;
        from.open(prg.dataFolder() + "DEMO.MDB");
        to.openServer(server.connectionString());
        for (const QString& statement : pgDatabaseSetup())
            to.execute(statement);
        ASSERT_TRUE(CopyDatabase(from, to, DatabaseKind::Firm).complete());
        IniFile ini;
        ini.load(prg.runIni());
        ini.setValue("SERVER:SRV", "Host", server.host);
        ini.setValue("SERVER:SRV", "Port", QString::number(server.port));
        ini.setValue("SERVER:SRV", "Database", server.database);
        ini.setValue("SERVER:SRV", "User", server.user);
        ASSERT_TRUE(ini.save(prg.runIni()));
        firm = QStringLiteral("SRV");
    }

    void open(Connection& c)
    {
        if (testsRunOnServer())
            c.openServer(server.connectionString());
        else
            c.open(prg.dataFolder() + "DEMO.MDB");
    }
    qint64 count(const QString& sql)
    {
        Connection c;
        open(c);
        return c.scalar(sql).toLongLong();
    }
    void execute(const QString& sql, const QVariantMap& params = {})
    {
        Connection c;
        open(c);
        c.execute(sql, params);
    }

    CliResult run(const QStringList& args)
    {
        return runCliIn(prg.programFolder(), QStringList{"--firm", firm} + args);
    }
    // Starts a run that stops at the test hook `point` and waits until it is there.
    std::unique_ptr<QProcess> startPaused(const QStringList& args, const char* point)
    {
        runCliIn(prg.programFolder(), {"--version"}); // the program linked into the folder
        release = prg.tmp().path() + "dal-" + QString::fromLatin1(point);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_PAUSE_AT", QString::fromLatin1(point) + ":" + release);
        p->setProcessEnvironment(env);
        p->start(prg.programFolder() + "tarvel-cli", QStringList{"--firm", firm} + args);
        EXPECT_TRUE(p->waitForStarted());
        QDeadlineTimer deadline(60000);
        while (!QFileInfo::exists(release + ".reached") && !deadline.hasExpired() &&
               p->state() == QProcess::Running)
            QThread::msleep(20);
        EXPECT_TRUE(QFileInfo::exists(release + ".reached"))
            << p->readAllStandardError().toStdString();
        return p;
    }
    // Lets the paused run go on and waits for its end: its exit code and stderr.
    std::pair<int, QString> resume(QProcess& p)
    {
        QFile f(release);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_TRUE(p.waitForFinished(120000));
        QFile::remove(release);
        QFile::remove(release + ".reached");
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString definition(const QString& name, const QByteArray& settings, int kind)
    {
        const QString file = prg.tmp().path() + name + ".def";
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(settings);
        f.close();
        const CliResult add = run({"import-def", "add", "--kind", QString::number(kind), "--name",
                                   name, "--settings", file});
        EXPECT_EQ(add.code, 0) << add.err.toStdString();
        return add.out.trimmed();
    }

    QString release;
};

const char* const kElsewhere = "nyní probíhá hromadná operace s daty této firmy";

// A bulk text run while a repricing is between its two phases is refused, so it
// cannot take over the repricing's marks; the repricing recalculates every item
// it set.
TEST_F(BulkRace, ABulkTextRunDuringARepricingIsRefusedAndEveryItemIsRecalculated)
{
    const qint64 items = count("SELECT COUNT(*) FROM Zasoby");
    ASSERT_GT(items, 10);
    auto reprice = startPaused({"reprice", "--set", "NakCena=*2"}, "reprice-after-phase-one");
    const CliResult text = run({"bulk-text", "--set", "Poznamka=x"});
    EXPECT_EQ(text.code, 1) << text.out.toStdString();
    EXPECT_TRUE(text.err.contains(kElsewhere)) << text.err.toStdString();
    const auto [code, err] = resume(*reprice);
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Přecenění položek bylo dokončeno.")) << err.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Poznamka = 'x'"), 0);

    // Once the repricing ended, the bulk text run goes.
    EXPECT_EQ(run({"bulk-text", "--set", "Poznamka=x"}).code, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Poznamka = 'x'"), items);
}

// Items whose mark another writer changed between the phases (a program that
// does not know the run lock) stay not recalculated: the run says so and the
// command exits 1.
TEST_F(BulkRace, ARepricingThatLeavesItemsNotRecalculatedSaysSoAndFails)
{
    auto reprice = startPaused({"reprice", "--set", "NakCena=*2"}, "reprice-after-phase-one");
    execute("UPDATE Zasoby SET Znacka = :Znacka WHERE ID IN (SELECT ID FROM Zasoby ORDER BY ID "
            "LIMIT 3)",
            {{"Znacka", 1.0}});
    const auto [code, err] = resume(*reprice);
    EXPECT_EQ(code, 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Přecenění nebylo dokončeno: 3 položek")) << err.toStdString();
    EXPECT_FALSE(err.contains("Přecenění položek bylo dokončeno.")) << err.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True"), 3);
}

// Two imports of one definition comparing by catalogue number: the second, started
// while the first has read the items it compares with, is refused; no number is
// added twice.
TEST_F(BulkRace, TwoImportsOfOneDefinitionAtOnceAddNoItemTwice)
{
    const QString csv = prg.tmp().path() + "dodavatel.csv";
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray rows = "Kód;Název;Cena\r\n";
        for (int i = 1; i <= 200; ++i)
            rows += "R-" + QByteArray::number(i) + ";Položka " + QByteArray::number(i) + ";" +
                    QByteArray::number(i) + "\r\n";
        f.write(rows);
    }
    const QString id = definition(
        "Dodavatel",
        "DBSource=CSV\r\nDBFileName=" + csv.toUtf8() +
            "\r\nPorovnavat=-1\r\nRefField=KATALOG\r\nRefDBField=Kód\r\nCheckNovaPolozka=-1\r\n"
            "IDListu=1\r\nIDSkup=1\r\nCheckPopis=-1\r\nValuePopis=Název\r\nCheckKatalog=-1\r\n"
            "ValueKatalog=Kód\r\nCheckNakCena=-1\r\nValueNakCena=Cena\r\n",
        0);
    auto first = startPaused({"import", "--definition", id}, "import-compare-read");
    const CliResult second = run({"import", "--definition", id});
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(second.out.contains(kElsewhere)) << second.out.toStdString();
    const auto [code, err] = resume(*first);
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Katalog LIKE 'R-%'"), 200);

    // Run again, it updates the same items.
    EXPECT_EQ(run({"import", "--definition", id}).code, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zasoby WHERE Katalog LIKE 'R-%'"), 200);
}

// The same for two offer imports from the accounting system: no offer twice.
TEST_F(BulkRace, TwoOfferImportsAtOnceImportNoOfferTwice)
{
    const QString agenda = prg.tmp().path() + "money/agenda/";
    const QString year = prg.tmp().path() + "money/2026/";
    QString error;
    ASSERT_TRUE(writeMoneySample(moneyBulkSample(20, 2), agenda, year, {}, &error))
        << error.toStdString();
    const qint64 before = count("SELECT COUNT(*) FROM Nabidky");
    const QString id = definition("Money",
                                  "AgendaPath=" + agenda.toUtf8() +
                                      "\r\nYearPath=" + year.toUtf8() + "\r\nDruhDokl=N\r\n",
                                  10);
    auto first = startPaused({"import", "--definition", id}, "import-compare-read");
    const CliResult second = run({"import", "--definition", id});
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(second.err.contains(kElsewhere)) << second.err.toStdString();
    const auto [code, err] = resume(*first);
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky") - before, 20);
    EXPECT_EQ(count("SELECT COUNT(*) - COUNT(DISTINCT Doklad) FROM Nabidky"), 0);
}

} // namespace
