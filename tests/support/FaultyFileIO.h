#pragma once

#include "Utilities/FileIO.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// File operations that fail where a test says: a disk that fills up after so many bytes, a
// flush or a rename that is refused, a folder that cannot be changed, a process that stops at
// its n-th operation. Files really are written while nothing fails. SQLite's copies made
// through sqliteVfsName() count against the same disk (and the same operations).
class FaultyFileIO : public FileIO {
public:
    enum class Op { open, write, truncate, sync, close, rename, syncDirectory, makeFolder, remove, trash };

    FaultyFileIO();
    ~FaultyFileIO() override;

    // Bytes that may still be written before writes fail with ENOSPC; none is unlimited.
    std::optional<qint64> diskSpace;
    // The n-th (from 1) operation of a kind fails with the errno.
    struct Failure {
        Op op;
        int nth;
        int error;
    };
    std::vector<Failure> failures;
    // Called before every operation with its running number (from 1); may end the process.
    std::function<void(qint64 number, Op op)> beforeOperation;
    // What freeSpace() reports; none means the disk's own figure, or diskSpace when set.
    std::optional<qint64> reportedFreeSpace;
    // Folders whose files cannot be moved to the Trash and which are not writable.
    QSet<QString> readOnlyFolders;
    // Where "the Trash" is; moved files land here.
    QString trashFolder;
    QStringList trashed;

    int openForWriting(const QString& path, bool exclusive, int& fd) override;
    int writeAt(int fd, qint64 offset, const char* data, qint64 size) override;
    int truncate(int fd, qint64 size) override;
    int sync(int fd) override;
    int close(int fd) override;
    int renameNoReplace(const QString& from, const QString& to) override;
    int replace(const QString& from, const QString& to) override;
    int syncDirectory(const QString& folder) override;
    int makeFolder(const QString& folder) override;
    int remove(const QString& path) override;
    int moveToTrash(const QString& path) override;
    std::optional<qint64> freeSpace(const QString& folder) override;
    bool isWritableFolder(const QString& path) override;
    QByteArray sqliteVfsName() const override;

    // Counts an operation; the errno it must fail with, or 0. Used by the SQLite layer too.
    int enter(Op op);
    // Takes `size` bytes of the disk; ENOSPC when they are not there.
    int consume(qint64 size);
    qint64 operations() const { return m_operations; }
    qint64 bytesWritten() const { return m_written; }

private:
    qint64 m_operations = 0;
    qint64 m_written = 0;
    std::vector<int> m_counts;
};
