#include "store/Locks.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FileLock.h"
#include "store/Ui.h"

#include <map>

const char* const kRecordInUse =
    "Záznam je právě používán jiným uživatelem. Případné změny nebude možné uložit!";
const char* const kRecordInUseNoDelete =
    "Záznam není možné smazat - je právě používán jiným uživatelem.";

namespace {

// The lock files this process holds, by path. The GUI thread is the only user.
std::map<QString, FileLock>& heldLocks()
{
    static std::map<QString, FileLock> locks;
    return locks;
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
    return !FileLock::removeIfFree(path);
}

bool CreateLockFile(const QString& path)
{
    // A stale file is simply taken over: locking it proves nobody holds it.
    FileLock lock;
    if (heldLocks().count(path) || !takeLock(path, true, lock))
        return cannotCreate(path);
    heldLocks().emplace(path, std::move(lock));
    return true;
}

bool HoldLock(const QString& path)
{
    if (heldLocks().count(path))
        return true;
    FileLock lock;
    if (!takeLock(path, false, lock))
        return false;
    heldLocks().emplace(path, std::move(lock));
    return true;
}

void ReleaseLock(const QString& path)
{
    heldLocks().erase(path); // closing the descriptor drops the lock
    TestLock(path);
}

bool isLockHeldHere(const QString& path)
{
    return heldLocks().count(path) != 0;
}

bool IsDatabaseInUse(Connection& connection, const QString& ldbPath)
{
    connection.close();
    return !FileLock::removeIfFree(ldbPath);
}

bool OtherWorkstationRunning()
{
    Connection& global = db().global;
    if (!global.isOpen())
        return false;
    const QString path = global.path();
    const bool inUse = IsDatabaseInUse(global, Connection::engineLockPath(path));
    global.open(path);
    return inUse;
}

bool canDeleteRecord(const QString& namePart, qint64 id)
{
    if (!TestLock(recordLockPath(namePart, id)))
        return true;
    ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
    return false;
}
