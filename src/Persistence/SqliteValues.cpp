#include "Persistence/SqliteValues.h"

#include "Persistence/EntityDescriptor.h"
#include "Persistence/SqliteFailure.h"

#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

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

namespace {

thread_local TextSharing* t_textSharing = nullptr;

constexpr int kSharedColumns = 64;
constexpr int kSharedTextBytes = 512;
constexpr std::size_t kSharedTextsPerColumn = 8192;

struct SharedTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

} // namespace

struct TextSharing::Column {
    std::unordered_map<std::string, QString, SharedTextHash, std::equal_to<>> texts;
    std::size_t lookups = 0;
    std::size_t hits = 0;
    bool off = false;
};

TextSharing::TextSharing() : m_previous(t_textSharing) { t_textSharing = this; }

TextSharing::~TextSharing()
{
    t_textSharing = m_previous;
    delete[] m_columns;
}

QString TextSharing::text(int column, const char* utf8, int size)
{
    if (column < 0 || column >= kSharedColumns || size > kSharedTextBytes)
        return QString::fromUtf8(utf8, size);
    if (column >= m_columnCount) {
        auto* wider = new Column[std::size_t(column) + 1];
        for (int i = 0; i < m_columnCount; ++i)
            wider[i] = std::move(m_columns[i]);
        delete[] m_columns;
        m_columns = wider;
        m_columnCount = column + 1;
    }
    Column& c = m_columns[column];
    if (c.off)
        return QString::fromUtf8(utf8, size);
    ++c.lookups;
    const std::string_view bytes(utf8, std::size_t(size));
    if (auto it = c.texts.find(bytes); it != c.texts.end()) {
        ++c.hits;
        return it->second;
    }
    // A column of mostly distinct texts (invoice numbers) is not worth the lookups; one of a few
    // thousand names repeats often enough once the read is long.
    if (c.lookups >= kSharedTextsPerColumn && c.hits * 8 < c.lookups) {
        c.off = true;
        std::unordered_map<std::string, QString, SharedTextHash, std::equal_to<>>().swap(c.texts);
        return QString::fromUtf8(utf8, size);
    }
    QString text = QString::fromUtf8(utf8, size);
    if (c.texts.size() < kSharedTextsPerColumn)
        c.texts.emplace(std::string(bytes), text);
    return text;
}

QString columnText(sqlite3_stmt* s, int c)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    const int n = sqlite3_column_bytes(s, c);
    if (!p)
        return QString();
    if (TextSharing* sharing = t_textSharing)
        return sharing->text(c, p, n);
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
