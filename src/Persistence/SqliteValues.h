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

// While one is alive on this thread, columnText() hands out one string per distinct text instead
// of one per row: a year of sale lines repeats a few thousand product names and tax mixes. A text
// equal to the column's previous one is handed out again; others are looked up in a fixed table
// kept by the thread across reads (short texts only, a few MiB at most). Columns whose texts
// rarely repeat (invoice numbers) are soon read as they come.
class TextSharing {
public:
    TextSharing();
    ~TextSharing();
    TextSharing(const TextSharing&) = delete;
    TextSharing& operator=(const TextSharing&) = delete;

    QString text(int column, const char* utf8, int size);

private:
    struct Column;
    Column* m_columns = nullptr;  // by result column, made on first use
    int m_columnCount = 0;
    TextSharing* m_previous;
};

// Tests: while on, every text of this thread gets one hash and lands in one pair of slots of the
// table, so only the bytes tell texts apart.
void collideSharedTextsForTests(bool on);

} // namespace detail
