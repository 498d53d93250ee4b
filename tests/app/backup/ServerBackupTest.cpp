/*
 * Checks that backup and restore work through the open connection, whether it leads to a local
 * file or to a database on the tests' server. Each test takes an archive, makes the target differ
 * from it, restores, and compares table checksums to see that the archived content arrived.
 * Backups and restores run between `BeginExclusiveOperation` and `EndExclusiveOperation`. The firm
 * tests share helpers for this, while the global database test spells the steps out.
 */
#include "app/Backup.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"

#include <QFile>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Reads the file through a connection of its own, so the program's `db().agenda` stays as the test
// left it.
QList<TableChecksum> fileChecksums(const QString& path)
{
    Connection c;
    c.open(path);
    return databaseChecksums(c, DatabaseKind::Firm);
}

// The demonstration firm, and a firm on the tests' server: the backup and the
// restore of a firm choose by the firm's connection.
struct ServerBackup : ::testing::Test {
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;

    void SetUp() override
    {
        // Without a running server SetUp ends here and the test body is skipped; TearDown still
        // runs.
        ASSERT_TRUE(PgTestCluster::shared().isRunning())
            << PgTestCluster::shared().error().toStdString();
        prg.configure("DEMO", true, true);
        ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
        db().closeAll();
        ui.clear();
    }
    // Runs before the fixture's members are destroyed, so the connections are closed while the
    // program folder still exists.
    void TearDown() override { db().closeAll(); }

    // Plain concatenation, so `dataFolder` has to end with a separator.
    QString data(const QString& name) const { return app().dataFolder + name; }
    // A new server database holding a copy of `file`; its connection string.
    QString serverCopyOf(const QString& file)
    {
        const QString server = newServerDatabase(PgTestCluster::shared());
        Connection from, to;
        from.open(file);
        to.openServer(server);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one. The same holds for the helpers below.
        EXPECT_TRUE(CopyDatabase(from, to, DatabaseKind::Firm).complete());
        return server;
    }
    // Archives the firm that `db().agenda` is connected to, without shared data, and returns the
    // archive's path. The caller must have opened the firm first.
    QString backupOfTheOpenFirm()
    {
        EXPECT_EQ(BeginExclusiveOperation(), 0);
        Backup backup;
        backup.sharedData = false;
        backup.standardFolder = true;
        EXPECT_EQ(backup.CreateBackup(), 0);
        EndExclusiveOperation();
        EXPECT_TRUE(backup.lastBackupSucceeded()) << ui.texts().join("\n").toStdString();
        return backup.lastArchive();
    }
    // Restores only the firm part into the current firm. The result code is kept in `rc` so that
    // the exclusive operation ends before the caller judges it, on failure as well.
    int restoreFirm(const QString& archivePath)
    {
        Backup::Archive archive;
        EXPECT_TRUE(Backup::readArchiveInfo(archivePath, archive));
        Backup::RestoreChoice choice;
        choice.firm = true;
        EXPECT_EQ(BeginExclusiveOperation(kRestoreInUse), 0);
        Backup backup;
        const int rc = backup.restoreArchive(archive, choice);
        EndExclusiveOperation();
        return rc;
    }
};

TEST_F(ServerBackup, AServerFirmsArchiveRestoresIntoAFileFirm)
{
    const QList<TableChecksum> demo = fileChecksums(data("DEMO.MDB"));
    db().agenda.openServer(serverCopyOf(data("DEMO.MDB")));
    // Changing one row makes the server differ from DEMO.MDB. A backup that read the file instead
    // of the connection would then fail the last comparison.
    db().agenda.execute(QStringLiteral("UPDATE Zasoby SET Popis = 'změněno na serveru' WHERE ID = "
                                       "(SELECT min(ID) FROM Zasoby)"));
    const QList<TableChecksum> server = databaseChecksums(db().agenda, DatabaseKind::Firm);
    ASSERT_NE(server, demo);

    const QString archive = backupOfTheOpenFirm();
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_TRUE(db().agenda.isServer()); // the firm stayed connected

    // Into the file of another firm.
    db().agenda.close();
    // FIRMA2 starts with the demo's content, which was just shown to differ from the server's, so
    // a restore that wrote nothing could not pass.
    QFile::copy(data("DEMO.MDB"), data("FIRMA2.MDB"));
    app().currentFirm = QStringLiteral("FIRMA2");
    ASSERT_EQ(restoreFirm(archive), 0) << ui.texts().join("\n").toStdString();
    EXPECT_EQ(fileChecksums(data("FIRMA2.MDB")), server);
}

TEST_F(ServerBackup, AFileFirmsArchiveRestoresIntoAServerFirmThatNoOtherCopyWritesMeanwhile)
{
    // SetUp closed the databases, and the backup needs the demonstration firm's file open again.
    ReconnectDatabases();
    const QString archive = backupOfTheOpenFirm();
    const QList<TableChecksum> demo = fileChecksums(data("DEMO.MDB"));

    // A server firm with other rows, which the restore replaces.
    const QString server = newServerDatabase(PgTestCluster::shared());
    db().agenda.openServer(server);
    // The new database needs its tables before the row below can be inserted.
    createFirmSchema(db().agenda);
    db().agenda.execute(QStringLiteral("INSERT INTO Sklady (Nazev) VALUES ('jiný ceník')"));
    const QList<TableChecksum> before = databaseChecksums(db().agenda, DatabaseKind::Firm);

    // Another copy running into the same database: the restore is refused whole.
    Connection other;
    // A second session on the database that `db().agenda` uses, so the two compete for the same
    // target.
    other.openServer(server);
    // Starts the competing copy from `processEvents`, that is, in the middle of the restore and on
    // the same thread, which makes the overlap repeatable without timing.
    struct CopyingUi : ScriptedUi {
        Connection* other = nullptr;
        QString otherError;
        void processEvents() override
        {
            if (!other)
                return;
            Connection source;
            source.open(app().dataFolder + QStringLiteral("DEMO.MDB"));
            try {
                // `std::exchange` clears `other` before the copy begins, so a nested or later
                // `processEvents` returns at once and the copy is tried only once.
                CopyDatabase(source, *std::exchange(other, nullptr), DatabaseKind::Firm);
            } catch (const DbError& e) {
                // The error is caught here so that it does not unwind through the restore that
                // called `processEvents`.
                otherError = e.message();
            }
        }
    };
    {
        CopyingUi copying;
        copying.other = &other;
        // The restore itself holds the lock; the copy started meanwhile is refused.
        ASSERT_EQ(restoreFirm(archive), 0) << copying.texts().join("\n").toStdString();
        // Also proves that the copy was attempted: had `processEvents` never run, `otherError`
        // would still be empty.
        EXPECT_EQ(copying.otherError, QString::fromUtf8(kCopyTargetBusy));
    }
    EXPECT_EQ(databaseChecksums(db().agenda, DatabaseKind::Firm), demo);
    // Shows that the match above was not there from the start: the target held other rows before
    // the restore.
    EXPECT_NE(demo, before);
}

TEST_F(ServerBackup, TheGlobalDatabaseOnAServerIsArchivedAndRestoredThroughItsConnection)
{
    ReconnectDatabases();
    // The global database on a server, with a note that its file does not have.
    const QString server = newServerDatabase(PgTestCluster::shared());
    {
        Connection from, to;
        from.open(data("Global.MDB"));
        to.openServer(server);
        ASSERT_TRUE(CopyDatabase(from, to, DatabaseKind::Global).complete());
    }
    db().global.openServer(server);
    db().global.execute(QStringLiteral("INSERT INTO Poznamky (Nazev, Firma) VALUES "
                                       "('poznámka jen na serveru', 'DEMO')"));
    // Taken after the insert, so the expected state includes the note that exists only on the
    // server.
    const QList<TableChecksum> archived = databaseChecksums(db().global, DatabaseKind::Global);

    EXPECT_EQ(BeginExclusiveOperation(), 0);
    Backup backup;
    backup.sharedData = true;
    backup.standardFolder = true;
    EXPECT_EQ(backup.CreateBackup(), 0);
    EndExclusiveOperation();
    ASSERT_TRUE(backup.lastBackupSucceeded()) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(db().global.isServer()); // the exclusive operation kept the server session

    // Emptying the table makes the restore do real work; the next check confirms that the content
    // now differs from the archived state.
    db().global.execute(QStringLiteral("DELETE FROM Poznamky"));
    ASSERT_NE(databaseChecksums(db().global, DatabaseKind::Global), archived);
    Backup::Archive archive;
    ASSERT_TRUE(Backup::readArchiveInfo(backup.lastArchive(), archive));
    Backup::RestoreChoice choice;
    choice.global = true;
    ASSERT_EQ(BeginExclusiveOperation(kRestoreInUse), 0);
    // A fresh object, so the restore depends on the archive read from disk and not on state left
    // from making it.
    Backup restore;
    EXPECT_EQ(restore.restoreArchive(archive, choice), 0) << ui.texts().join("\n").toStdString();
    EndExclusiveOperation();
    // Checked first, so that the checksums below are known to come from the server and not from
    // the local file.
    ASSERT_TRUE(db().global.isServer());
    EXPECT_EQ(databaseChecksums(db().global, DatabaseKind::Global), archived);
}

} // namespace
