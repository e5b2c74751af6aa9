#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

struct sqlite3_stmt;

// Field values to and from SQLite statements, in the store's stored forms (UUIDs as 16-byte blobs,
// dates as UTC milliseconds).
namespace detail {

void bindNull(sqlite3_stmt*, int);
void bindText(sqlite3_stmt*, int, const QString&);
void bindInt(sqlite3_stmt*, int, qint64);
void bindDouble(sqlite3_stmt*, int, double);
void bindBlob(sqlite3_stmt*, int, const QByteArray&);
void bindUuid(sqlite3_stmt*, int, const QUuid&);
void bindDate(sqlite3_stmt*, int, const QDateTime&);
bool columnIsNull(sqlite3_stmt*, int);
QString columnText(sqlite3_stmt*, int);
qint64 columnInt(sqlite3_stmt*, int);
double columnDouble(sqlite3_stmt*, int);
QByteArray columnBlob(sqlite3_stmt*, int);
QUuid columnUuid(sqlite3_stmt*, int);
QDateTime columnDate(sqlite3_stmt*, int);

} // namespace detail
