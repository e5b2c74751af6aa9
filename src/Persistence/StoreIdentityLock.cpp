#include "Persistence/StoreIdentityLock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// SQLite locks the byte at 1 GiB and the 511 after it; this one is never among them.
constexpr off_t kIdentityLockByte = 0x40000000 + 0x400;

using FileIdentity = std::pair<unsigned long long, unsigned long long>;

// The files this process holds by identity: a second open here is refused without opening (and
// then closing) a descriptor of a file SQLite has open.
std::mutex& heldIdentitiesMutex()
{
    static std::mutex m;
    return m;
}

std::set<FileIdentity>& heldIdentities()
{
    static std::set<FileIdentity> held;
    return held;
}

bool identityHeldHere(const FileIdentity& id)
{
    std::lock_guard<std::mutex> guard(heldIdentitiesMutex());
    return heldIdentities().count(id) > 0;
}

// A write lock on that byte.
struct flock identityLockRange()
{
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kIdentityLockByte;
    range.l_len = 1;
    return range;
}

} // namespace

StoreIdentityLock::StoreIdentityLock(QString storePath) : m_path(std::move(storePath)) {}

StoreIdentityLock::~StoreIdentityLock() { unlock(); }

StoreIdentityLock::Result StoreIdentityLock::tryLock()
{
    if (m_fd >= 0)
        return Result::taken;
    m_problem.clear();
    const QByteArray name = QFile::encodeName(m_path);
    struct stat byName;
    if (::stat(name.constData(), &byName) != 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return Result::unavailable;
    }
    if (identityHeldHere({byName.st_dev, byName.st_ino}))
        return Result::heldElsewhere;

    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return Result::unavailable;
    }
    // What was opened, should the name have been pointed elsewhere since stat().
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return Result::unavailable;
    }
    const FileIdentity id{opened.st_dev, opened.st_ino};
    std::lock_guard<std::mutex> guard(heldIdentitiesMutex());
    if (heldIdentities().count(id) > 0) {
        ::close(fd);
        return Result::heldElsewhere;
    }
    struct flock range = identityLockRange();
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        const int error = errno;
        // No connection of this process has the file (the list above says so): closing drops no
        // lock of SQLite's.
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return Result::heldElsewhere;
        m_problem = QString::fromLocal8Bit(std::strerror(error));
        return Result::unavailable;
    }
    heldIdentities().insert(id);
    m_fd = fd;
    m_device = id.first;
    m_inode = id.second;
    return Result::taken;
}

void StoreIdentityLock::unlock()
{
    if (m_fd < 0)
        return;
    std::lock_guard<std::mutex> guard(heldIdentitiesMutex());
    // The lock goes with the last descriptor of its open file description.
    ::close(m_fd);
    m_fd = -1;
    heldIdentities().erase({m_device, m_inode});
}
