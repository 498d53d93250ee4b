/*
 * Copies a database from the firm's file to a server or from either into a new file, and reports
 * the comparison of both sides table by table. The firm is opened unless the source is a server,
 * then the exclusive-operation lock is taken and held until the command ends. Under that lock the
 * source connection is chosen, and toServer or toFile runs CopyDatabase and turns printResult's
 * verdict into the exit code. A server target is written in place, while a file target is built
 * under a temporary name and renamed at the end.
 */
#include "cli/MigrateCommand.h"

#include "app/Backup.h"
#include "cli/BulkSelectionOptions.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/TestHooks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Makes a written file (or a folder's new names) durable.
void syncFile(const QString& path)
{
    // Read-only is enough for fsync and is the way a folder can be opened, which toFile passes
    // here too. A failed open or fsync is not reported to the caller.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

const char* const kMigrateInUse =
    "Převod firmy nyní nelze spustit - na některé další stanici v síti je program stále "
    "spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu.";

struct Options {
    QString to;     // a server database
    QString toFile; // a file in the data folder
    QString from;   // a server database as the source
    bool replace = false;
    bool global = false;
};

bool parse(const QStringList& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        const bool hasValue = i + 1 < args.size();
        if (option == QLatin1String("--replace"))
            o.replace = true;
        else if (option == QLatin1String("--global"))
            o.global = true;
        else if (option == QLatin1String("--to") && hasValue)
            o.to = args[++i];
        else if (option == QLatin1String("--to-file") && hasValue)
            o.toFile = args[++i];
        else if (option == QLatin1String("--from") && hasValue)
            o.from = args[++i];
        else
            return false;
    }
    // With --to alone this compares false with true and passes; with neither or both the two sides
    // are equal and the options are refused.
    if (o.to.isEmpty() == o.toFile.isEmpty())
        return false; // exactly one target
    // A server as the source goes only into a file; copying from server to server is not offered.
    if (!o.from.isEmpty() && o.toFile.isEmpty())
        return false;
    return true;
}

// Releases the exclusive-operation lock however the run ends.
struct ExclusiveOperation {
    ~ExclusiveOperation() { EndExclusiveOperation(); }
};

// Prints each table and says whether the copy is whole.
bool printResult(const CopyResult& result)
{
    qint64 rows = 0;
    // The table lines are printed whatever the verdict, so a failed run still shows which tables
    // differ. Only an unequal table gets the target's count and checksum added.
    for (const TableComparison& t : result.tables) {
        QString line = t.source.table + QLatin1Char('\t') + QString::number(t.source.rows) +
                       QLatin1Char('\t') + QString::fromLatin1(t.source.checksum);
        if (!t.equal())
            line += QStringLiteral("\tLIŠÍ SE, cíl: ") + QString::number(t.target.rows) +
                    QLatin1Char('\t') + QString::fromLatin1(t.target.checksum);
        cli::out(line);
        rows += t.source.rows;
    }
    for (const QString& column : result.widened)
        cli::out(QStringLiteral("rozšířený sloupec (delší texty ze zdroje): ") + column);
    // Tested before complete(), so an interrupted copy gets its own message and not the one about
    // differences.
    if (result.cancelled) {
        cli::err(QStringLiteral("Převod byl přerušen; cílovou databázi nepoužívejte."));
        return false;
    }
    if (!result.complete()) {
        cli::err(QStringLiteral("Kopie se liší od zdrojové databáze; cílovou databázi "
                                "nepoužívejte."));
        return false;
    }
    cli::out(QStringLiteral("převedeno: %1 tabulek, %2 řádků").arg(result.tables.size()).arg(rows));
    return true;
}

int toServer(Connection& source, const Options& o, DatabaseKind kind)
{
    if (EnsureServerDatabase(o.to))
        cli::out(QStringLiteral("Databáze na serveru byla založena."));
    Connection target;
    target.openServer(o.to);
    // An empty database needs no --replace. Nothing has been copied yet, so a refusal leaves the
    // existing rows as they were.
    if (DatabaseHasRows(target, kind) && !o.replace) {
        cli::err(QStringLiteral("Cílová databáze na serveru už obsahuje data. Nahradit je lze "
                                "volbou --replace."));
        return 1;
    }
    return printResult(CopyDatabase(source, target, kind)) ? 0 : 1;
}

int toFile(Connection& source, const Options& o, DatabaseKind kind)
{
    const QString name = o.toFile;
    // fileName() drops any folder part, so "x/F.MDB" differs from its "F.MDB" and is refused,
    // which keeps the target in the data folder. The size test refuses a bare ".MDB", four
    // characters with no name before them.
    if (QFileInfo(name).fileName() != name ||
        !name.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive) || name.size() <= 4) {
        cli::err(QStringLiteral("Název souboru %1 není platný: zadejte jen název souboru "
                                "NÁZEV.MDB v datové složce.")
                     .arg(name));
        return 1;
    }
    const QString path = app().dataFolder + name;
    if (QFileInfo::exists(path) && !o.replace) {
        cli::err(
            QStringLiteral("Soubor %1 už existuje. Nahradit ho lze volbou --replace.").arg(path));
        return 1;
    }
    // Built under a name of this run and put in place only when it is whole. The
    // run holds "~migrace-PID.lck" beside it meanwhile: a file whose lock nobody
    // holds was left by a killed run and goes at the next backup, restore,
    // migration or start (RemoveStaleBackupFiles).
    const QString stem =
        app().dataFolder + QStringLiteral("~migrace-%1").arg(QCoreApplication::applicationPid());
    // For process 4711 the pair is "~migrace-4711.MDB" and "~migrace-4711.lck".
    const QString partial = stem + QStringLiteral(".MDB");
    RemoveStaleBackupFiles();
    FileLock running;
    if (!running.acquire(stem + QStringLiteral(".lck"), FileLock::Mode::Exclusive)) {
        cli::err(QStringLiteral("Nelze vytvořit pomocný soubor ") + stem + QStringLiteral(".lck"));
        return 1;
    }
    // Clears the unfinished database together with SQLite's side files and the engine's lock file,
    // all of which are named after it.
    const auto removePartial = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(partial + QLatin1String(suffix));
        QFile::remove(Connection::engineLockPath(partial));
    };
    // Covers each return below and the rethrow. The path is read before the release and the lock
    // file removed after it, since removeIfFree wants a lock that nobody holds.
    struct Unlock {
        FileLock& lock;
        ~Unlock()
        {
            const QString path = lock.path();
            lock.release();
            FileLock::removeIfFree(path);
        }
    } unlock{running};
    // Process numbers come round again, so an earlier run may have left files under this very
    // name.
    removePartial();
    bool whole = false;
    try {
        // Lives only inside the try block, so the connection is closed before the file is removed,
        // synced or renamed, also when an exception is on its way.
        Connection target;
        target.open(partial, Connection::OpenMode::Create);
        whole = printResult(CopyDatabase(source, target, kind));
        // In this journal mode no -wal file holds part of the data, so renaming the one file moves
        // the whole database.
        if (whole)
            target.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (...) {
        removePartial();
        throw;
    }
    if (!whole) {
        removePartial();
        return 1;
    }
    // The rename moves only the database, so the lock file under the temporary name would stay
    // behind.
    QFile::remove(Connection::engineLockPath(partial));
    // The content has to reach the disk before the rename; otherwise a power cut could leave the
    // final name on an incomplete file.
    syncFile(partial);
    testKillPoint("migrate-before-rename");
    // One rename over the target: at every moment one whole file is there.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        cli::err(QStringLiteral("Soubor %1 nelze vytvořit (%2).")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        removePartial();
        return 1;
    }
    // Journals of the replaced file must never be applied to the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    // The rename is a change in the folder, which syncing the file does not cover.
    syncFile(app().dataFolder);
    cli::out(QStringLiteral("soubor: ") + path);
    return 0;
}

} // namespace

int MigrateCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    Options o;
    if (!parse(args, o))
        return 2;
    const DatabaseKind kind = o.global ? DatabaseKind::Global : DatabaseKind::Firm;
    // The firm as the program opens it: an older database is upgraded first.
    if (o.from.isEmpty() && !openFirm())
        return 1;
    if (BeginExclusiveOperation(kMigrateInUse) != 0)
        return 1;
    // Created only after the lock was obtained, so a refused run does not end an operation it did
    // not begin. Declared before the server connection, it is destroyed after it, and the lock
    // outlasts the connection.
    const ExclusiveOperation exclusive;
    Connection server;
    // Borrowed: points either to the local server connection or to one that db() owns.
    Connection* source = nullptr;
    if (!o.from.isEmpty()) {
        server.openServer(o.from);
        source = &server;
    } else {
        // The source is taken from connections opened anew under the lock, not from those that
        // openFirm made before it.
        ReconnectDatabases();
        source = o.global ? &db().global : &db().agenda;
        if (!source->isOpen()) {
            cli::err(QStringLiteral("Databázi firmy %1 nelze otevřít.").arg(app().currentFirm));
            return 1;
        }
    }
    // parse let exactly one target through, so an empty --to means that --to-file is filled.
    return o.to.isEmpty() ? toFile(*source, o, kind) : toServer(*source, o, kind);
}
