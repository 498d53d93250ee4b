#include "store/RecordLock.h"

#include "store/Locks.h"
#include "store/Ui.h"

RecordLock::Result RecordLock::open(const QString& namePart, qint64 id)
{
    release();
    const QString path = recordLockPath(namePart, id);
    if (TestLock(path)) {
        ui().information(QString::fromUtf8(kRecordInUse));
        return Result::Held;
    }
    // Another workstation may take the record between the test and the take: it
    // then holds it, and this card opens read-only as if the test had seen it.
    if (!TryCreateLockFile(path)) {
        if (TestLock(path)) {
            ui().information(QString::fromUtf8(kRecordInUse));
            return Result::Held;
        }
        if (!CreateLockFile(path))
            return Result::Failed;
    }
    // The lock is taken and held now, so HoldLock cannot fail here.
    if (!HoldLock(path))
        return Result::Failed;
    m_path = path;
    return Result::Taken;
}

bool RecordLock::stillHeld() const
{
    return !m_path.isEmpty() && HoldLock(m_path);
}

void RecordLock::release()
{
    if (m_path.isEmpty())
        return;
    ReleaseLock(m_path);
    m_path.clear();
}
