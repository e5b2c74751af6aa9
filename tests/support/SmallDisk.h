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
    explicit SmallDisk(qint64 bytes = 256 * 1024)
    {
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        // Private below "/", so the mount is not passed back to the machine's namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            m_problem = QString::fromLocal8Bit(std::strerror(errno));
        else if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0)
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
    }
    // Room again: the fillers go.
    void makeRoom()
    {
        for (int i = 0; i < m_fillers; ++i)
            QFile::remove(path(QStringLiteral("filler-%1").arg(i)));
        m_fillers = 0;
    }
    // Nothing can be written on it any more.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
    int m_fillers = 0;
};
