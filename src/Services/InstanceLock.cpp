#include "Services/InstanceLock.h"

#include "Utilities/Brand.h"
#include "Utilities/FileLock.h"
#include "Utilities/PrivateFiles.h"

#include <QDir>

InstanceLock::InstanceLock(const QString& folder)
{
    PrivateFiles::makeFolder(folder);
    m_lock = std::make_unique<FileLock>(QDir(folder).filePath(kFileName));
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() { return m_lock->tryLock(); }

void InstanceLock::unlock() { m_lock->unlock(); }

bool InstanceLock::isLocked() const { return m_lock->isLocked(); }

QString InstanceLock::refusalMessage()
{
    return QStringLiteral("%1 is already open on this computer. Switch to its window instead of starting it again.").arg(Brand::productName());
}
