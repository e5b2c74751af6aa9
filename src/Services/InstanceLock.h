#pragma once

#include <QString>
#include <memory>

class FileLock;

// One running copy of the application per user: a lock file in the data folder. A lock left by
// a copy that ended without releasing it (a crash) is taken over. A lock that cannot be made at
// all (a full disk) is told as that, not as another copy running.
class InstanceLock {
public:
    static inline const QString kFileName = QStringLiteral("instance.lock");

    explicit InstanceLock(const QString& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this copy holds the lock (now or already).
    bool tryLock();
    void unlock();
    bool isLocked() const;

    // What the second copy says before it quits.
    static QString refusalMessage();
    // What this copy says before it quits after a failed tryLock(): refusalMessage() only when
    // another running copy holds the lock; otherwise why it could not be taken, in the system's
    // words ("No space left on device", "Read-only file system").
    QString failureMessage() const;

private:
    QString m_folder;
    // The errno of making the folder, 0 once it is there.
    int m_folderError = 0;
    std::unique_ptr<FileLock> m_lock;
};
