#include "Services/InstanceLock.h"

#include "Utilities/Brand.h"
#include "Utilities/FileLock.h"
#include "Utilities/PrivateFiles.h"

#include <QDir>

InstanceLock::InstanceLock(const QString& folder) : m_folder(folder)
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

QString InstanceLock::failureMessage() const
{
    if (m_lock->heldElsewhere())
        return refusalMessage();
    const QString folder = QDir::toNativeSeparators(m_folder);
    if (m_lock->diskFull())
        return QStringLiteral("%1 can't start: the disk that holds its data (%2) is full. Make room on that disk, then start %1 again.")
            .arg(Brand::productName(), folder);
    return QStringLiteral("%1 can't start: its data folder %2 can't be written, as %3.").arg(Brand::productName(), folder, m_lock->problem());
}
