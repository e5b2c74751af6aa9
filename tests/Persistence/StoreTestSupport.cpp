/*
 * Turns store contents into string lists that tests compare line for line. memorySnapshot reads
 * records through a ModelContext. fileSnapshot reads rows straight from the SQLite file on its own
 * read-only connection. describeValue gives both snapshots one text form for values. Because the
 * lists are compared in order, their line order comes from schema order, fetchRecords, table names
 * and rowid. leaveStaleLock writes a lock file the way an ended process would leave one.
 */
#include "Persistence/StoreTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

// Tries each alternative in turn; a Value holding none of those listed yields "?".
QString describeValue(const Value& v)
{
    if (std::holds_alternative<std::monostate>(v))
        return QStringLiteral("none");
    if (auto p = std::get_if<bool>(&v))
        return *p ? QStringLiteral("true") : QStringLiteral("false");
    if (auto p = std::get_if<qint64>(&v))
        return QString::number(*p);
    if (auto p = std::get_if<double>(&v)) {
        // Prints the raw bits, so 0.0 and -0.0 print differently and NaNs compare. For example,
        // 1.0 prints as double:3ff0000000000000.
        quint64 bits = 0;
        std::memcpy(&bits, p, sizeof bits);
        return QStringLiteral("double:%1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    // The quotes tell empty text ("") apart from the monostate, which prints as none.
    if (auto p = std::get_if<QString>(&v))
        return QLatin1Char('"') + *p + QLatin1Char('"');
    if (auto p = std::get_if<QByteArray>(&v))
        return QStringLiteral("bytes:") + QString::fromLatin1(p->toHex());
    if (auto p = std::get_if<QUuid>(&v))
        return p->toString();
    if (auto p = std::get_if<QDateTime>(&v))
        return p->isValid() ? QStringLiteral("ms:%1").arg(p->toMSecsSinceEpoch()) : QStringLiteral("invalid-date");
    // Links print by storage key, for example #12, because pointers differ between contexts and
    // reopened stores while keys do not.
    if (auto p = std::get_if<Record*>(&v))
        return *p ? QStringLiteral("#%1").arg((*p)->storageKey()) : QStringLiteral("#none");
    return QStringLiteral("?");
}

QStringList memorySnapshot(ModelContext& ctx, MemberOrder order)
{
    QStringList out;
    // Collections are read below without going through the record, so load every type first.
    for (const EntityDescriptor* e : ctx.schema().entities)
        ctx.ensureLoaded(*e);
    // One line per record: the type name, the key, then attributes and links in descriptor order,
    // joined by spaces.
    for (const EntityDescriptor* e : ctx.schema().entities) {
        for (Record* r : ctx.fetchRecords(*e, {}, {}, {})) {
            QStringList parts{e->name, QString::number(r->storageKey())};
            for (const auto& a : e->attributes)
                parts << a.name + QLatin1Char('=') + describeValue(a.get(*r));
            for (const auto& l : e->links) {
                if (l.kind == LinkDescriptor::ToOne) {
                    parts << l.name + QLatin1Char('=') + describeValue(r->valueOf(l.name));
                } else {
                    std::vector<qint64> members;
                    for (Record* m : l.many(*r))
                        members.push_back(m->storageKey());
                    // AsIs keeps the collection's own order, so tests can check ordering; ByKey
                    // sorts it for tests where that order is not fixed.
                    if (order == MemberOrder::ByKey)
                        std::sort(members.begin(), members.end());
                    QStringList keys;
                    for (qint64 k : members)
                        keys << QString::number(k);
                    parts << l.name + QStringLiteral("=[") + keys.join(QLatin1Char(',')) + QLatin1Char(']');
                }
            }
            out << parts.join(QLatin1Char(' '));
        }
    }
    return out;
}

namespace {

// Renders a column by its SQLite storage class. Floats go through describeValue, so a REAL in the
// file and a double in memory print the same bits.
QString describeColumn(sqlite3_stmt* s, int c)
{
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL: return QStringLiteral("NULL");
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(s, c));
    case SQLITE_FLOAT: return describeValue(Value(sqlite3_column_double(s, c)));
    case SQLITE_TEXT:
        return QLatin1Char('"') + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c))
            + QLatin1Char('"');
    default: {
        // sqlite3_column_blob returns null for a zero-length blob, so an empty blob renders as
        // x''.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, c));
        return QStringLiteral("x'") + QString::fromLatin1(QByteArray(p ? p : "", sqlite3_column_bytes(s, c)).toHex()) + QLatin1Char('\'');
    }
    }
}

} // namespace

QStringList fileSnapshot(const QString& path)
{
    QStringList out;
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // On failure the test is marked failed but goes on with an empty list. The handle is closed
    // anyway, because SQLite may allocate one even when the open fails.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.constData();
        sqlite3_close(db);
        return out;
    }
    QStringList tables;
    sqlite3_stmt* s = nullptr;
    // Tables come back in name order. SQLite's internal tables, such as sqlite_sequence, are
    // included when present.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QString& t : tables) {
        // The table name is double-quoted, so names that are SQL keywords still parse. Ordering by
        // rowid keeps row order independent of the query plan.
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            // Tables without rowid are not used by the store.
            ADD_FAILURE() << "cannot read table " << t.toStdString();
            continue;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList cols{t};
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                cols << QString::fromUtf8(sqlite3_column_name(s, c)) + QLatin1Char('=') + describeColumn(s, c);
            out << cols.join(QLatin1Char(' '));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

void leaveStaleLock(const QString& storePath)
{
    // QLockFile's own format: the process id, the application name and the host name. No process
    // runs with an id this high.
    QFile lock(ModelContainer::lockFilePath(storePath));
    // Truncate replaces any existing lock content completely. If the open fails, ASSERT_TRUE
    // returns from this function before writing.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray("2147480000\n") + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}
