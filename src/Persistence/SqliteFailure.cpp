#include "Persistence/SqliteFailure.h"

#include "Persistence/StoreBusyError.h"
#include "Persistence/StoreDamagedError.h"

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

void raise(sqlite3* db, int rc, const QString& prefix)
{
    if (isDamage(rc)) {
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        throw StoreDamagedError(damagedMessage(file ? QString::fromUtf8(file) : QString()));
    }
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (isBusy(rc))
        throw StoreBusyError(prefix + QStringLiteral(": ") + detail);
    throw StoreError(prefix + QStringLiteral(": ") + detail);
}

void check(sqlite3* db, int rc, const QString& prefix)
{
    if (rc != SQLITE_OK)
        raise(db, rc, prefix);
}

} // namespace SqliteFailure
