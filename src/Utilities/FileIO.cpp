/*
 * Thin wrappers over POSIX calls. Each reports failure as an errno value and success as 0, and
 * paths go through QFile::encodeName. The descriptor from openForWriting is the one writeAt,
 * truncate, sync, setPermissions and close take. Files are created with mode 0600 and folders with
 * 0700, and system() hands out one shared instance.
 */
#include "Utilities/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

FileIO& FileIO::system()
{
    static FileIO io;
    return io;
}

QString FileIO::describe(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

int FileIO::openForWriting(const QString& path, bool exclusive, int& fd)
{
    const QByteArray name = QFile::encodeName(path);
    // Exclusive adds O_EXCL, so an existing file fails with EEXIST. Otherwise O_TRUNC empties it.
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    do {
        fd = ::open(name.constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    // An emptied file that existed before keeps its mode: make it private as well.
    if (::fchmod(fd, 0600) != 0) {
        // errno is saved first, because close may overwrite it.
        const int error = errno;
        ::close(fd);
        fd = -1;
        return error;
    }
    return 0;
}

int FileIO::writeAt(int fd, qint64 offset, const char* data, qint64 size)
{
    while (size > 0) {
        // Writes at most 1 GiB per call. pwrite may write fewer bytes than asked, so data, size
        // and offset all advance by n and the loop goes on.
        const ssize_t n = ::pwrite(fd, data, std::size_t(std::min<qint64>(size, 1 << 30)), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of zero bytes would repeat forever, so it is reported as EIO.
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
        offset += n;
    }
    return 0;
}

int FileIO::truncate(int fd, qint64 size) { return ::ftruncate(fd, off_t(size)) == 0 ? 0 : errno; }

int FileIO::sync(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int FileIO::close(int fd)
{
    // Linux releases the descriptor even when close reports an error: never retry it.
    return ::close(fd) == 0 ? 0 : errno;
}

int FileIO::setPermissions(int fd, unsigned mode) { return ::fchmod(fd, mode_t(mode)) == 0 ? 0 : errno; }

int FileIO::replace(const QString& from, const QString& to)
{
    // rename replaces an existing target in one step within the same file system.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

int FileIO::renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // Errors such as EEXIST are returned as they are. Only errors meaning the flag is unsupported
    // try the fallbacks.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    // File systems without that flag (some USB drives): a hard link refuses an existing name.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return 0;
    }
    const int linkError = errno;
    if (linkError == EEXIST)
        return EEXIST;
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP)
        return linkError;
    // Neither is available (FAT): look, then move. Only another process could slip in between.
    struct stat st;
    // lstat also counts a dangling symbolic link at the target as taken.
    if (::lstat(b.constData(), &st) == 0)
        return EEXIST;
    return ::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
}

int FileIO::syncDirectory(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Flushing the folder makes the names created or renamed in it durable.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems cannot flush a folder; the data themselves were flushed.
    if (error == EINVAL || error == ENOTSUP)
        error = 0;
    ::close(fd);
    return error;
}

int FileIO::makeFolder(const QString& folder)
{
    // The path is made absolute and cleaned, so the loop can build each level from the root down.
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString path;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) == 0)
            continue;
        const int error = errno;
        struct stat st;
        // An existing folder counts as made. An existing file at that name is reported as ENOTDIR.
        if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

int FileIO::remove(const QString& path)
{
    // A file that is already gone counts as removed.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int FileIO::removeFolder(const QString& path)
{
    QDir dir(path);
    if (!dir.exists())
        return 0;
    // QDir gives no errno, so any failure is reported as EIO.
    return dir.removeRecursively() ? 0 : EIO;
}

int FileIO::moveToTrash(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return ENOENT;
    // A failure to trash gives no errno either, so it is reported as EACCES.
    return file.moveToTrash() ? 0 : EACCES;
}

std::optional<qint64> FileIO::freeSpace(const QString& folder)
{
    struct statvfs st;
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return std::nullopt;
    // Multiplies the blocks available to unprivileged users by the fragment size, giving bytes.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool FileIO::isWritableFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Creating entries in a folder needs both write and search permission.
    return ::access(name.constData(), W_OK | X_OK) == 0;
}
