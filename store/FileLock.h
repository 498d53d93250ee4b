#pragma once

#include <QString>

// The one platform unit for lock files shared between workstations.
//
// A lock is an open descriptor holding an open-file-description lock (fcntl
// F_OFD_SETLK) on a file. Such locks are visible to every process on this machine
// and, through the file server, to other workstations on NFS/SMB shares; unlike
// classic POSIX record locks they also conflict between two descriptors of one
// process, so a second window of this program is treated like another workstation.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Opens (creating when asked) the file and takes the lock without waiting.
    // False when the file cannot be opened or another holder conflicts.
    bool acquire(const QString& path, Mode mode, bool create = true);
    // Drops the lock and closes the descriptor; the file stays.
    void release();
    bool isHeld() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // True while the held file is still the one at path() (another process may
    // have deleted a stale file between our open and our lock).
    bool refersToPath() const;

    // True when some holder keeps a lock on the existing file that conflicts with
    // an exclusive lock. A missing file is not held.
    static bool isLockedByOther(const QString& path);
    // Deletes the file when nobody holds a lock on it; true when the file is gone
    // afterwards (it was free or did not exist).
    static bool removeIfFree(const QString& path);

private:
    int m_fd = -1;
    QString m_path;
};
