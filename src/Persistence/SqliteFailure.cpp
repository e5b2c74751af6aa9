#include "Persistence/SqliteFailure.h"

#include "Persistence/StoreBusyError.h"
#include "Persistence/StoreDamagedError.h"

#include <cstring>
#include <sqlite3.h>

namespace SqliteFailure {

bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString damagedMessage(const QString& path)
{
    return QStringLiteral("The store file %1 is damaged, so Merovant will not save any more changes to it. "
                          "Restore your latest backup to go on working.")
        .arg(path);
}

QString detail(sqlite3* db, int rc)
{
    // SQLite calls a refused write a "disk I/O error" whatever the system said (a file over its
    // size limit: "File too large"); the system's words tell the person what happened. The store
    // file's own last failed read or write says it best: what SQLite kept of errno may come from a
    // call made after it (the rollback).
    if ((rc & 0xff) == SQLITE_IOERR && db) {
        int error = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK || error == 0)
            error = sqlite3_system_errno(db);
        if (error != 0)
            return QString::fromLocal8Bit(std::strerror(error));
    }
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

void raise(sqlite3* db, int rc, const QString& prefix)
{
    if (isDamage(rc)) {
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        throw StoreDamagedError(damagedMessage(file ? QString::fromUtf8(file) : QString()));
    }
    if (isBusy(rc))
        throw StoreBusyError(prefix + QStringLiteral(": ") + detail(db, rc));
    throw StoreError(prefix + QStringLiteral(": ") + detail(db, rc));
}

void check(sqlite3* db, int rc, const QString& prefix)
{
    if (rc != SQLITE_OK)
        raise(db, rc, prefix);
}

} // namespace SqliteFailure
