#include "Persistence/SqliteTransaction.h"

#include "Persistence/SqliteFailure.h"
#include "Persistence/StoreLog.h"

#include <sqlite3.h>

SqliteTransaction::SqliteTransaction(sqlite3* db, QString failurePrefix) : m_db(db), m_prefix(std::move(failurePrefix))
{
    SqliteFailure::check(m_db, sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), m_prefix);
    m_open = true;
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_open)
        return;
    // SQLite may have rolled back already (after an I/O error or a full disk): nothing left to undo.
    if (sqlite3_get_autocommit(m_db))
        return;
    const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        qCWarning(lcStore) << "Rolling back a failed transaction failed:" << sqlite3_errmsg(m_db);
}

void SqliteTransaction::commit()
{
    SqliteFailure::check(m_db, sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_prefix);
    m_open = false;
}
