/*
 * Runs the command-line program against temporary data folders and checks its exit code, output
 * and error text. A folder is first filled by init, and later commands of the same test work on
 * what init left there. Exit code 0 stands for success, 1 for a command that ran and failed with a
 * message, and 2 for arguments that were not accepted. The last test builds paths of an exact byte
 * length to probe the limit on the data folder.
 */
#include "app/Startup.h"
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
    // Trimming removes the final line break, which would otherwise give a fourth, empty element.
    const QStringList lines = open.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The prefix is 6 characters long, so a size above 6 means the firm name is not empty.
    EXPECT_TRUE(lines[0].startsWith("firm: ") && lines[0].size() > 6);
    EXPECT_EQ(lines[1], QStringLiteral("global-version: 3"));
    EXPECT_EQ(lines[2], QStringLiteral("firm-version: 7"));

    CliResult firms = runCli({"--data", data, "firms"});
    ASSERT_EQ(firms.code, 0);
    // mid(6) cuts the prefix off, which ties the name in the firm list to the one that open
    // printed.
    EXPECT_TRUE(firms.out.startsWith("DEMO.MDB\t" + lines[0].mid(6))) << firms.out.toStdString();
}

TEST(Cli, FailuresPrintTheMessageAndExitOne)
{
    TempFolder tmp;
    // No init has run for this folder, so the failure is about the missing folder itself.
    CliResult missing = runCli({"--data", tmp.file("nothing"), "open"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("neexistuje")) << missing.err.toStdString();

    ASSERT_EQ(runCli({"--data", tmp.file("d"), "init"}).code, 0);
    // The folder is valid this time and only the named firm does not exist in it.
    CliResult noFirm = runCli({"--data", tmp.file("d"), "--firm", "FIRMA7", "open"});
    EXPECT_EQ(noFirm.code, 1);

    // Truncating keeps the file in place but destroys its content, so the check for existence
    // passes and the connection is what fails.
    QFile global(tmp.file("d/Global.MDB"));
    ASSERT_TRUE(global.open(QIODevice::WriteOnly | QIODevice::Truncate));
    global.write("this is not a database at all, just text that replaced the file");
    global.close();
    CliResult broken = runCli({"--data", tmp.file("d"), "open"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(
        broken.err.contains("Při pokusu o připojení hlavní databáze došlo k následující chybě:"))
        << broken.err.toStdString();

    // An unknown command is a usage error, hence 2 and not 1.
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
    // mid(5) skips "psc: ". toInt gives 0 for text that is not a number, so a malformed count
    // fails here too.
    EXPECT_GT(r.out.mid(5).trimmed().toInt(), 2000);

    // The file exists and can be read but is no postal code list, so the import itself has to
    // reject it.
    CliResult bad = runCli({"--data", tmp.file("d"), "import-psc", tmp.file("d/Global.MDB")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(bad.err.trimmed().isEmpty());
}

} // namespace

namespace {

// A folder path of exactly `bytes` bytes (with its closing slash) under `root`,
// made of names the file system allows (at most 255 bytes each).
QString folderOfLength(const QString& root, int bytes)
{
    QString path = root;
    while (path.size() < bytes - 1) {
        const int rest = bytes - 2 - int(path.size()); // the longest name that still fits
        // The rest - 2 leaves room for one more slash and at least one character. With rest at 201
        // the name takes 199 and the next round has 1 left; a name of 200 would leave 0 and end
        // the path in an empty name.
        path += u'/' + QString(rest <= 200 ? rest : std::min(200, rest - 2), u'd');
    }
    return path + u'/';
}

} // namespace

// The database engine opens no file whose path is longer than it allows, so a data
// folder too long for its files is refused before anything is created or copied,
// with its length; one just within the limit works.
TEST(Cli, ADataFolderTooLongForTheDatabasesIsRefusedBeforeAnythingIsCopied)
{
    TempFolder tmp;
    const int longest = maxDataFolderBytes();
    ASSERT_GT(longest, 200);

    const QString fits = folderOfLength(tmp.file("f"), longest);
    ASSERT_EQ(QFile::encodeName(fits).size(), longest);
    const CliResult init = runCli({"--data", fits, "init"});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    const CliResult open = runCli({"--data", fits, "--firm", "DEMO", "open"});
    EXPECT_EQ(open.code, 0) << open.err.toStdString();

    // One byte over the limit, under a separate root so that the folder made above cannot affect
    // the result.
    const QString tooLong = folderOfLength(tmp.file("x"), longest + 1);
    ASSERT_EQ(QFile::encodeName(tooLong).size(), longest + 1);
    const CliResult refused = runCli({"--data", tooLong, "init"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QString::number(longest + 1)) &&
                refused.err.contains(QStringLiteral("příliš dlouhá")))
        << refused.err.toStdString();
    // The root of the long path is the first folder that would have to appear, so its absence
    // covers everything below it.
    EXPECT_FALSE(QFileInfo::exists(tmp.file("x"))) << "nothing was created";
}
