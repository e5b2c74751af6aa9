/*
 * Keeps to one running copy with a FileLock on instance.lock in the data folder. The constructor
 * makes the folder and keeps its errno. tryLock tries the folder again while it is still missing,
 * then takes the lock. failureMessage reads both errors to tell another running copy apart from a
 * folder that can't be written.
 */
#include "Services/InstanceLock.h"

#include "Utilities/Brand.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

InstanceLock::InstanceLock(const QString& folder) : m_folder(folder)
{
    m_folderError = FileIO::system().makeFolder(folder);
    m_lock = std::make_unique<FileLock>(QDir(folder).filePath(kFileName));
}

// Defined here, where FileLock is a complete type, because unique_ptr needs the full type to
// delete it.
InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    // A first start: the folder that could not be made is why no lock can be made in it (a full
    // disk), not the folder then missing.
    if (m_folderError != 0 && !QFileInfo(m_folder).isDir())
        m_folderError = FileIO::system().makeFolder(m_folder);
    else
        m_folderError = 0;
    return m_lock->tryLock();
}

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
    // The folder's error comes before the lock's, since a folder that could not be made is why the
    // lock file failed.
    const int error = m_folderError != 0 ? m_folderError : m_lock->writeError();
    const QString why = m_folderError != 0 ? FileIO::describe(m_folderError) : m_lock->problem();
    QString text = QStringLiteral("%1 can't start: its data folder %2 can't be written: %3.").arg(Brand::productName(), folder, why);
    // Only a full disk or a used-up quota gets the advice to make room.
    if (error == ENOSPC || error == EDQUOT)
        text += QStringLiteral(" Make room on that disk, then start %1 again.").arg(Brand::productName());
    return text;
}
