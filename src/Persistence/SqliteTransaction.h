#pragma once

#include <QString>

struct sqlite3;

// One write transaction on a connection: begun on construction, rolled back on destruction unless
// committed, whatever ended the scope. A failed rollback is logged.
class SqliteTransaction {
public:
    // Throws StoreError with `failurePrefix` and SQLite's message when BEGIN fails.
    SqliteTransaction(sqlite3* db, QString failurePrefix);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // Throws StoreError (StoreDamagedError for a damaged file) when COMMIT fails; the destructor
    // then rolls back.
    void commit();

private:
    sqlite3* m_db;
    QString m_prefix;
    bool m_open = false;
};
