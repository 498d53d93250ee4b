#include "store/Locks.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/Ui.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtEndian>
#include <algorithm>
#include <map>

const char* const kRecordInUse =
    "Záznam je právě používán jiným uživatelem. Případné změny nebude možné uložit!";
const char* const kRecordInUseNoDelete =
    "Záznam není možné smazat - je právě používán jiným uživatelem.";

namespace {

// A lock this process holds: a lock file, or an advisory lock of a server session.
struct HeldLock {
    FileLock file;
    Connection* server = nullptr; // the session holding the advisory lock
    qint64 key = 0;
    quint64 session = 0; // the connection's session that took it (Connection::session)
};

// The locks this process holds, by path. The GUI thread is the only user.
std::map<QString, HeldLock>& heldLocks()
{
    static std::map<QString, HeldLock> locks;
    return locks;
}

// An advisory lock on a server: the session that holds it and its key.
struct ServerLock {
    Connection* connection = nullptr;
    qint64 key = 0;
};

// Where the lock at `path` lives: on the server of the global database (the
// exclusive-operation lock and the "~Global~" parts) or of the firm, when that
// connection is open on a server; otherwise a file (connection null). The key is
// the first 8 bytes of SHA-256 of the lock file's name, so that every workstation
// computes the same one whatever its lock folder is called.
ServerLock serverLockOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const bool global = name == QLatin1String("~program.lck") ||
                        name.startsWith(QLatin1String("~Global~"), Qt::CaseInsensitive);
    Connection& connection = global ? db().global : db().agenda;
    if (!connection.isServer())
        return {};
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return {&connection, qFromBigEndian<qint64>(hash.constData())};
}

// True when another session keeps the advisory lock (the server stores a bigint
// key as its high and low halves in classid and objid).
bool heldByOtherSession(const ServerLock& lock)
{
    const quint64 key = quint64(lock.key);
    return lock.connection
               ->scalar(QStringLiteral(
                            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                            "AND database = (SELECT oid FROM pg_database WHERE datname = "
                            "current_database()) AND classid = CAST(:Hi AS oid) AND objid = "
                            "CAST(:Lo AS oid) AND objsubid = 1 AND pid <> pg_backend_pid()"),
                        {{QStringLiteral("Hi"), QString::number(key >> 32)},
                         {QStringLiteral("Lo"), QString::number(key & 0xffffffffu)}})
               .toLongLong() > 0;
}

bool tryServerLock(const ServerLock& lock)
{
    return lock.connection
        ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(:Klic AS bigint))"),
                 {{QStringLiteral("Klic"), QString::number(lock.key)}})
        .toBool();
}

void unlockServerLock(const HeldLock& held)
{
    try {
        if (held.server && held.server->isOpen())
            held.server->scalar(QStringLiteral("SELECT pg_advisory_unlock(CAST(:Klic AS bigint))"),
                                {{QStringLiteral("Klic"), QString::number(held.key)}});
    } catch (const DbError&) {
        // The session is gone, and its locks went with it.
    }
}

// A link to the server that was opened again lost the old session's advisory
// locks: each lock this process held through `connection` is taken again in the
// new session. One that another workstation took meanwhile stays with its old
// session number, so HoldLock reports it lost and the card saves nothing over it.
void retakeServerLocks(Connection& connection)
{
    for (auto& [path, held] : heldLocks()) {
        if (held.server != &connection || held.session == connection.session())
            continue;
        if (tryServerLock({&connection, held.key}))
            held.session = connection.session();
    }
}

// Takes the advisory lock for `path` into the held set; false when another
// session has it or the server cannot be asked (the error is shown).
bool takeServerLock(const QString& path, const ServerLock& lock)
{
    try {
        if (!tryServerLock(lock))
            return false;
    } catch (const DbError& e) {
        ui().error(e.message());
        return false;
    }
    Connection* connection = lock.connection;
    connection->setReopenedHook([connection] { retakeServerLocks(*connection); });
    HeldLock held;
    held.server = connection;
    held.key = lock.key;
    held.session = connection->session();
    heldLocks().emplace(path, std::move(held));
    return true;
}

// True while the advisory lock held for `path` is still this process's: the
// server is asked (a link lost since is opened again on the way, which takes its
// locks again), and a lock the present session lacks is taken now when it is
// free. False when another workstation has it, or (the error shown) when the
// server cannot be asked.
bool serverLockStillHeld(HeldLock& held)
{
    const quint64 key = quint64(held.key);
    try {
        const bool own =
            held.server
                ->scalar(QStringLiteral(
                             "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                             "granted AND pid = pg_backend_pid() AND classid = CAST(:Hi AS oid) "
                             "AND objid = CAST(:Lo AS oid) AND objsubid = 1"),
                         {{QStringLiteral("Hi"), QString::number(key >> 32)},
                          {QStringLiteral("Lo"), QString::number(key & 0xffffffffu)}})
                .toLongLong() > 0;
        if (!own && !tryServerLock({held.server, held.key}))
            return false;
    } catch (const DbError& e) {
        ui().error(e.message());
        return false;
    }
    held.session = held.server->session();
    return true;
}

// The server sessions of this process (the firm, the global database, the import
// source), which the in-use probe does not count.
QString ownSessions()
{
    QStringList pids;
    for (Connection* c : {&db().agenda, &db().global, &db().import}) {
        if (c->isServer())
            pids << c->scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    }
    return QLatin1Char('{') + pids.join(QLatin1Char(',')) + QLatin1Char('}');
}

// True when a session of another process is open on the server database of
// `connection` (the server's own background workers do not count).
bool serverDatabaseInUse(Connection& connection)
{
    return connection
               .scalar(QStringLiteral(
                           "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND backend_type = 'client backend' AND pid <> "
                           "pg_backend_pid() AND pid <> ALL (CAST(:Vlastni AS integer[]))"),
                       {{QStringLiteral("Vlastni"), ownSessions()}})
               .toLongLong() > 0;
}

bool cannotCreate(const QString& path)
{
    ui().error(QStringLiteral("Nelze vytvořit pomocný soubor ") + path);
    return false;
}

// Takes the exclusive lock on the file at `path`; retries when the file we locked
// was deleted under us (a stale-file cleanup by another process) and a new one
// may be at the path.
bool takeLock(const QString& path, bool create, FileLock& lock)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!lock.acquire(path, FileLock::Mode::Exclusive, create))
            return false;
        if (lock.refersToPath())
            return true;
        lock.release();
    }
    return false;
}

} // namespace

QString recordLockPath(const QString& namePart, qint64 id)
{
    QString path = app().lockFolder;
    if (!namePart.startsWith(QLatin1String("~Global~"), Qt::CaseInsensitive))
        path += QLatin1Char('~') + app().currentFirm;
    return path + namePart + QString::number(id) + QStringLiteral(".lck");
}

QString exclusiveLockPath()
{
    return app().lockFolder + QStringLiteral("~program.lck");
}

bool exclusiveOperationElsewhere()
{
    const QString path = exclusiveLockPath();
    if (isLockHeldHere(path) || !TestLock(path))
        return false;
    ui().warning(QStringLiteral(
        "Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup "
        "(např. zálohování). Počkejte na dokončení a zkuste program znovu spustit."));
    return true;
}

bool TestLock(const QString& path)
{
    const ServerLock lock = serverLockOf(path);
    if (!lock.connection)
        return !FileLock::removeIfFree(path);
    // A lock held by this process counts as held, as a lock file does: a second
    // card of the same record is another user.
    if (isLockHeldHere(path))
        return true;
    try {
        return heldByOtherSession(lock);
    } catch (const DbError& e) {
        ui().error(e.message());
        return true; // unknown: nothing is saved over a lock that may be held
    }
}

namespace {

// Takes the lock (on the server, or on the file, creating it when asked) and
// adds it to the process's set of held locks.
bool takeAndHold(const QString& path, bool create)
{
    const ServerLock server = serverLockOf(path);
    if (server.connection)
        return takeServerLock(path, server);
    HeldLock held;
    if (!takeLock(path, create, held.file))
        return false;
    heldLocks().emplace(path, std::move(held));
    return true;
}

} // namespace

bool TryCreateLockFile(const QString& path)
{
    // A stale file is simply taken over: locking it proves nobody holds it.
    return !heldLocks().count(path) && takeAndHold(path, true);
}

bool CreateLockFile(const QString& path)
{
    return TryCreateLockFile(path) || cannotCreate(path);
}

bool HoldLock(const QString& path)
{
    const auto it = heldLocks().find(path);
    if (it == heldLocks().end())
        return takeAndHold(path, false);
    return !it->second.server || serverLockStillHeld(it->second);
}

void ReleaseLock(const QString& path)
{
    const auto it = heldLocks().find(path);
    const bool server = it != heldLocks().end() && it->second.server;
    if (server)
        unlockServerLock(it->second);
    if (it != heldLocks().end())
        heldLocks().erase(it); // closing the descriptor drops a file lock
    if (!server && !serverLockOf(path).connection)
        TestLock(path); // deletes the file nobody holds now
}

bool isLockHeldHere(const QString& path)
{
    return heldLocks().count(path) != 0;
}

bool IsDatabaseInUse(Connection& connection, const QString& ldbPath)
{
    if (connection.isServer())
        return serverDatabaseInUse(connection);
    connection.close();
    return !FileLock::removeIfFree(ldbPath);
}

bool OtherWorkstationRunning()
{
    Connection& global = db().global;
    if (!global.isOpen())
        return false;
    if (global.isServer()) {
        try {
            return IsDatabaseInUse(global, QString());
        } catch (const DbError&) {
            return true; // the notice about other workstations is the safe side
        }
    }
    const QString path = global.path();
    const bool inUse = IsDatabaseInUse(global, Connection::engineLockPath(path));
    global.open(path);
    return inUse;
}

RecordLocksSnapshot::RecordLocksSnapshot(const QString& namePart) : m_namePart(namePart)
{
    const QString sample = recordLockPath(namePart, 0);
    const ServerLock server = serverLockOf(sample);
    m_server = server.connection != nullptr;
    if (m_server) {
        const Dataset keys = server.connection->query(QStringLiteral(
            "SELECT CAST(classid AS bigint) << 32 | CAST(objid AS bigint) AS Klic "
            "FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 AND "
            "database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND pid <> pg_backend_pid()"));
        for (int row = 0; row < keys.rowCount(); ++row)
            m_serverKeys.insert(keys.value(row, 0).toLongLong());
        return;
    }
    const QString prefix = sample.mid(app().lockFolder.size()).chopped(5); // without "0.lck"
    const QStringList files =
        QDir(app().lockFolder).entryList({prefix + QStringLiteral("*.lck")}, QDir::Files);
    for (const QString& file : files) {
        bool ok = false;
        const qint64 id = file.mid(prefix.size(), file.size() - prefix.size() - 4).toLongLong(&ok);
        if (ok)
            m_withFiles.append(id);
    }
    std::sort(m_withFiles.begin(), m_withFiles.end());
}

bool RecordLocksSnapshot::held(qint64 id) const
{
    const QString path = recordLockPath(m_namePart, id);
    const bool lockedAtRead = m_server
                                  ? m_serverKeys.contains(serverLockOf(path).key)
                                  : std::binary_search(m_withFiles.begin(), m_withFiles.end(), id);
    if (!lockedAtRead)
        return false;
    return !isLockHeldHere(path) && TestLock(path);
}

bool RecordLocksSnapshot::inUse(qint64 id) const
{
    const QString path = recordLockPath(m_namePart, id);
    if (!m_server)
        return TestLock(path);
    return isLockHeldHere(path) || held(id);
}

bool canDeleteRecord(const QString& namePart, qint64 id)
{
    if (!TestLock(recordLockPath(namePart, id)))
        return true;
    ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
    return false;
}
