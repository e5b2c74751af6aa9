#include "Persistence/ContextInternals.h"
#include "Persistence/SqliteFailure.h"
#include "Persistence/StoreDamagedError.h"
#include "Persistence/StoreLog.h"

#include <sqlite3.h>

// --- prepared statements ---------------------------------------------------------------

sqlite3_stmt* ModelContext::prepare(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        // A cached statement may still hold its last caller's position and parameters. Resetting
        // it and clearing its bindings lets each caller start from the first row with nothing
        // bound.
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Statements are cached for the life of the context, so they are prepared with the persistent
    // hint.
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // On failure stmt may be null, and finalizing null does nothing.
        sqlite3_finalize(stmt);
        fail(rc, QStringLiteral("The store could not prepare a query"));
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

void ModelContext::stepStatement(sqlite3_stmt* stmt, int& counter, int failAt, const std::function<void()>& failWith)
{
    ++counter;
    // Zero or a negative failAt turns off the simulated failure. With failAt 3, the first two
    // calls step normally; the third resets, runs failWith if it is set, and throws StoreError
    // without stepping.
    if (failAt > 0 && counter == failAt) {
        sqlite3_reset(stmt);
        if (failWith)
            failWith();
        throw StoreError(QStringLiteral("The store could not be saved: simulated write failure."));
    }
    const int rc = sqlite3_step(stmt);
    // The statement is reset after every step, so a row result yields only its first row and the
    // statement is ready for the next bind.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc, QStringLiteral("The store could not be saved"));
}

void ModelContext::fail(int rc, const QString& what)
{
    // For damage the message names the store file rather than `what`.
    if (SqliteFailure::isDamage(rc)) {
        const QString message = SqliteFailure::damagedMessage(filePath());
        markDamaged(message);
        throw StoreDamagedError(message);
    }
    SqliteFailure::raise(m_db, rc, what);
}

void ModelContext::markDamaged(const QString& why)
{
    // Only the first marking is logged, so repeated failures on a damaged store do not flood the
    // log.
    if (!m_damaged)
        qCCritical(lcStore) << "The store file is damaged; no further changes are written:" << why;
    m_damaged = true;
}

QString ModelContext::filePath() const
{
    const char* file = sqlite3_db_filename(m_db, "main");
    // sqlite3_db_filename can return null; that case gives a null QString.
    return file ? QString::fromUtf8(file) : QString();
}

void ModelContext::checkIntegrity()
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &s, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            problems << QString::fromUtf8(text ? text : "");
        }
    }
    sqlite3_finalize(s);
    // If prepare fails, rc keeps its error code and the loop never runs. A finished loop ends with
    // SQLITE_DONE.
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        fail(rc, QStringLiteral("The store could not be checked"));
    // Exactly one row reading ok means healthy. Anything else, including no rows at all, is
    // treated as damage.
    if (problems == QStringList{QStringLiteral("ok")})
        return;
    const QString message = SqliteFailure::damagedMessage(filePath());
    // The log gets the reported problems joined with semicolons, while the thrown message is the
    // general one naming the file.
    markDamaged(problems.join(QLatin1String("; ")));
    throw StoreDamagedError(message);
}
