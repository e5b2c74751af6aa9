#include "Persistence/ContextInternals.h"

#include <sqlite3.h>

// --- prepared statements ---------------------------------------------------------------

sqlite3_stmt* ModelContext::prepare(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        throw StoreError(QStringLiteral("The store could not prepare a query: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

void ModelContext::stepStatement(sqlite3_stmt* stmt, int& counter)
{
    ++counter;
    if (m_failAtStatement > 0 && counter == m_failAtStatement) {
        sqlite3_reset(stmt);
        throw StoreError(QStringLiteral("The store could not be saved: simulated write failure."));
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw StoreError(QStringLiteral("The store could not be saved: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
}
