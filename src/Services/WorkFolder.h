#pragma once

#include <QString>
#include <memory>

class FileLock;
class QTemporaryDir;

// A private folder (mode 0700) in the temporary folder for files that hold store data while one
// job uses them ("<prefix>XXXXXX": a backup's snapshot, a print job's PDF or raw job), locked
// ("work.lock") while it lives, so a start-up of any copy removes what a killed program left
// (BackupLeftovers) and never a folder a running copy uses. It goes with everything in it when
// this goes.
class WorkFolder {
public:
    // The prefix is one of BackupLeftovers' (kSnapshotPrefix, kPrintPrefix).
    explicit WorkFolder(const QString& prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // False when it could not be made or locked; errorString() then gives the system's reason
    // ("No space left on device"), or says that another copy holds it.
    bool isValid() const;
    QString errorString() const;

    // "<what> couldn’t be saved in the temporary folder “/tmp”: <reason>." — what the screens
    // say when a work file cannot be made.
    static QString notSavedText(const QString& what, const QString& reason);
    // Empty when it could not be made.
    QString path() const;
    QString filePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FileLock> m_lock;
    QString m_error;
};
