#include "Utilities/FileLock.h"

#include <QLockFile>

FileLock::FileLock(const QString& lockFile) : m_lock(std::make_unique<QLockFile>(lockFile))
{
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

FileLock::~FileLock() { unlock(); }

bool FileLock::tryLock()
{
    if (!m_locked)
        m_locked = m_lock->tryLock(0);
    return m_locked;
}

bool FileLock::heldElsewhere() const { return !m_locked && m_lock->error() == QLockFile::LockFailedError; }

void FileLock::unlock()
{
    if (m_locked)
        m_lock->unlock();
    m_locked = false;
}
