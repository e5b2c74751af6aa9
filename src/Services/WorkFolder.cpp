#include "Services/WorkFolder.h"

#include "Services/BackupLeftovers.h"
#include "Utilities/FileLock.h"

#include <QDir>
#include <QTemporaryDir>

WorkFolder::WorkFolder(const QString& prefix)
    : m_folder(std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("XXXXXX"))))
{
    if (!m_folder->isValid()) {
        m_error = m_folder->errorString();
        return;
    }
    m_lock = std::make_unique<FileLock>(m_folder->filePath(BackupLeftovers::kSnapshotLock));
    if (!m_lock->tryLock())
        m_error = QStringLiteral("the work folder is in use.");
}

WorkFolder::~WorkFolder()
{
    // Unlocked first: the folder's removal then takes the lock file with it, and a sweep that
    // comes between finds a folder just touched, which it leaves.
    m_lock.reset();
}

bool WorkFolder::isValid() const { return m_error.isEmpty(); }

QString WorkFolder::errorString() const { return m_error; }

QString WorkFolder::path() const { return m_folder->path(); }

QString WorkFolder::filePath(const QString& name) const { return m_folder->filePath(name); }
