#include "Services/WorkFolder.h"

#include "Services/BackupLeftovers.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileLock.h"

#include <QDir>
#include <QTemporaryDir>

WorkFolder::WorkFolder(const QString& prefix)
    : m_folder(std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("XXXXXX"))))
{
    if (!m_folder->isValid()) {
        // The system's reason ("No space left on device"), as the folder's making took it.
        m_error = m_folder->errorString();
        return;
    }
    m_lock = std::make_unique<FileLock>(m_folder->filePath(BackupLeftovers::kSnapshotLock));
    if (m_lock->tryLock())
        return;
    // A folder just made is nobody else's: a lock that fails there is a disk that is full, which
    // the lock's own try at writing there has told.
    if (m_lock->heldElsewhere())
        m_error = QStringLiteral("another copy of the application is using it");
    else if (m_lock->writeError() != 0)
        m_error = FileIO::describe(m_lock->writeError());
    else
        m_error = QStringLiteral("its lock file couldn’t be written");
}

QString WorkFolder::notSavedText(const QString& what, const QString& reason)
{
    QString text = what + QStringLiteral(" couldn’t be saved in the temporary folder “") + QDir::toNativeSeparators(QDir::tempPath())
        + QStringLiteral("”: ") + reason;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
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
