#pragma once

// Store files as the release before left them, and what a store file says of its tables and its
// version, read through a connection of its own.

#include "support/TestSupport.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <vector>

// The rows of a query's first column as text, read with a connection of its own; `values` are
// bound to ?1, ?2, ….
inline QStringList storeTextColumn(const QString& path, const QString& sql, const QStringList& values = {})
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr) == SQLITE_OK) {
            std::vector<QByteArray> texts;
            for (const QString& v : values)
                texts.push_back(v.toUtf8());
            for (std::size_t i = 0; i < texts.size(); ++i)
                sqlite3_bind_text(s, int(i) + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                out << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// The columns of a table as the file declares them, "name TYPE" ("name" alone for a column of no
// declared type), in the file's order.
inline QStringList storeColumnsOf(const QString& path, const QString& table)
{
    return storeTextColumn(path, QStringLiteral("SELECT trim(name || ' ' || type) FROM pragma_table_info(?1) ORDER BY cid"), {table});
}

// The version a store file records, in its table and in its header: "1.0.0 10000".
inline QString recordedStoreVersion(const QString& path)
{
    const QStringList row = storeTextColumn(path, QStringLiteral("SELECT value FROM dravik_meta WHERE key = 'schemaVersion'"));
    const QStringList header = storeTextColumn(path, QStringLiteral("PRAGMA user_version"));
    return row.join(QLatin1Char(',')) + QLatin1Char(' ') + header.join(QLatin1Char(','));
}

// The sale-line columns the release before did not have.
inline const QStringList kSaleLineShareColumns{QStringLiteral("sharedGoods"), QStringLiteral("sharedDiscount"), QStringLiteral("sharedTax"),
                                               QStringLiteral("sharedLeviesRaw"), QStringLiteral("sharedPoints")};

// Turns a store file written here into one as the release before wrote it: sale lines without
// their shares, version 1.0.0. The file must not be open.
inline void makeStoreOfTheReleaseBefore(const QString& path)
{
    QString sql;
    for (const QString& column : kSaleLineShareColumns)
        sql += QStringLiteral("ALTER TABLE \"SaleItem\" DROP COLUMN \"%1\";").arg(column);
    sql += QStringLiteral("UPDATE dravik_meta SET value = '1.0.0' WHERE key = 'schemaVersion'; PRAGMA user_version = 10000;");
    execSql(path, sql);
}
