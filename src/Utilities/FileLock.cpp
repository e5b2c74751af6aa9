#include "Utilities/FileLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file is written within moments of being made: one still empty after this was left by a
// process stopped in between.
constexpr qint64 kHalfMadeLockMs = 10000;

// Why nothing can be written in `folder`: a small file is made, written and synced there, as the
// lock file was to be. 0 when that went.
int writeErrorIn(const QString& folder)
{
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".dravik-write-check-XXXXXX")));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    const char line[64] = "0123456789012345678901234567890123456789012345678901234567890\n";
    ssize_t written = -1;
    do
        written = ::write(fd, line, sizeof line);
    while (written < 0 && errno == EINTR);
    if (written < 0)
        error = errno;
    else if (written < qsizetype(sizeof line))
        error = ENOSPC;
    else if (::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return error;
}

} // namespace

FileLock::FileLock(const QString& lockFile) : m_path(lockFile), m_lock(std::make_unique<QLockFile>(lockFile))
{
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

FileLock::~FileLock() { unlock(); }

bool FileLock::tryLock()
{
    if (m_locked)
        return true;
    m_writeError = 0;
    m_held = false;
    m_locked = m_lock->tryLock(0);
    if (!m_locked && m_lock->error() == QLockFile::LockFailedError) {
        // The lock file is there. It is another copy's only while a live process holds it.
        switch (holder()) {
        case Holder::live: m_held = true; break;
        case Holder::none:
        case Holder::unknown:
            if (isNobodys()) {
                // Left by a process that has ended: taken over where it can be removed; where it
                // cannot (a disk that can only be read), that is why the lock can't be had.
                const int error = removeAbandoned();
                if (error == 0) {
                    m_locked = m_lock->tryLock(0);
                    // Another copy was quicker to take it over.
                    m_held = !m_locked && m_lock->error() == QLockFile::LockFailedError;
                } else if (error == EWOULDBLOCK)
                    m_held = true;
                else
                    m_writeError = error;
            } else {
                // A running process names it, or one is making it this moment: its own, unless
                // nothing can be written there anyway.
                m_writeError = writeErrorIn(QFileInfo(m_path).absolutePath());
                m_held = m_writeError == 0;
            }
            break;
        }
    }
    if (!m_locked && !m_held && m_writeError == 0)
        m_writeError = writeErrorIn(QFileInfo(m_path).absolutePath());
    return m_locked;
}

FileLock::Holder FileLock::holder() const
{
    // Every copy holds flock() on its lock file from the moment it made it until it lets it go
    // (QLockFile does, and so does one taking over a stale lock): a process that has ended holds
    // nothing, on a disk that can only be read too. Opened for reading only, which such a disk
    // allows; this process holds no lock of its own on the file that closing could drop.
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::none : Holder::unknown;
    Holder found = Holder::unknown;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        found = Holder::none;
    else if (errno == EWOULDBLOCK)
        found = Holder::live;
    ::close(fd);
    return found;
}

bool FileLock::isNobodys() const
{
    const QFileInfo file(m_path);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        // A lock that names no process (made, and its process stopped before it wrote its number)
        // is nobody's once it has stayed so a while.
        return file.exists() && file.size() == 0 && file.lastModified().msecsTo(QDateTime::currentDateTime()) > kHalfMadeLockMs;
    // QLockFile takes a lock over from a process that has ended only when it can write a lock of its
    // own for that, which a full disk does not let it.
    return host == QSysInfo::machineHostName() && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int FileLock::removeAbandoned() const
{
    // A running copy holds flock() on its lock file from the moment it made it (and so does one in
    // the middle of taking a stale lock over): held, the file is not ours to remove, whatever it says.
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    int error = 0;
    struct stat opened {};
    struct stat named {};
    // Looked at again under the flock, through what was opened: the file at that name now may be
    // a fresh lock that another copy wrote after it removed the stale one.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
    else if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0 || opened.st_dev != named.st_dev
             || opened.st_ino != named.st_ino || !isNobodys())
        // Changed meanwhile: whoever changed it holds it now.
        error = EWOULDBLOCK;
    else if (::unlink(name.constData()) != 0)
        error = errno;
    ::close(fd);
    return error;
}

bool FileLock::heldElsewhere() const { return !m_locked && m_held; }

QString FileLock::problem() const
{
    if (m_writeError == 0)
        return QStringLiteral("its lock file couldn't be made there");
    return QString::fromLocal8Bit(std::strerror(m_writeError));
}

bool FileLock::diskFull() const { return m_writeError == ENOSPC || m_writeError == EDQUOT; }

void FileLock::unlock()
{
    if (m_locked)
        m_lock->unlock();
    m_locked = false;
}
