#include "store/FileLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool lockDescriptor(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    fl.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when the descriptor is the file that the path names now.
bool sameFile(int fd, const QByteArray& native)
{
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::stat(native.constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::acquire(const QString& path, Mode mode, bool create)
{
    release();
    const QByteArray native = QFile::encodeName(path);
    int flags = O_RDWR | O_CLOEXEC;
    if (create)
        flags |= O_CREAT;
    int fd = ::open(native.constData(), flags, 0666);
    if (fd < 0 && mode == Mode::Shared)
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!lockDescriptor(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void FileLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the description drops its lock
        m_fd = -1;
    }
    m_path.clear();
}

bool FileLock::isLockedByOther(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_pid = 0;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool FileLock::refersToPath() const
{
    if (m_fd < 0)
        return false;
    return sameFile(m_fd, QFile::encodeName(m_path));
}

bool FileLock::removeIfFree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Another process may delete the file we opened and create a new one at the
    // path before we lock; then we retry on the new one. Only a lock holder ever
    // unlinks, so once we hold the lock on the file at the path it stays there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            struct stat st {};
            if (::stat(native.constData(), &st) != 0)
                return true; // nothing there
            return false;    // exists but cannot be opened: treat as held
        }
        if (!lockDescriptor(fd, F_WRLCK)) {
            ::close(fd);
            return false;
        }
        if (!sameFile(fd, native)) {
            ::close(fd);
            continue;
        }
        // We own the only lock on the file at the path: nobody can take it
        // between our unlink and close.
        const bool removed = ::unlink(native.constData()) == 0 || errno == ENOENT;
        ::close(fd);
        return removed;
    }
    return false;
}
