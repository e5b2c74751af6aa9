#pragma once

#include <QString>
#include <memory>

class FileLock;

// One running copy of the application per user: a lock file in the data folder. A lock left by
// a copy that ended without releasing it (a crash) is taken over.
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

private:
    std::unique_ptr<FileLock> m_lock;
};
