#include "Persistence/SqliteValues.h"

#include "Persistence/EntityDescriptor.h"
#include "Persistence/SqliteFailure.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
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

namespace {

thread_local TextSharing* t_textSharing = nullptr;

constexpr int kSharedColumns = 64;
constexpr int kSharedTextBytes = 512;
// A column's previous text is kept to compare when it is at most this long (a tax mix fits).
constexpr int kPreviousBytes = 64;
// Texts up to this long are kept in the thread's table; longer ones are converted as they come.
constexpr int kSlotBytes = 60;
// 16384 pairs of 96-byte slots (3 MiB) plus the strings they hold: room for two columns of a few
// thousand names each; a text meeting another in its pair's first slot still has the second.
constexpr int kSetBits = 14;
// A column is judged early, after this many table lookups: invoice numbers never hit, while
// a few thousand names have already repeated a few dozen times, and even a catalogue of tens
// of thousands a few times ...
constexpr std::uint64_t kFirstJudgement = 1024;
// ... and again once the read is long enough for most names to have repeated.
constexpr std::uint64_t kSecondJudgement = 8192;

// One slot of the thread's table: a text's bytes and the string made from them. A hit on a
// name or a code (up to 28 bytes) in a pair's first slot reads one cache line.
struct SharedTextSlot {
    std::uint64_t hash = 0;
    QString text;
    std::uint32_t size = 0;  // 0 while empty: empty texts are never kept
    char bytes[kSlotBytes] = {};
};
static_assert(sizeof(SharedTextSlot) == 96);

struct alignas(64) SharedTextPair {
    SharedTextSlot slot[2];
};

// Bytes to strings in a fixed table of slot pairs: no nodes, no rehash; a new text takes its
// pair's first slot and the text there moves to the second. It only maps bytes to immutable
// strings, so it never goes stale and is kept for the thread's life: a fresh read starts with
// the names the last one left.
struct SharedTexts {
    std::unique_ptr<SharedTextPair[]> table;
    std::uint64_t hashMask = ~std::uint64_t(0);  // 0 while tests make every text meet in one pair
};

thread_local SharedTexts t_sharedTexts;

inline std::uint64_t textLoad64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t textLoad32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t textMix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return std::uint64_t(r) ^ std::uint64_t(r >> 64);
}

// 8 bytes at a time, the last chunk overlapping the one before; the size goes in first, so
// overlaps and short texts cannot alias.
std::uint64_t textHash(const char* p, std::size_t n)
{
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull;
    std::uint64_t h = textMix(n ^ k0, k1);
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            h = textMix(h ^ textLoad64(p + i), k1);
        h = textMix(h ^ textLoad64(p + n - 8), k1);
    } else if (n >= 4) {
        h = textMix(h ^ (textLoad32(p) | (textLoad32(p + n - 4) << 32)), k1);
    } else if (n > 0) {
        h = textMix(h ^ (std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8
                     | std::uint64_t(std::uint8_t(p[n - 1])) << 16),
                k1);
    }
    return textMix(h, k0);
}

} // namespace

void collideSharedTextsForTests(bool on) { t_sharedTexts.hashMask = on ? 0 : ~std::uint64_t(0); }

struct TextSharing::Column {
    int previousSize = -1;  // none yet, or too long to keep
    char previousBytes[kPreviousBytes];
    QString previous;
    std::uint64_t lookups = 0;
    std::uint64_t hits = 0;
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
    // Type, unit, tax mix and staff name mostly repeat row after row.
    if (size == c.previousSize && std::memcmp(c.previousBytes, utf8, std::size_t(size)) == 0)
        return c.previous;
    const auto remember = [&](QString text) {
        if (size <= kPreviousBytes) {
            c.previousSize = size;
            std::memcpy(c.previousBytes, utf8, std::size_t(size));
            QString(text).swap(c.previous);
        } else {
            c.previousSize = -1;
        }
        return text;
    };
    if (c.off || size == 0 || size > kSlotBytes)
        return remember(QString::fromUtf8(utf8, size));

    SharedTexts& shared = t_sharedTexts;
    if (!shared.table)
        shared.table.reset(new SharedTextPair[std::size_t(1) << kSetBits]);
    const std::uint64_t hash = textHash(utf8, std::size_t(size)) & shared.hashMask;
    SharedTextSlot* pair = shared.table[hash >> (64 - kSetBits)].slot;
    ++c.lookups;
    // The hash only picks the pair and rules out most strangers; the bytes decide.
    const auto holds = [&](const SharedTextSlot& slot) {
        return slot.hash == hash && slot.size == std::uint32_t(size) && std::memcmp(slot.bytes, utf8, std::size_t(size)) == 0;
    };
    if (holds(pair[0])) {
        ++c.hits;
        return remember(pair[0].text);
    }
    if (holds(pair[1])) {
        ++c.hits;
        std::swap(pair[0], pair[1]);  // the pair's first slot is the one used last
        return remember(pair[0].text);
    }
    QString text = QString::fromUtf8(utf8, size);
    // A column of mostly distinct texts (invoice numbers) is not worth the lookups nor the slots
    // it would take from names that repeat.
    if ((c.lookups >= kFirstJudgement && c.hits * 128 < c.lookups) || (c.lookups >= kSecondJudgement && c.hits * 8 < c.lookups)) {
        c.off = true;
    } else {
        pair[1] = std::move(pair[0]);
        pair[0].hash = hash;
        pair[0].size = std::uint32_t(size);
        std::memcpy(pair[0].bytes, utf8, std::size_t(size));
        QString(text).swap(pair[0].text);
    }
    return remember(std::move(text));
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
