#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The file operations that backups and restores make, one call each, every result checked by
// the caller. The system implementation calls the operating system; tests put in one that fails
// any step (disk full, a failed flush) or stops the process there. Results are 0 or an errno.
class FileIO {
public:
    virtual ~FileIO() = default;

    // The operating system's own.
    static FileIO& system();

    // A new file for writing, readable and writable by its owner only (0600). With `exclusive`
    // an existing file is an error (EEXIST); otherwise it is emptied.
    virtual int openForWriting(const QString& path, bool exclusive, int& fd);
    // Writes all bytes at the offset (a short write is retried; it never reports success for
    // less).
    virtual int writeAt(int fd, qint64 offset, const char* data, qint64 size);
    virtual int truncate(int fd, qint64 size);
    // Flushes the file's data and size to the disk.
    virtual int sync(int fd);
    virtual int close(int fd);

    // Sets the permission bits of an open file.
    virtual int setPermissions(int fd, unsigned mode);

    // Moves a file to a name where nothing exists yet; never replaces what is there (EEXIST).
    virtual int renameNoReplace(const QString& from, const QString& to);
    // Moves a file over another in one step: the name holds the old file or the new, never neither.
    virtual int replace(const QString& from, const QString& to);
    // Makes the names in a folder (a new or renamed file) durable.
    virtual int syncDirectory(const QString& folder);
    // Creates the folder and missing parents with mode 0700; an existing folder is fine.
    virtual int makeFolder(const QString& folder);
    // ENOENT for a missing file counts as done.
    virtual int remove(const QString& path);
    virtual int removeFolder(const QString& path);
    virtual int moveToTrash(const QString& path);

    // Bytes the current user may still write in the folder; none when it cannot be told.
    virtual std::optional<qint64> freeSpace(const QString& folder);
    // The folder exists (a link to one counts) and the current user may write into it.
    virtual bool isWritableFolder(const QString& path);

    // Name of the SQLite file layer for copies made by SQLite; empty means SQLite's default.
    virtual QByteArray sqliteVfsName() const { return {}; }

    // The system's description of an errno.
    static QString describe(int error);
};
