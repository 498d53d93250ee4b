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
    // CreateLockFile takes the file already held, so HoldLock cannot fail here.
    if (!CreateLockFile(path) || !HoldLock(path))
        return Result::Failed;
    m_path = path;
    return Result::Taken;
}

void RecordLock::release()
{
    if (m_path.isEmpty())
        return;
    ReleaseLock(m_path);
    m_path.clear();
}
