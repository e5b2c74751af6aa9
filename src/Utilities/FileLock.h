#pragma once

#include <QString>
#include <memory>

class QLockFile;

// A lock file that says "a running copy is using this": taken before the thing it guards is
// made, let go once it is finished with. A lock whose process has ended (a crash, a kill) is
// taken over, however old, and so is an empty one a stopped process left half-made; a lock of a
// running process never is.
class FileLock {
public:
    explicit FileLock(const QString& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // True when this object holds the lock (now or already). Never waits.
    bool tryLock();
    // After a failed tryLock(): a live process holds it (rather than the lock file not being
    // possible there at all, in a read-only folder or on a full disk say, also where a process that
    // has ended left its lock file behind).
    bool heldElsewhere() const;
    // After a failed tryLock() that heldElsewhere() does not explain: the system's error number of
    // writing beside the lock file (ENOSPC for a full disk, EROFS for one that can only be read),
    // 0 when that could not be told.
    int writeError() const { return m_writeError; }
    // The same in the system's words ("No space left on device"), to follow a colon.
    QString problem() const;
    bool diskFull() const;
    // Lets go and removes the lock file.
    void unlock();
    bool isLocked() const { return m_locked; }

private:
    enum class Holder { none, live, unknown };
    // Whether a live process holds the lock file's flock() (as every copy holding it does).
    Holder holder() const;
    // Whether the lock file there is left by a process that has ended, or half-made by one.
    bool isNobodys() const;
    // Removes the lock file when, under its flock, it is still nobody's: 0 when it is gone,
    // EWOULDBLOCK when another process holds it or it changed meanwhile, else the errno of
    // removing it (EROFS on a disk that can only be read).
    int removeAbandoned() const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
    bool m_held = false;
    int m_writeError = 0;
};
