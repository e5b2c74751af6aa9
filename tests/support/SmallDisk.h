#pragma once

// A small file system of the test's own (tmpfs), mounted in a temporary folder, which the test can
// fill to the last byte or make read-only: a full disk as a shop's computer has one. It is mounted
// in a mount namespace of the test's own, so it goes with the test's process however that ends, and
// only the constructing thread and the threads and processes it starts afterwards see it. Mounting
// needs root; where it is not allowed, available() is false and the test says why it skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    // With `entries`, no more than that many files and folders fit either, as on a disk where a
    // new folder or an empty file needs room of its own: once fill() has run, none can be made.
    explicit SmallDisk(qint64 bytes = 256 * 1024, qint64 entries = 0) : m_limitsEntries(entries > 0)
    {
        const QByteArray where = QFile::encodeName(m_dir.path());
        QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (entries > 0)
            options += ",nr_inodes=" + QByteArray::number(entries);
        // Private below "/", so the mount is not passed back to the machine's namespace. Once per
        // thread: the threads it starts afterwards (a pool's) then see every later disk too.
        static thread_local bool ownNamespace = false;
        if (!ownNamespace) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                m_problem = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            ownNamespace = true;
        }
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_problem = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return m_mounted; }
    // Why it could not be mounted.
    const QString& problem() const { return m_problem; }
    QString path(const QString& name = QString()) const { return name.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(name); }

    // Writes a file until not one byte more fits.
    void fill()
    {
        const QByteArray name = QFile::encodeName(path(QStringLiteral("filler-%1").arg(m_fillers++)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'x');
        for (qsizetype size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.constData(), std::size_t(size)) == size) {
            }
        while (::write(fd, "x", 1) == 1) {
        }
        ::close(fd);
        if (!m_limitsEntries)
            return;
        for (;;) {
            const QByteArray entry = QFile::encodeName(path(QStringLiteral("entry-%1").arg(m_entries)));
            const int made = ::open(entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (made < 0)
                break;
            ::close(made);
            ++m_entries;
        }
    }
    // Room again: the fillers go.
    void makeRoom()
    {
        for (int i = 0; i < m_fillers; ++i)
            QFile::remove(path(QStringLiteral("filler-%1").arg(i)));
        m_fillers = 0;
        for (int i = 0; i < m_entries; ++i)
            QFile::remove(path(QStringLiteral("entry-%1").arg(i)));
        m_entries = 0;
    }
    // Nothing can be written on it any more: not even by root, as with a folder's permissions.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
    int m_fillers = 0;
    bool m_limitsEntries = false;
    int m_entries = 0;
};
