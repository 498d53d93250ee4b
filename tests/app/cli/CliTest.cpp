#include "store/Version.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(Cli, InitThenOpenOnAFreshFolder)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    CliResult init = runCli({"--data", data, "init"});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    for (const char* f : {"Global.MDB", "DEMO.MDB", "PRINT", "LOCK"})
        EXPECT_TRUE(QFileInfo::exists(data + "/" + f)) << f;

    CliResult open = runCli({"--data", data, "--firm", "DEMO", "open"});
    ASSERT_EQ(open.code, 0) << open.err.toStdString();
    const QStringList lines = open.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("firm: ") && lines[0].size() > 6);
    EXPECT_EQ(lines[1], QStringLiteral("global-version: 3"));
    EXPECT_EQ(lines[2], QStringLiteral("firm-version: 7"));

    CliResult firms = runCli({"--data", data, "firms"});
    ASSERT_EQ(firms.code, 0);
    EXPECT_TRUE(firms.out.startsWith("DEMO.MDB\t" + lines[0].mid(6))) << firms.out.toStdString();
}

TEST(Cli, FailuresPrintTheMessageAndExitOne)
{
    TempFolder tmp;
    CliResult missing = runCli({"--data", tmp.file("nothing"), "open"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("neexistuje")) << missing.err.toStdString();

    ASSERT_EQ(runCli({"--data", tmp.file("d"), "init"}).code, 0);
    CliResult noFirm = runCli({"--data", tmp.file("d"), "--firm", "FIRMA7", "open"});
    EXPECT_EQ(noFirm.code, 1);

    QFile global(tmp.file("d/Global.MDB"));
    ASSERT_TRUE(global.open(QIODevice::WriteOnly | QIODevice::Truncate));
    global.write("this is not a database at all, just text that replaced the file");
    global.close();
    CliResult broken = runCli({"--data", tmp.file("d"), "open"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(
        broken.err.contains("Při pokusu o připojení hlavní databáze došlo k následující chybě:"))
        << broken.err.toStdString();

    EXPECT_EQ(runCli({"bogus"}).code, 2);
}

TEST(Cli, VersionPrintsTheBuildsVersionAndNothingElseRuns)
{
    const CliResult version = runCli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("tarvel-cli " TARVEL_VERSION "\n"));
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+").match(TARVEL_VERSION).hasMatch());
    // Only alone: with anything else it is an unknown option.
    EXPECT_EQ(runCli({"--version", "init"}).code, 2);
}

TEST(Cli, ImportPostalCodesFromTheCzechPostList)
{
    const QString list = sharedDataPath("psc/zv_pcobc.csv");
    if (!QFileInfo::exists(list))
        GTEST_SKIP() << "the Czech Post list is not beside the repository";
    TempFolder tmp;
    ASSERT_EQ(runCli({"--data", tmp.file("d"), "init"}).code, 0);
    CliResult r = runCli({"--data", tmp.file("d"), "import-psc", list});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("psc: "));
    EXPECT_GT(r.out.mid(5).trimmed().toInt(), 2000);

    CliResult bad = runCli({"--data", tmp.file("d"), "import-psc", tmp.file("d/Global.MDB")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(bad.err.trimmed().isEmpty());
}

} // namespace
