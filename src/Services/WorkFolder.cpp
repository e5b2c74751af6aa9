#include "Services/WorkFolder.h"

#include "Services/BackupLeftovers.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/FileLock.h"
#include "Utilities/OutputFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>

namespace {

// Why a lock file could not be made in a folder of our own: what writing a file there says.
QString whyNoLockFile(const QString& folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("write-check"));
    QString reason;
    try {
        OutputFile file(FileIO::system(), probe, true);
        file.write(QByteArray(4096, ' '));
        file.flushToDisk();
        file.close();
    } catch (const FileIOError& e) {
        reason = e.message();
    }
    FileIO::system().remove(probe);
    return reason.isEmpty() ? QStringLiteral("its lock file couldn’t be written") : reason;
}

} // namespace

WorkFolder::WorkFolder(const QString& prefix)
    : m_folder(std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("XXXXXX"))))
{
    // The system's reason, taken before anything else can change it.
    const int error = errno;
    if (!m_folder->isValid()) {
        m_error = FileIO::describe(error ? error : EIO);
        return;
    }
    m_lock = std::make_unique<FileLock>(m_folder->filePath(BackupLeftovers::kSnapshotLock));
    if (m_lock->tryLock())
        return;
    // A folder just made is nobody else's: a lock that fails there is a disk that is full.
    m_error = m_lock->heldElsewhere() ? QStringLiteral("another copy of the application is using it") : whyNoLockFile(m_folder->path());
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
