#include "tests/app/backup/ZipFiles.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BackupCli, BackupPrintsTheArchiveAndRestorePutsItBack)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);

    const CliResult backup =
        runCli({"--data", data, "--firm", "DEMO", "backup", "--shared", "--folder", folder});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    const QString archive = backup.out.trimmed(); // the archive's path
    EXPECT_TRUE(QFileInfo(archive).isFile()) << archive.toStdString();
    EXPECT_EQ(QFileInfo(archive).absolutePath(), QFileInfo(folder).absoluteFilePath());
    const QMap<QString, zipfiles::Entry> entries = zipfiles::read(archive);
    EXPECT_TRUE(entries.contains("Global.MDB"));
    const QByteArray demo = entries.value("DEMO.MDB").data;
    ASSERT_FALSE(demo.isEmpty());
    // The backup counter was raised and kept: the next archive has the next number.
    const CliResult second = runCli({"--data", data, "backup", "--folder", folder});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    const QString secondArchive = second.out.trimmed();
    EXPECT_TRUE(secondArchive.endsWith("_DEMO_2.zbf")) << secondArchive.toStdString();

    QFile::remove(data + "/DEMO.MDB");
    QFile::remove(data + "/Global.MDB");
    const CliResult restore = runCli({"--data", data, "restore", archive, "--firm-db", "--global"});
    ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), demo);
    EXPECT_TRUE(QFileInfo(data + "/Global.MDB").isFile());

    // Shared data from an archive without them, and a file that is no archive.
    const CliResult noShared = runCli({"--data", data, "restore", secondArchive, "--global"});
    EXPECT_EQ(noShared.code, 1);
    QFile junk(tmp.file("junk.zbf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    EXPECT_EQ(runCli({"--data", data, "restore", tmp.file("junk.zbf")}).code, 1);
    EXPECT_EQ(readFile(data + "/DEMO.MDB"), demo);
}

TEST(BackupCli, BackupsRunningAtOnceEachCarryTheirOwnFirm)
{
    // Two data folders used by one program (one temporary folder), a firm in each.
    TempFolder tmp;
    const QString a = tmp.file("a"), b = tmp.file("b");
    ASSERT_EQ(runCli({"--data", a, "init"}).code, 0);
    ASSERT_EQ(runCli({"--data", b, "init"}).code, 0);
    ASSERT_TRUE(QFile::rename(b + "/DEMO.MDB", b + "/FIRMA2.MDB"));
    const QString folder = tmp.file("zalohy");
    QDir().mkpath(folder);
    for (int round = 0; round < 6; ++round) {
        QList<QProcess*> runs;
        for (const auto& [data, firm] : {std::pair{a, "DEMO"}, std::pair{b, "FIRMA2"}}) {
            auto* p = new QProcess;
            p->start(builtProgramFolder() + "tarvel-cli",
                     {"--data", data, "--firm", firm, "backup", "--folder", folder});
            runs << p;
        }
        for (QProcess* p : runs) {
            p->waitForFinished(120000);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            delete p;
        }
    }
    const QStringList archives = QDir(folder).entryList({"*.zbf"}, QDir::Files);
    EXPECT_EQ(archives.size(), 12);
    for (const QString& name : archives) {
        const QMap<QString, zipfiles::Entry> entries = zipfiles::read(folder + "/" + name);
        const QString firm = name.section('_', 1, 1);
        EXPECT_TRUE(entries.contains(firm + ".MDB")) << name.toStdString();
        EXPECT_TRUE(entries.value("info.ini")
                        .data.contains(QByteArray("AgendaFile=" + firm.toUtf8() + ".MDB")))
            << name.toStdString() << ": " << entries.value("info.ini").data.toStdString();
    }
}

TEST(BackupCli, EveryRestoreFailureSaysWhatHappened)
{
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const QByteArray firm = readFile(data + "/DEMO.MDB");
    const QByteArray info = "[MAIN]\r\nProgram=Tarvel\r\nAgendaFile=DEMO.MDB\r\nGlobal=0\r\n";
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> entries;
    } cases[] = {
        {"duplicate", {{"info.ini", info}, {"DEMO.MDB", firm}, {"x/DEMO.MDB", firm}}},
        {"climbing", {{"info.ini", info}, {"../DEMO.MDB", firm}}},
        {"not a database", {{"info.ini", info}, {"DEMO.MDB", "text"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = tmp.file(QString(c.what) + ".zbf");
        ASSERT_TRUE(zipfiles::write(archive, c.entries));
        const CliResult r = runCli({"--data", data, "restore", archive});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("Obnovu ze záložního souboru")) << r.err.toStdString();
        EXPECT_EQ(readFile(data + "/DEMO.MDB"), firm);
    }
}

} // namespace
