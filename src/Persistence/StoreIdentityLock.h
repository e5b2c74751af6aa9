#pragma once

#include <QString>

// The lock by a store file's identity (its device and inode): whatever name the file is reached
// by — a hard link in another folder, another account's or another data folder's copy of the
// application — a second open of the same file finds it held. The lock beside the store, by its
// path, cannot: each hard link has a path, and a folder, of its own.
//
// It is a lock of the open file description (F_OFD_SETLK) on one byte of the store file itself,
// past the bytes SQLite locks, so no lock file goes with it and it ends with the process that held
// it. Closing any descriptor of a file drops every lock SQLite holds on it, so the descriptor is
// opened before SQLite opens the file and closed after SQLite has closed it, and a second open in
// this process is refused by stat() alone, before any descriptor of the file is opened.
class StoreIdentityLock {
public:
    enum class Result {
        taken,
        // This process or another one holds the file open.
        heldElsewhere,
        // The file could not be opened or locked here (a file system without locks, say).
        unavailable,
    };

    explicit StoreIdentityLock(QString storePath);
    ~StoreIdentityLock();
    StoreIdentityLock(const StoreIdentityLock&) = delete;
    StoreIdentityLock& operator=(const StoreIdentityLock&) = delete;

    // Never waits. The file must exist.
    Result tryLock();
    bool isLocked() const { return m_fd >= 0; }
    // Lets go: closes the descriptor. Only once SQLite has closed the file.
    void unlock();
    // Why the last tryLock() gave `unavailable`.
    const QString& problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
    int m_fd = -1;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};
