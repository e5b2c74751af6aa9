#include "Services/InstanceLock.h"

#include "Utilities/Brand.h"
#include "Utilities/PrivateFiles.h"

#include <QDir>
#include <QLockFile>

InstanceLock::InstanceLock(const QString& folder)
{
    PrivateFiles::makeFolder(folder);
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(kFileName));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() { unlock(); }

bool InstanceLock::tryLock()
{
    if (!m_locked)
        m_locked = m_lock->tryLock(0);
    return m_locked;
}

void InstanceLock::unlock()
{
    if (m_locked)
        m_lock->unlock();
    m_locked = false;
}

QString InstanceLock::refusalMessage()
{
    return QStringLiteral("%1 is already open on this computer. Switch to its window instead of starting it again.").arg(Brand::productName());
}
