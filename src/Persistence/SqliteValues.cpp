#include "Persistence/SqliteValues.h"

#include "Persistence/EntityDescriptor.h"
#include "Persistence/SqliteFailure.h"

#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace detail {

namespace {

// A bind fails only for a value SQLite cannot hold (too large) or without memory; either way
// the statement must not run with the parameter left as it was.
void checkBind(sqlite3_stmt* s, int rc)
{
    if (rc != SQLITE_OK)
        SqliteFailure::raise(sqlite3_db_handle(s), rc, QStringLiteral("The store could not take a value"));
}

} // namespace

void bindNull(sqlite3_stmt* s, int i) { checkBind(s, sqlite3_bind_null(s, i)); }

void bindText(sqlite3_stmt* s, int i, const QString& v)
{
    const QByteArray utf8 = v.toUtf8();
    checkBind(s, sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void bindInt(sqlite3_stmt* s, int i, qint64 v) { checkBind(s, sqlite3_bind_int64(s, i, v)); }
void bindDouble(sqlite3_stmt* s, int i, double v) { checkBind(s, sqlite3_bind_double(s, i, v)); }

void bindBlob(sqlite3_stmt* s, int i, const QByteArray& v)
{
    // An empty blob must stay a (zero-length) value, not NULL.
    checkBind(s, sqlite3_bind_blob(s, i, v.isEmpty() ? "" : v.constData(), int(v.size()), SQLITE_TRANSIENT));
}

void bindUuid(sqlite3_stmt* s, int i, const QUuid& v)
{
    const QByteArray bytes = v.toRfc4122();
    checkBind(s, sqlite3_bind_blob(s, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
}

void bindDate(sqlite3_stmt* s, int i, const QDateTime& v)
{
    if (!v.isValid())
        bindNull(s, i);
    else
        bindInt(s, i, v.toMSecsSinceEpoch());
}

bool columnIsNull(sqlite3_stmt* s, int c) { return sqlite3_column_type(s, c) == SQLITE_NULL; }

QString columnText(sqlite3_stmt* s, int c)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    const int n = sqlite3_column_bytes(s, c);
    if (!p)
        return QString();
    // Loading a type reads the same short texts row after row (a line's type, unit and tax mix, a
    // payment's method): handing out the previous row's string shares it instead of allocating.
    struct Last {
        std::string bytes;
        QString text;
    };
    thread_local std::array<Last, 64> last;
    if (c < 0 || c >= int(last.size()) || n > 512)
        return QString::fromUtf8(p, n);
    Last& l = last[std::size_t(c)];
    if (!l.text.isNull() && l.bytes.size() == std::size_t(n) && std::memcmp(l.bytes.data(), p, std::size_t(n)) == 0)
        return l.text;
    l.bytes.assign(p, std::size_t(n));
    l.text = QString::fromUtf8(p, n);
    return l.text;
}

qint64 columnInt(sqlite3_stmt* s, int c) { return sqlite3_column_int64(s, c); }
double columnDouble(sqlite3_stmt* s, int c) { return sqlite3_column_double(s, c); }

QByteArray columnBlob(sqlite3_stmt* s, int c)
{
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, c));
    const int n = sqlite3_column_bytes(s, c);
    return p ? QByteArray(p, n) : QByteArray("");
}

QUuid columnUuid(sqlite3_stmt* s, int c)
{
    if (sqlite3_column_type(s, c) == SQLITE_TEXT)
        return QUuid::fromString(columnText(s, c));
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, c));
    const int n = sqlite3_column_bytes(s, c);
    if (!p || n != 16)
        return QUuid();
    return QUuid::fromRfc4122(QByteArrayView(p, n));
}

QDateTime columnDate(sqlite3_stmt* s, int c)
{
    if (sqlite3_column_type(s, c) == SQLITE_NULL)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, c), Qt::UTC);
}

} // namespace detail

int EntityDescriptor::attributeIndex(const QString& n) const
{
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].name == n)
            return int(i);
    return -1;
}

int EntityDescriptor::linkIndex(const QString& n) const
{
    for (std::size_t i = 0; i < links.size(); ++i)
        if (links[i].name == n)
            return int(i);
    return -1;
}

const AttributeDescriptor* EntityDescriptor::attribute(const QString& n) const
{
    const int i = attributeIndex(n);
    return i < 0 ? nullptr : &attributes[std::size_t(i)];
}

const LinkDescriptor* EntityDescriptor::link(const QString& n) const
{
    const int i = linkIndex(n);
    return i < 0 ? nullptr : &links[std::size_t(i)];
}
