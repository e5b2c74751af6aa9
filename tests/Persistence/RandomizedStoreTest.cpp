/*
 * A differential test that drives the store and a plain State model from one seeded Rng.
 * StoreRun::step picks an operation by weight. Each operation finds the store's record through
 * locate, changes it through typed setters or the context, and makes the same change to m_cur with
 * the model helpers. Saves copy m_cur to m_saved, while rollbacks and reopenings copy it back;
 * checkFile compares m_saved with the file through a direct sqlite3 connection. After each step,
 * afterStep compares the loaded types, the change announcements and two live queries with m_cur,
 * and the first mismatch ends the run with its operation log.
 */
#include "Persistence/LiveQuery.h"
#include "Persistence/ReadScope.h"
#include "Persistence/StoreTestSupport.h"

#include <QCollator>
#include <QLocale>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <sstream>

// Random sequences of inserts, changes, relationship edits, deletes, saves (some failing),
// rollbacks, units of work, reopenings and reads in varied orders, applied both to the store and
// to a plain model of what it must hold. After every step the store's view of the types it has
// read, the change announcements and two live queries must match the model; at every reopening
// (and after some saves) the file itself, read with a connection of its own, must hold exactly
// what was last saved. A failure names the seed and step and lists the operations up to it.
namespace {

// The record types under test; this order indexes kLetters and every per-type array, and KindCount
// sizes those arrays.
enum Kind { KParent, KChild, KPet, KBox, KTag, KNote, KSample, KOrder, KItem, KLine, KindCount };

// Maps a Kind to its descriptor; any value not listed, KLine included, falls to Line.
const EntityDescriptor& entityOf(int k)
{
    switch (k) {
    case KParent: return Parent::entityDescriptor();
    case KChild: return Child::entityDescriptor();
    case KPet: return Pet::entityDescriptor();
    case KBox: return Box::entityDescriptor();
    case KTag: return Tag::entityDescriptor();
    case KNote: return Note::entityDescriptor();
    case KSample: return Sample::entityDescriptor();
    case KOrder: return Order::entityDescriptor();
    case KItem: return Item::entityDescriptor();
    default: return Line::entityDescriptor();
    }
}

// One letter per Kind in enum order, used for labels: label(KPet, 7) gives "X7".
const char* const kLetters = "PCXBTNSOIL";

// The relationships of the test types, written out independently of the store's descriptors.
struct LinkSpec {
    // The kind that owns the link, and the link's index on that kind; the same index selects the
    // slot in MRec::ones and MRec::manys.
    int kind;
    int link;
    bool toMany;
    int target;
    int inverse;  // the link on the target; -1: one-way
    // Deleting the owner deletes the members instead of clearing their reference.
    bool cascade;
    // Both sides are collections, and the pairs live in a join table that checkFile reads.
    bool manyToMany;
};

const std::vector<LinkSpec>& linkSpecs()
{
    // Each two-way relationship is listed from both sides, each side naming the other as its
    // inverse; the sitter, about and returnOf references appear only once, with -1.
    static const std::vector<LinkSpec> specs{
        {KParent, Parent::L_children, true, KChild, Child::L_parent, true, false},
        {KParent, Parent::L_pets, true, KPet, Pet::L_owner, false, false},
        {KChild, Child::L_parent, false, KParent, Parent::L_children, false, false},
        {KPet, Pet::L_owner, false, KParent, Parent::L_pets, false, false},
        {KPet, Pet::L_sitter, false, KChild, -1, false, false},
        {KBox, Box::L_tags, true, KTag, Tag::L_boxes, false, true},
        {KTag, Tag::L_boxes, true, KBox, Box::L_tags, false, true},
        {KNote, Note::L_about, false, KParent, -1, false, false},
        {KOrder, Order::L_lines, true, KLine, Line::L_order, true, false},
        {KItem, Item::L_lines, true, KLine, Line::L_item, false, false},
        {KLine, Line::L_order, false, KOrder, Order::L_lines, false, false},
        {KLine, Line::L_item, false, KItem, Item::L_lines, false, false},
        {KLine, Line::L_returnOf, false, KOrder, -1, false, false},
    };
    return specs;
}

const std::vector<const LinkSpec*>& linksOf(int kind)
{
    // Built on the first call; the pointers stay valid because the static specs vector never
    // changes.
    static const auto byKind = [] {
        std::array<std::vector<const LinkSpec*>, KindCount> out;
        for (const LinkSpec& s : linkSpecs())
            out[std::size_t(s.kind)].push_back(&s);
        return out;
    }();
    return byKind[std::size_t(kind)];
}

// Linear search. A kind/link pair that is not listed aborts at once, so a wrong spec is never
// used.
const LinkSpec& specOf(int kind, int link)
{
    for (const LinkSpec& s : linkSpecs())
        if (s.kind == kind && s.link == link)
            return s;
    std::abort();
}

// --- the model ------------------------------------------------------------------------------

struct MRec {
    // Kind and key place the record in State::recs; attrs[0] holds the id, as attribute 0 does on
    // the store side.
    int kind = 0;
    QUuid id;
    qint64 key = 0;
    std::vector<Value> attrs;              // by attribute index
    std::vector<QUuid> ones;               // by link index; null: none
    std::vector<std::vector<QUuid>> manys; // by link index
};

// Records by type, then by key (age); and where each id is.
struct State {
    // Ordered by (kind, key), so one kind's records come out in key order, which is the order a
    // fetch is expected to list them in.
    std::map<std::pair<int, qint64>, MRec> recs;
    // Index from id to the recs key; at, has and erase go through it.
    QHash<QUuid, std::pair<int, qint64>> where;

    // at() expects a known id; for an unknown one, where.value gives a default-constructed pair to
    // look up, and map::at throws if no record sits there.
    MRec& at(const QUuid& id) { return recs.at(where.value(id)); }
    const MRec& at(const QUuid& id) const { return recs.at(where.value(id)); }
    bool has(const QUuid& id) const { return where.contains(id); }
    MRec& add(MRec m)
    {
        const std::pair<int, qint64> k{m.kind, m.key};
        where[m.id] = k;
        // Assigning through operator[] replaces any record already at the same kind and key.
        return recs[k] = std::move(m);
    }
    void erase(const QUuid& id)
    {
        recs.erase(where.value(id));
        where.remove(id);
    }
};

std::vector<const MRec*> ofKind(const State& s, int kind)
{
    std::vector<const MRec*> out;
    // lower_bound at the smallest possible key starts at the kind's first record, and the walk
    // stops at the next kind.
    for (auto it = s.recs.lower_bound({kind, std::numeric_limits<qint64>::min()}); it != s.recs.end() && it->first.first == kind; ++it)
        out.push_back(&it->second);
    return out;
}

std::string label(int kind, qint64 key) { return std::string(1, kLetters[kind]) + std::to_string(key); }
std::string label(const MRec& r) { return label(r.kind, r.key); }
std::string labelOf(const State& s, const QUuid& id)
{
    if (id.isNull())
        return "none";
    // An id missing from the state shows as "gone:" plus the id, for example a target the model
    // has already deleted.
    return s.has(id) ? label(s.at(id)) : "gone:" + id.toString().toStdString();
}

// Removes the first occurrence only, and does nothing when the id is absent.
void eraseId(std::vector<QUuid>& v, const QUuid& id)
{
    auto it = std::find(v.begin(), v.end(), id);
    if (it != v.end())
        v.erase(it);
}

// Mirrors setting a to-one link. The owner leaves the old target's inverse collection and is
// appended to the new one, so in-session collections follow linking order until reopen sorts them.
// Example: moving pet X4 from P1 to P2 removes X4 from P1's pets and puts it last in P2's. One-way
// links, with inverse -1, change only the owner.
void modelSetOne(State& s, const QUuid& owner, int link, const QUuid& target)
{
    MRec& o = s.at(owner);
    const LinkSpec& l = specOf(o.kind, link);
    const QUuid old = o.ones[std::size_t(link)];
    // Setting the same target again returns early, so the member keeps its place in the target's
    // collection.
    if (old == target)
        return;
    if (l.inverse >= 0 && !old.isNull())
        eraseId(s.at(old).manys[std::size_t(l.inverse)], owner);
    o.ones[std::size_t(link)] = target;
    if (l.inverse >= 0 && !target.isNull())
        s.at(target).manys[std::size_t(l.inverse)].push_back(owner);
}

// Adds a many-to-many pair on both sides; a pair already present is ignored, so a repeated add
// leaves the model unchanged.
void modelAddPair(State& s, const QUuid& owner, int link, const QUuid& other)
{
    MRec& o = s.at(owner);
    const LinkSpec& l = specOf(o.kind, link);
    auto& mine = o.manys[std::size_t(link)];
    if (std::find(mine.begin(), mine.end(), other) != mine.end())
        return;
    mine.push_back(other);
    s.at(other).manys[std::size_t(l.inverse)].push_back(owner);
}

// Removes a pair from both sides; an absent pair changes neither side.
void modelRemovePair(State& s, const QUuid& owner, int link, const QUuid& other)
{
    MRec& o = s.at(owner);
    const LinkSpec& l = specOf(o.kind, link);
    auto& mine = o.manys[std::size_t(link)];
    if (std::find(mine.begin(), mine.end(), other) == mine.end())
        return;
    eraseId(mine, other);
    eraseId(s.at(other).manys[std::size_t(l.inverse)], owner);
}

// Mirrors a delete, link by link. The record is removed from many-to-many partners. Cascade
// members are deleted recursively, other collections' members have their reference cleared, and
// the record is removed from the target's collection of each two-way to-one link.
void modelDelete(State& s, const QUuid& id)
{
    // A copy, because the recursive deletes and the final erase change the map the original lives
    // in.
    const MRec r = s.at(id);
    for (const LinkSpec* l : linksOf(r.kind)) {
        const auto idx = std::size_t(l->link);
        if (l->toMany) {
            for (const QUuid& m : r.manys[idx]) {
                if (l->manyToMany)
                    eraseId(s.at(m).manys[std::size_t(l->inverse)], id);
                else if (l->cascade)
                    modelDelete(s, m);
                else
                    s.at(m).ones[std::size_t(l->inverse)] = QUuid();
            }
        } else if (l->inverse >= 0 && !r.ones[idx].isNull()) {
            eraseId(s.at(r.ones[idx]).manys[std::size_t(l->inverse)], id);
        }
    }
    // A one-way reference to a deleted record reads as none.
    for (auto& [where, other] : s.recs)
        for (const LinkSpec* l : linksOf(other.kind))
            if (!l->toMany && l->inverse < 0 && other.ones[std::size_t(l->link)] == id)
                other.ones[std::size_t(l->link)] = QUuid();
    s.erase(id);
}

// --- random values --------------------------------------------------------------------------

struct Rng {
    // Seeded from the run's seed, so a given seed replays the same operations.
    std::mt19937_64 g;
    explicit Rng(quint64 seed) : g(seed) {}
    quint64 next() { return g(); }
    // A number in [0, n), or 0 when n is zero or less.
    int below(int n) { return n <= 0 ? 0 : int(g() % quint64(n)); }
    // True with the given percentage; for example, chance(30) holds when below(100) gives 0 to 29.
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T& pick(const std::vector<T>& v) { return v[std::size_t(below(int(v.size())))]; }
};

QString randomText(Rng& rng)
{
    // Null and empty strings, case and accent variants in composed and decomposed forms, quote and
    // wildcard characters, a newline, an embedded NUL, and characters beyond the basic plane.
    static const std::vector<QString> pool{
        QString(), QStringLiteral(""), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Item 2"),
        QStringLiteral("item 10"), QString::fromUtf8("Zoë"), QStringLiteral("zoe"), QStringLiteral("O'Brien"),
        QString::fromUtf8("日本語"), QString::fromUtf8("😀"), QString::fromUtf8("e\u0301"), QString::fromUtf8("é"),
        QStringLiteral(" "), QStringLiteral("x\ny"), QStringLiteral("%_\\\""), QString(QChar(0)) + QStringLiteral("nul"),
        QString::fromUtf8("₵12.50"), QString::fromUtf8("\U0001F469\U0001F3FD\u200D\U0001F373"),
    };
    // Six draws in ten take one pool entry, three join one to four entries, and one builds a
    // lowercase string of 400 to 799 letters.
    const int how = rng.below(10);
    if (how < 6)
        return rng.pick(pool);
    if (how < 9) {
        QString s;
        for (int i = 0, n = 1 + rng.below(4); i < n; ++i)
            s += rng.pick(pool);
        return s;
    }
    QString s;
    for (int i = 0, n = 400 + rng.below(400); i < n; ++i)
        s += QChar(char16_t(u'a' + rng.below(26)));
    return s;
}

double randomDouble(Rng& rng)
{
    // Edge values such as both zeros, inexact binary fractions, the largest finite values,
    // subnormals and both infinities.
    static const std::vector<double> pool{0.0, -0.0, 1.0, -1.0, 0.1 + 0.2, 2.675, -10.125, 1e308, -1e-308, 5e-324,
                                          std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                          3.0, 1e15 + 0.5, 9007199254740993.0};
    if (rng.chance(70))
        return rng.pick(pool);
    // Otherwise any 64-bit pattern is taken as a double; NaN does not compare equal to itself, so
    // such draws are redrawn.
    for (;;) {
        const quint64 bits = rng.next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isnan(d))
            return d;
    }
}

qint64 randomInt(Rng& rng)
{
    static const std::vector<qint64> pool{0, 1, -1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                          (qint64(1) << 53) + 1, 42};
    // Seven in ten come from the pool of limits; the rest are any 64-bit value.
    return rng.chance(70) ? rng.pick(pool) : qint64(rng.next());
}

QByteArray randomBytes(Rng& rng)
{
    // One in five each: empty, a single zero byte, or a fixed three-byte value; otherwise 0 to 39
    // random bytes.
    switch (rng.below(5)) {
    case 0: return QByteArray();
    case 1: return QByteArray(1, '\0');
    case 2: return QByteArray("\xff\x00\x01", 3);
    default: {
        QByteArray b;
        for (int i = 0, n = rng.below(40); i < n; ++i)
            b.append(char(rng.below(256)));
        return b;
    }
    }
}

QDateTime randomDate(Rng& rng, bool allowInvalid)
{
    // An invalid date is drawn only when allowInvalid is set. randomValue sets it for required
    // date fields, which matches columnValue reading NULL in a required date column as an invalid
    // date.
    switch (rng.below(allowInvalid ? 7 : 6)) {
    case 0: return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    case 1: return QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
    case 2: return QDateTime::fromMSecsSinceEpoch(253402300799999, Qt::UTC);
    // Random instants fall in [-4e12, 4e12) milliseconds around the epoch; this case carries a
    // fixed offset from UTC instead of UTC.
    case 3: return QDateTime::fromMSecsSinceEpoch(qint64(rng.next() % 8000000000000ULL) - 4000000000000, Qt::OffsetFromUTC, 19800);
    case 6: return QDateTime();
    default: return QDateTime::fromMSecsSinceEpoch(qint64(rng.next() % 8000000000000ULL) - 4000000000000, Qt::UTC);
    }
}

QUuid randomUuid(Rng& rng)
{
    // One draw in ten gives the null uuid.
    if (rng.chance(10))
        return QUuid();
    const quint64 a = rng.next(), b = rng.next();
    // The other draws fill all sixteen bytes from two 64-bit numbers.
    return QUuid(uint(a), ushort(a >> 32), ushort(a >> 48), uchar(b), uchar(b >> 8), uchar(b >> 16), uchar(b >> 24),
                 uchar(b >> 32), uchar(b >> 40), uchar(b >> 48), uchar(b >> 56));
}

Value randomValue(Rng& rng, const AttributeDescriptor& a)
{
    // Optional fields are none three times in ten, before any type is drawn.
    if (a.optional && rng.chance(30))
        return Value();
    switch (a.type) {
    case AttrType::Uuid: return Value(randomUuid(rng));
    case AttrType::Text: return Value(randomText(rng));
    case AttrType::Integer: return Value(randomInt(rng));
    case AttrType::Boolean: return Value(rng.chance(50));
    case AttrType::Double: return Value(randomDouble(rng));
    case AttrType::Date: return Value(randomDate(rng, !a.optional));
    case AttrType::Data: return Value(randomBytes(rng));
    }
    return Value();
}

// None becomes nullopt; otherwise the variant must hold T, or std::get throws
// std::bad_variant_access.
template <class T> std::optional<T> optionalOf(const Value& v)
{
    if (std::holds_alternative<std::monostate>(v))
        return std::nullopt;
    return std::get<T>(v);
}

// Writes one field through the record's own typed setter.
void setField(Record* r, int kind, int attr, const Value& v)
{
    // Attribute indexes are those of entityOf(kind).attributes as the callers use them. Index 0,
    // the id, is never set; for example, Parent 3 is the amount and Order 3 is placedAt. Any kind
    // and index not handled aborts.
    switch (kind) {
    case KParent: {
        auto* p = static_cast<Parent*>(r);
        switch (attr) {
        case 1: p->setName(std::get<QString>(v)); return;
        case 2: p->setNote(optionalOf<QString>(v)); return;
        case 3: p->setAmount(std::get<double>(v)); return;
        case 4: p->setRank(std::get<qint64>(v)); return;
        case 5: p->setCreatedAt(std::get<QDateTime>(v)); return;
        }
        break;
    }
    case KChild: static_cast<Child*>(r)->setName(std::get<QString>(v)); return;
    case KPet: static_cast<Pet*>(r)->setName(std::get<QString>(v)); return;
    case KBox: static_cast<Box*>(r)->setName(std::get<QString>(v)); return;
    case KTag: static_cast<Tag*>(r)->setName(std::get<QString>(v)); return;
    case KNote: static_cast<Note*>(r)->setText(std::get<QString>(v)); return;
    case KOrder:
        if (attr == 1)
            static_cast<Order*>(r)->setName(std::get<QString>(v));
        else if (attr == 2)
            static_cast<Order*>(r)->setTotal(std::get<double>(v));
        else
            static_cast<Order*>(r)->setPlacedAt(std::get<QDateTime>(v));
        return;
    case KItem: static_cast<Item*>(r)->setName(std::get<QString>(v)); return;
    case KLine:
        if (attr == 1)
            static_cast<Line*>(r)->setName(std::get<QString>(v));
        else
            static_cast<Line*>(r)->setQuantity(std::get<double>(v));
        return;
    case KSample: {
        auto* s = static_cast<Sample*>(r);
        switch (attr) {
        case 1: s->setText(std::get<QString>(v)); return;
        case 2: s->setMaybeText(optionalOf<QString>(v)); return;
        case 3: s->setNumber(std::get<double>(v)); return;
        case 4: s->setMaybeNumber(optionalOf<double>(v)); return;
        case 5: s->setCount(std::get<qint64>(v)); return;
        case 6: s->setFlag(std::get<bool>(v)); return;
        case 7: s->setBytes(std::get<QByteArray>(v)); return;
        case 8: s->setMaybeBytes(optionalOf<QByteArray>(v)); return;
        case 9: s->setWhen(std::get<QDateTime>(v)); return;
        case 10: s->setMaybeWhen(optionalOf<QDateTime>(v)); return;
        case 11: s->setOtherId(optionalOf<QUuid>(v)); return;
        }
        break;
    }
    }
    std::abort();
}

Record* readOne(Record* r, int kind, int link)
{
    // Reads a to-one link through the kind's typed getter; kinds without to-one links abort.
    switch (kind) {
    case KChild: return static_cast<Child*>(r)->parent();
    case KPet: return link == Pet::L_owner ? static_cast<Record*>(static_cast<Pet*>(r)->owner()) : static_cast<Pet*>(r)->sitter();
    case KNote: return static_cast<Note*>(r)->about();
    case KLine:
        if (link == Line::L_returnOf)
            return static_cast<Line*>(r)->returnOf();
        return link == Line::L_order ? static_cast<Record*>(static_cast<Line*>(r)->order()) : static_cast<Line*>(r)->item();
    }
    std::abort();
}

void writeOne(Record* r, int kind, int link, Record* target)
{
    // Casts the target to the link's type, so the caller must pass a record of the link's target
    // kind, or null.
    switch (kind) {
    case KChild: static_cast<Child*>(r)->setParent(static_cast<Parent*>(target)); return;
    case KPet:
        if (link == Pet::L_owner)
            static_cast<Pet*>(r)->setOwner(static_cast<Parent*>(target));
        else
            static_cast<Pet*>(r)->setSitter(static_cast<Child*>(target));
        return;
    case KNote: static_cast<Note*>(r)->setAbout(static_cast<Parent*>(target)); return;
    case KLine:
        if (link == Line::L_order)
            static_cast<Line*>(r)->setOrder(static_cast<Order*>(target));
        else if (link == Line::L_item)
            static_cast<Line*>(r)->setItem(static_cast<Item*>(target));
        else
            static_cast<Line*>(r)->setReturnOf(static_cast<Order*>(target));
        return;
    }
    std::abort();
}

// Copies any range of typed record pointers into Record pointers, keeping the order.
template <class L> std::vector<Record*> records(const L& list)
{
    std::vector<Record*> out;
    for (auto* r : list)
        out.push_back(r);
    return out;
}

std::vector<Record*> readMany(Record* r, int kind, int link)
{
    // Reads a collection through its typed getter; a Parent picks children or pets by link, and
    // each other kind has one collection.
    switch (kind) {
    case KParent:
        return link == Parent::L_children ? records(static_cast<Parent*>(r)->children()) : records(static_cast<Parent*>(r)->pets());
    case KBox: return records(static_cast<Box*>(r)->tags());
    case KTag: return records(static_cast<Tag*>(r)->boxes());
    case KOrder: return records(static_cast<Order*>(r)->lines());
    case KItem: return records(static_cast<Item*>(r)->lines());
    }
    std::abort();
}

// Attribute 0 of every descriptor is taken as the id, as in the model.
QUuid idOf(const Record* r) { return std::get<QUuid>(r->entity().attributes[0].get(*r)); }

std::string describe(const Value& v) { return describeValue(v).toStdString(); }

// Sort order of the store, written out again: none first, numbers by value, text by code point
// or by the user's language, to-one links by the related record's age.
const QCollator& collator()
{
    // Cached, and rebuilt when the default locale changes. A C locale is replaced by US English so
    // localized order has real collation rules. The collator ignores case and compares digit runs
    // as numbers, so "Item 2" comes before "item 10".
    static std::unique_ptr<QCollator> c;
    static QLocale madeFor(QLocale::C);
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!c || madeFor != locale) {
        c = std::make_unique<QCollator>(locale);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setNumericMode(true);
        madeFor = locale;
    }
    return *c;
}

// A three-way comparison using only operator<; for example, cmp(2, 5) is -1.
template <class T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareModelValues(const Value& a, const Value& b, bool localized)
{
    // None sorts before any value, and two nones are equal.
    const bool an = std::holds_alternative<std::monostate>(a), bn = std::holds_alternative<std::monostate>(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Both sides are expected to hold the same alternative; otherwise std::get throws
    // std::bad_variant_access.
    if (auto x = std::get_if<bool>(&a))
        return cmp(int(*x), int(std::get<bool>(b)));
    if (auto x = std::get_if<qint64>(&a))
        return cmp(*x, std::get<qint64>(b));
    if (auto x = std::get_if<double>(&a))
        return cmp(*x, std::get<double>(b));
    if (auto x = std::get_if<QString>(&a)) {
        if (localized) {
            const int c = collator().compare(*x, std::get<QString>(b));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        // UCS-4 comparison goes by code point, which can differ from UTF-16 unit order for
        // characters beyond U+FFFF.
        return cmp(x->toUcs4(), std::get<QString>(b).toUcs4());
    }
    if (auto x = std::get_if<QByteArray>(&a))
        return cmp(*x, std::get<QByteArray>(b));
    if (auto x = std::get_if<QUuid>(&a))
        return cmp(*x, std::get<QUuid>(b));
    if (auto x = std::get_if<QDateTime>(&a))
        return cmp(x->toMSecsSinceEpoch(), std::get<QDateTime>(b).toMSecsSinceEpoch());
    std::abort();
}

// A fetch as the model sees it and as the store is asked for it.
struct Query {
    // The kind queried; filters, periods, the predicate and the limit all apply together.
    int kind = 0;
    struct Filter {
        bool link = false;
        int index = 0;
        Value value;   // attributes
        QUuid target;  // links; null: none
    };
    struct Sort {
        bool link = false;
        int index = 0;
        bool ascending = true;
        bool localized = false;
    };
    // A date attribute in [from, to); an invalid end is open.
    struct Period {
        int index = 0;
        QDateTime from, to;
    };
    std::vector<Filter> filters;
    std::vector<Period> periods;
    std::vector<Sort> sorts;
    bool predicate = false;  // only records whose key is not a multiple of three
    // -1 means no limit, and 0 returns nothing.
    int limit = -1;

    // Renders the query for the log and failure messages, naming fields and labelling link targets
    // through the state.
    std::string text(const State& s) const
    {
        const EntityDescriptor& e = entityOf(kind);
        std::string out = e.name.toStdString();
        for (const Filter& f : filters)
            out += " where " + (f.link ? e.links[std::size_t(f.index)].name.toStdString() + "=" + labelOf(s, f.target)
                                       : e.attributes[std::size_t(f.index)].name.toStdString() + "=" + describe(f.value));
        for (const Period& p : periods)
            out += " " + e.attributes[std::size_t(p.index)].name.toStdString() + " in [" + describe(Value(p.from)) + ", " +
                describe(Value(p.to)) + ")";
        for (const Sort& o : sorts)
            out += std::string(" sort ") + (o.link ? e.links[std::size_t(o.index)].name : e.attributes[std::size_t(o.index)].name).toStdString()
                + (o.ascending ? " asc" : " desc") + (o.localized ? " localized" : "");
        if (predicate)
            out += " matching key%3!=0";
        if (limit >= 0)
            out += " limit " + std::to_string(limit);
        return out;
    }
};

std::vector<QUuid> modelRun(const State& s, const Query& q)
{
    std::vector<const MRec*> found;
    // Keeps the records that pass every filter, every period and the predicate, in the key order
    // ofKind gives.
    for (const MRec* r : ofKind(s, q.kind)) {
        bool ok = true;
        for (const Query::Filter& f : q.filters)
            if (f.link ? r->ones[std::size_t(f.index)] != f.target : !ValueOps::same(r->attrs[std::size_t(f.index)], f.value))
                ok = false;
        for (const Query::Period& p : q.periods) {
            const QDateTime* t = std::get_if<QDateTime>(&r->attrs[std::size_t(p.index)]);
            // A period rejects none and invalid dates; from is inclusive and to exclusive.
            // Example: [t, t+1ms) keeps a record at t and drops one at t+1ms.
            if (!t || !t->isValid() || (p.from.isValid() && t->toMSecsSinceEpoch() < p.from.toMSecsSinceEpoch())
                || (p.to.isValid() && t->toMSecsSinceEpoch() >= p.to.toMSecsSinceEpoch()))
                ok = false;
        }
        if (q.predicate && r->key % 3 == 0)
            ok = false;
        if (ok)
            found.push_back(r);
    }
    auto sortValue = [&](const MRec* r, const Query::Sort& o) -> Value {
        if (!o.link)
            return r->attrs[std::size_t(o.index)];
        const QUuid& t = r->ones[std::size_t(o.index)];
        // A link sorts by its target's key; none becomes 0, so it comes before targets with
        // positive keys.
        return Value(qint64(t.isNull() ? 0 : s.at(t).key));
    };
    // stable_sort keeps key order among ties, which is the order expected of the store when the
    // sort values are equal.
    std::stable_sort(found.begin(), found.end(), [&](const MRec* a, const MRec* b) {
        for (const Query::Sort& o : q.sorts) {
            const int c = compareModelValues(sortValue(a, o), sortValue(b, o), o.localized);
            if (c != 0)
                return o.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<QUuid> out;
    // The limit cuts after sorting; limit 2 keeps the first two sorted records.
    for (const MRec* r : found)
        if (q.limit < 0 || int(out.size()) < q.limit)
            out.push_back(r->id);
    return out;
}

// Whether a record type looks the same in two states (one-way references aside: one whose
// target is deleted reads as none without the referring type changing).
bool sameKind(const State& a, const State& b, int kind)
{
    // Records are paired by position, which works because ofKind lists both states by key.
    const auto x = ofKind(a, kind), y = ofKind(b, kind);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Collections compare with their order, so a reordered collection counts as a change.
        if (x[i]->id != y[i]->id || x[i]->key != y[i]->key || x[i]->manys != y[i]->manys)
            return false;
        for (std::size_t j = 0; j < x[i]->attrs.size(); ++j)
            if (!ValueOps::same(x[i]->attrs[j], y[i]->attrs[j]))
                return false;
        for (const LinkSpec* l : linksOf(kind))
            if (!l->toMany && l->inverse >= 0 && x[i]->ones[std::size_t(l->link)] != y[i]->ones[std::size_t(l->link)])
                return false;
    }
    return true;
}

// --- the file, read on its own --------------------------------------------------------------

Value columnValue(sqlite3_stmt* s, int c, const AttributeDescriptor& a, std::string& error)
{
    // Each attribute type must come back in a single SQLite storage class. Uuids are 16-byte
    // blobs, text is text, integers, booleans and dates are integers, doubles are reals, and data
    // is a blob. Any other class sets the error and returns none.
    const int t = sqlite3_column_type(s, c);
    if (t == SQLITE_NULL) {
        // NULL is none for optional fields and an invalid date for a required date; for any other
        // required field it is an error.
        if (a.optional)
            return Value();
        if (a.type == AttrType::Date)
            return Value(QDateTime());
        error = a.name.toStdString() + " is NULL";
        return Value();
    }
    auto blob = [&] {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, c));
        // sqlite3_column_blob gives a null pointer for a zero-length blob, hence the empty-string
        // fallback.
        return QByteArray(p ? p : "", sqlite3_column_bytes(s, c));
    };
    auto expect = [&](int type, const char* what) {
        if (t != type)
            error = a.name.toStdString() + " is not stored as " + what + " (type " + std::to_string(t) + ")";
        return t == type;
    };
    switch (a.type) {
    case AttrType::Uuid:
        if (!expect(SQLITE_BLOB, "a blob") || sqlite3_column_bytes(s, c) != 16) {
            error = a.name.toStdString() + " is not a 16-byte blob";
            return Value();
        }
        return Value(QUuid::fromRfc4122(blob()));
    case AttrType::Text:
        if (!expect(SQLITE_TEXT, "text"))
            return Value();
        // The length comes from sqlite3_column_bytes, so text containing a NUL character is read
        // whole.
        return Value(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
    case AttrType::Integer:
        return expect(SQLITE_INTEGER, "an integer") ? Value(qint64(sqlite3_column_int64(s, c))) : Value();
    case AttrType::Boolean:
        return expect(SQLITE_INTEGER, "an integer") ? Value(sqlite3_column_int64(s, c) != 0) : Value();
    case AttrType::Double:
        return expect(SQLITE_FLOAT, "a real") ? Value(sqlite3_column_double(s, c)) : Value();
    case AttrType::Date:
        // Dates are stored as milliseconds since the epoch and read back in UTC.
        return expect(SQLITE_INTEGER, "an integer") ? Value(QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, c), Qt::UTC)) : Value();
    case AttrType::Data:
        return expect(SQLITE_BLOB, "a blob") ? Value(blob()) : Value();
    }
    return Value();
}

// Compares every table of the file with a model state. Fills the order in which each tag's boxes
// come back from the file (the pairs' order, which only the storing side promises).
std::string checkFile(const QString& path, const State& state, std::map<QUuid, std::vector<QUuid>>* tagBoxes)
{
    // Uses a read-only connection of its own, so the check cannot change the file.
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed
        // either way.
        sqlite3_close(db);
        return "file: cannot open";
    }
    std::string error;
    struct Row {
        qint64 key;
        std::vector<Value> attrs;
        std::vector<qint64> linkKeys;  // by link index; 0: NULL
    };
    std::array<std::vector<Row>, KindCount> rows;
    // Per kind, a map from storage key to id, used to resolve to-one columns and join-table rows.
    std::array<std::map<qint64, QUuid>, KindCount> idByKey;
    for (int k = 0; k < KindCount && error.empty(); ++k) {
        const EntityDescriptor& e = entityOf(k);
        sqlite3_stmt* s = nullptr;
        // SELECT * with columns looked up by name, so the table's column order does not matter;
        // ORDER BY pk matches the model's key order.
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY pk").arg(e.name).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            error = "file: cannot read " + e.name.toStdString();
            break;
        }
        std::map<QString, int> column;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            column[QString::fromUtf8(sqlite3_column_name(s, c))] = c;
        while (error.empty() && sqlite3_step(s) == SQLITE_ROW) {
            Row row;
            // column.at throws std::out_of_range when a column is missing, and go() reports that
            // as an unexpected error.
            row.key = sqlite3_column_int64(s, column.at(QStringLiteral("pk")));
            for (const auto& a : e.attributes) {
                std::string fieldError;
                row.attrs.push_back(columnValue(s, column.at(a.name), a, fieldError));
                if (!fieldError.empty())
                    error = "file: " + label(k, row.key) + " " + fieldError;
            }
            row.linkKeys.assign(e.links.size(), 0);
            for (std::size_t i = 0; i < e.links.size(); ++i)
                if (e.links[i].kind == LinkDescriptor::ToOne) {
                    // Only to-one links have a column in the row; columnName() names it.
                    const int c = column.at(e.links[i].columnName());
                    if (sqlite3_column_type(s, c) != SQLITE_NULL)
                        row.linkKeys[i] = sqlite3_column_int64(s, c);
                }
            // Only rows read without error get an entry, so a malformed id is never used to
            // resolve references.
            if (error.empty())
                idByKey[std::size_t(k)][row.key] = std::get<QUuid>(row.attrs[0]);
            rows[std::size_t(k)].push_back(std::move(row));
        }
        sqlite3_finalize(s);
    }

    for (int k = 0; k < KindCount && error.empty(); ++k) {
        const EntityDescriptor& e = entityOf(k);
        const auto want = ofKind(state, k);
        const auto& got = rows[std::size_t(k)];
        std::string wantKeys, gotKeys;
        for (const MRec* m : want)
            wantKeys += label(*m) + " ";
        for (const Row& r : got)
            gotKeys += label(k, r.key) + " ";
        // Comparing the label strings checks count, order and keys at once; for example, file "P1
        // P3 " against saved "P1 P2 P3 " shows P2 missing.
        if (wantKeys != gotKeys) {
            error = "file: " + e.name.toStdString() + " rows are [" + gotKeys + "], saved [" + wantKeys + "]";
            break;
        }
        for (std::size_t i = 0; i < got.size() && error.empty(); ++i) {
            const MRec& m = *want[i];
            for (std::size_t a = 0; a < e.attributes.size(); ++a)
                if (!ValueOps::same(got[i].attrs[a], m.attrs[a])) {
                    error = "file: " + label(m) + "." + e.attributes[a].name.toStdString() + " is " + describe(got[i].attrs[a])
                        + ", saved " + describe(m.attrs[a]);
                    break;
                }
            for (const LinkSpec* l : linksOf(k)) {
                if (l->toMany || !error.empty())
                    continue;
                const qint64 key = got[i].linkKeys[std::size_t(l->link)];
                QUuid target;
                // A key of 0 stands for NULL. A key with no row is an error for two-way links, but
                // for one-way links it resolves to none, which is what the model holds after
                // deleting the target.
                if (key != 0) {
                    auto it = idByKey[std::size_t(l->target)].find(key);
                    if (it != idByKey[std::size_t(l->target)].end())
                        target = it->second;
                    else if (l->inverse >= 0)
                        error = "file: " + label(m) + "." + e.links[std::size_t(l->link)].name.toStdString() + " points at a missing row " +
                            std::to_string(key);
                }
                if (error.empty() && target != m.ones[std::size_t(l->link)])
                    error = "file: " + label(m) + "." + e.links[std::size_t(l->link)].name.toStdString() + " is " +
                        labelOf(state, target) + ", saved " + labelOf(state, m.ones[std::size_t(l->link)]);
            }
        }
    }

    if (error.empty()) {
        const EntityDescriptor& box = Box::entityDescriptor();
        // The join table of Box's first link, read in rowid order, which is the order the pairs
        // were stored in.
        const QByteArray sql =
            QStringLiteral("SELECT owner_key, target_key FROM \"%1\" ORDER BY rowid").arg(box.joinTableName(box.links[0])).toUtf8();
        sqlite3_stmt* s = nullptr;
        std::map<QUuid, std::vector<QUuid>> boxTags;
        std::map<QUuid, std::vector<QUuid>> tags;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            error = "file: cannot read the box tags";
        while (error.empty() && sqlite3_step(s) == SQLITE_ROW) {
            const qint64 b = sqlite3_column_int64(s, 0), t = sqlite3_column_int64(s, 1);
            auto bi = idByKey[KBox].find(b);
            auto ti = idByKey[KTag].find(t);
            // Every pair must name existing rows, and a box may hold a given tag only once.
            if (bi == idByKey[KBox].end() || ti == idByKey[KTag].end()) {
                error = "file: a box-tag pair names a missing row: " + label(KBox, b) + "-" + label(KTag, t);
                break;
            }
            auto& list = boxTags[bi->second];
            if (std::find(list.begin(), list.end(), ti->second) != list.end()) {
                error = "file: the pair " + label(KBox, b) + "-" + label(KTag, t) + " is stored twice";
                break;
            }
            list.push_back(ti->second);
            tags[ti->second].push_back(bi->second);
        }
        sqlite3_finalize(s);
        for (const MRec* m : ofKind(state, KBox)) {
            if (!error.empty())
                break;
            const auto& stored = boxTags[m->id];
            // Each box's tags must match the model's list, order included.
            if (stored != m->manys[Box::L_tags]) {
                std::string a, b;
                for (const QUuid& t : stored)
                    a += labelOf(state, t) + " ";
                for (const QUuid& t : m->manys[Box::L_tags])
                    b += labelOf(state, t) + " ";
                error = "file: " + label(*m) + " tags are [" + a + "], saved [" + b + "]";
            }
        }
        if (tagBoxes)
            *tagBoxes = tags;
    }
    sqlite3_close(db);
    return error;
}

// --- one run --------------------------------------------------------------------------------

class StoreRun {
public:
    // One run in four grows large enough to walk many collections.
    StoreRun(quint64 seed, int steps) : m_rng(seed * 0x9E3779B97F4A7C15ULL + 1), m_steps(steps), m_large(seed % 4 == 0), m_lanes(seed % 2 == 1) { listen(); }

    // Empty when the store matched the model all along; otherwise the first divergence and the
    // operations that led to it.
    std::string go()
    {
        // Runs steps until one fails. The checks after a step run only if the step itself recorded
        // no failure, and any exception becomes a failure.
        for (m_step = 1; m_step <= m_steps && m_error.empty(); ++m_step) {
            try {
                step();
                if (m_error.empty())
                    afterStep();
            } catch (const std::exception& e) {
                fail(std::string("unexpected error: ") + e.what());
            }
        }
        if (m_error.empty()) {
            try {
                // The final phase reads every type, so checkLoaded covers all of them. It then
                // reopens, which checks the file, and reads and checks everything again.
                log("final: read every type");
                readAll();
                afterStep();
                if (m_error.empty())
                    reopen();
                if (m_error.empty()) {
                    readAll();
                    afterStep();
                }
            } catch (const std::exception& e) {
                fail(std::string("unexpected error: ") + e.what());
            }
        }
        if (m_error.empty())
            return {};
        std::ostringstream out;
        // std::min keeps the reported step in range when the failure comes during the final phase,
        // where m_step has passed m_steps.
        out << "step " << std::min(m_step, m_steps) << ": " << m_error << "\n";
        for (const std::string& line : m_log)
            out << "  " << line << "\n";
        return out.str();
    }

private:
    ModelContext& ctx() { return m_store.ctx(); }
    void listen()
    {
        // Every read of history it can, spread over read lanes (on every other seed).
        if (m_lanes)
            ctx().setReadLanesForTests(1, 2);
        // A fresh context has announced nothing, so the announced set is emptied and the shown
        // model is reset to the current one.
        m_announced.clear();
        m_shown = m_cur;
        // The context is passed as the connection's context object, so the connection ends when
        // that context is destroyed; reopen calls listen again for the reopened context.
        QObject::connect(&ctx(), &ModelContext::didChange, &ctx(), [this](const QStringList& types) {
            for (const QString& t : types)
                m_announced.insert(t);
        });
    }
    bool ok() const { return m_error.empty(); }
    void fail(const std::string& what)
    {
        // Keeps only the first failure; later ones tend to follow from it.
        if (m_error.empty())
            m_error = what;
    }
    // Each entry carries its step number, so the report shows which step every operation belongs
    // to.
    void log(const std::string& s) { m_log.push_back("#" + std::to_string(m_step) + " " + s); }
    std::string lbl(const QUuid& id) const { return labelOf(m_cur, id); }

    std::vector<const MRec*> live(int kind) const { return ofKind(m_cur, kind); }
    const MRec* randomLive(int kind)
    {
        const auto v = live(kind);
        return v.empty() ? nullptr : v[std::size_t(m_rng.below(int(v.size())))];
    }
    QUuid randomIdOrNone(int kind, int nonePercent)
    {
        if (m_rng.chance(nonePercent))
            return QUuid();
        const MRec* r = randomLive(kind);
        return r ? r->id : QUuid();
    }
    int totalRecords() const { return int(m_cur.recs.size()); }

    // --- finding a record in the store, by varied paths ---

    Record* locateById(int kind, const QUuid& id)
    {
        // A fetch filtered on the id field, with limit 1.
        auto found = ctx().fetchRecords(entityOf(kind), {{QStringLiteral("id"), Value(id)}}, {}, {}, 1);
        return found.empty() ? nullptr : found.front();
    }

    Record* known(const QUuid& id) const
    {
        // Looks in the session's kept records first, then in each open read scope's.
        if (Record* r = m_known.value(id))
            return r;
        for (const LiveScope& s : m_liveScopes)
            if (Record* r = s.known.value(id))
                return r;
        return nullptr;
    }

    void remember(const QUuid& id, Record* r)
    {
        // Records fetched inside a scope are kept with that scope, so ending or releasing it
        // forgets them as well.
        if (m_inScope)
            m_inScope->known.insert(id, r);
        else
            m_known.insert(id, r);
    }

    Record* locate(const QUuid& id, int depth = 0)
    {
        const MRec m = m_cur.at(id);
        // Members of a collection that is read on its own are mostly reached through it, so that
        // their type stays on disk for a while after each reopening.
        const bool member = (m.kind == KChild && !m.ones[Child::L_parent].isNull()) || (m.kind == KPet && !m.ones[Pet::L_owner].isNull())
            || (m.kind == KLine && !m.ones[Line::L_order].isNull());
        // Depth 2 and beyond go straight to the id lookup, which bounds the recursion. Otherwise
        // members use their collection 60% of the time, and the rest spread over four ways, of
        // which 0 and 3 both end in the lookup by id.
        const int way = depth >= 2 ? 0 : (member && m_rng.chance(60)) ? 1 : m_rng.below(4);
        Record* found = nullptr;
        std::string how;
        // Kept from earlier in this session, as a screen keeps the records it shows: reading
        // nothing, so a record inserted or read on its own is changed before its type is read.
        if (Record* kept = known(id); kept && m_rng.chance(50)) {
            found = kept;
            how = "kept";
        } else if (way == 1) {
            // Through a collection that holds it.
            for (const LinkSpec* l : linksOf(m.kind)) {
                // A holder is the target of a two-way to-one link or a many-to-many partner;
                // one-way links and the record's own one-to-many collections are skipped.
                if (l->inverse < 0 || (l->toMany && !l->manyToMany))
                    continue;
                QUuid holder;
                if (!l->toMany)
                    holder = m.ones[std::size_t(l->link)];
                else if (!m.manys[std::size_t(l->link)].empty())
                    holder = m.manys[std::size_t(l->link)][std::size_t(m_rng.below(int(m.manys[std::size_t(l->link)].size())))];
                if (holder.isNull())
                    continue;
                Record* h = locate(holder, depth + 1);
                if (!h)
                    return nullptr;
                // The holder's collection is read from the holder's side, with kind l->target and
                // link l->inverse.
                for (Record* r : readMany(h, l->target, l->inverse))
                    if (idOf(r) == id)
                        found = r;
                how = "in the collection of " + lbl(holder);
                // A holder whose collection lacks the record is a failure, not a reason to fall
                // back.
                if (!found) {
                    fail(label(m) + " is missing " + how);
                    return nullptr;
                }
                break;
            }
        } else if (way == 2) {
            // Through a one-way reference to it.
            for (const LinkSpec& l : linkSpecs()) {
                // Only one-way to-one links that point at this record's kind.
                if (l.toMany || l.inverse >= 0 || l.target != m.kind)
                    continue;
                for (const MRec* ref : live(l.kind)) {
                    if (ref->ones[std::size_t(l.link)] != id)
                        continue;
                    Record* r = locate(ref->id, depth + 1);
                    if (!r)
                        return nullptr;
                    found = readOne(r, l.kind, l.link);
                    how = "through " + label(*ref) + "." + entityOf(l.kind).links[std::size_t(l.link)].name.toStdString();
                    if (!found) {
                        fail(label(m) + " is not reached " + how);
                        return nullptr;
                    }
                    break;
                }
                if (found)
                    break;
            }
        }
        // With no kept record and no path found, for example a child with no parent, the lookup
        // falls back to the id.
        if (!found) {
            how = "by id";
            found = locateById(m.kind, id);
            if (!found) {
                fail(label(m) + " is not found by id");
                return nullptr;
            }
        }
        // Whatever the path, the object must carry the wanted id and the storage key the model
        // recorded.
        if (idOf(found) != id) {
            fail("looking for " + label(m) + " " + how + " found id " + idOf(found).toString().toStdString());
            return nullptr;
        }
        if (found->storageKey() != m.key) {
            fail(label(m) + " found " + how + " has key " + std::to_string(found->storageKey()));
            return nullptr;
        }
        // One object per record: the type's own list holds the same one (when that reads nothing).
        if (ctx().isLoaded(entityOf(m.kind)) && how != "by id" && locateById(m.kind, id) != found)
            fail(label(m) + " found " + how + " is another object than the one fetched by id");
        // Only what a fetch returned may be kept: the fetch holds it (for the active read scope,
        // or for good); a record reached through another may be given back with it.
        if (how == "by id")
            remember(id, found);
        return found;
    }

    // --- steps ---

    void step()
    {
        // Weights out of 100: insert 18, set a field 14, link 14, delete 6, save 8, failing save
        // 3, rollback 2, unit of work 5, reopen 5, read scope 7, and the remaining 18 read.
        const int total = totalRecords();
        int w = m_rng.below(100);
        // Above 80 records (150 in a large run), three draws in ten delete, which keeps the model
        // small.
        if (total > (m_large ? 150 : 80) && w < 30)
            return opDelete();
        // A large run below 150 records bulk-inserts 2% of the time.
        if (m_large && total < 150 && m_rng.chance(2))
            return opBulk();
        if (w < 18)
            return opInsert();
        if ((w -= 18) < 14)
            return opSetField();
        if ((w -= 14) < 14)
            return opLink();
        if ((w -= 14) < 6)
            return opDelete();
        if ((w -= 6) < 8)
            return opSave(false);
        if ((w -= 8) < 3)
            return opSave(true);
        if ((w -= 3) < 2)
            return opRollback();
        if ((w -= 2) < 5)
            return opUnit(0);
        if ((w -= 5) < 5)
            return reopen();
        if ((w -= 5) < 7)
            return opScope();
        return opRead();
    }

    // Read scopes: one begins, one ends or gives back what it holds, or one reads a few times.
    void opScope()
    {
        // A scope begins when none is open, or 30% of the time while fewer than three are.
        // Otherwise 35% end one, 15% of the rest release one, and the remainder read inside one.
        if (m_liveScopes.empty() || (m_liveScopes.size() < 3 && m_rng.chance(30))) {
            m_liveScopes.push_back({std::make_unique<ReadScope>(ctx()), {}, ++m_scopeSerial});
            log("read scope " + std::to_string(m_scopeSerial) + " begins");
        } else if (m_rng.chance(35)) {
            const auto i = std::size_t(m_rng.below(int(m_liveScopes.size())));
            log("read scope " + std::to_string(m_liveScopes[i].serial) + " ends");
            m_liveScopes.erase(m_liveScopes.begin() + std::ptrdiff_t(i));
            return;
        } else if (m_rng.chance(15)) {
            LiveScope& s = m_liveScopes[std::size_t(m_rng.below(int(m_liveScopes.size())))];
            log("read scope " + std::to_string(s.serial) + " gives back what it holds");
            // The kept records are forgotten first, since the scope no longer holds them after
            // release.
            s.known.clear();
            s.scope->release();
            return;
        }
        LiveScope& s = m_liveScopes[std::size_t(m_rng.below(int(m_liveScopes.size())))];
        log("in read scope " + std::to_string(s.serial) + ":");
        // The Active guard makes this scope the one whose reads follow; m_inScope routes their
        // kept records to it.
        ReadScope::Active active(*s.scope);
        m_inScope = &s;
        try {
            for (int i = 0, n = 1 + m_rng.below(4); i < n && ok(); ++i)
                opRead();
        } catch (...) {
            // Reset before rethrowing, so no pointer to a scope outlives the block.
            m_inScope = nullptr;
            throw;
        }
        m_inScope = nullptr;
    }

    void mutate()
    {
        // Out of 100: insert 30, set a field 25, link 30, delete 15; used inside units of work.
        const int w = m_rng.below(100);
        if (w < 30)
            opInsert();
        else if (w < 55)
            opSetField();
        else if (w < 85)
            opLink();
        else
            opDelete();
    }

    std::vector<Value> defaults(int kind, const QString& name) const
    {
        // The model's picture of a freshly constructed record. Non-Sample records have their name
        // in attribute 1; Parent has zeros and creation time m_now; Order and Line have zeros;
        // Sample has zero, false, empty and invalid values. Entries left empty are none, and
        // attribute 0 is filled in by addModelRecord.
        const EntityDescriptor& e = entityOf(kind);
        std::vector<Value> v(e.attributes.size());
        if (kind != KSample)
            v[1] = Value(name);
        if (kind == KParent) {
            v[3] = Value(0.0);
            v[4] = Value(qint64(0));
            // m_now is the same instant m_clock is built with.
            v[5] = Value(m_now);
        }
        if (kind == KOrder || kind == KLine)
            v[2] = Value(0.0);
        if (kind == KOrder)
            v[3] = Value(QDateTime());
        if (kind == KSample) {
            v[1] = Value(QString());
            v[3] = Value(0.0);
            v[5] = Value(qint64(0));
            v[6] = Value(false);
            v[7] = Value(QByteArray());
            v[9] = Value(QDateTime());
        }
        return v;
    }

    MRec& addModelRecord(Record* r, int kind, const QString& name)
    {
        // Takes the id and storage key of the inserted object. A key at or below the highest seen
        // for the type fails, since keys must not repeat; reopen lowers that mark to the highest
        // saved key.
        MRec m;
        m.kind = kind;
        m.id = idOf(r);
        m.key = r->storageKey();
        m.attrs = defaults(kind, name);
        m.attrs[0] = Value(m.id);
        m.ones.resize(entityOf(kind).links.size());
        m.manys.resize(entityOf(kind).links.size());
        auto& highest = m_highestKey[std::size_t(kind)];
        if (m.key <= highest)
            fail("new " + label(m) + " reuses a key (highest so far " + std::to_string(highest) + ")");
        highest = std::max(highest, m.key);
        return m_cur.add(std::move(m));
    }

    void opInsert()
    {
        // Weighted by repetition: 4 parents, 4 children, 3 pets, 3 lines and 2 of each other type,
        // 26 entries in all.
        static const std::vector<int> kinds{KParent, KParent, KParent, KParent, KChild, KChild, KChild, KChild, KPet,  KPet, KPet,
                                            KBox,    KBox,    KTag,    KTag,    KNote,  KNote,  KSample, KSample, KOrder, KOrder,
                                            KItem,   KItem,   KLine,   KLine,   KLine};
        const int kind = m_rng.pick(kinds);
        const EntityDescriptor& e = entityOf(kind);
        const QString name = randomText(m_rng);
        // Fields and links set before the record is inserted, then the rest after.
        std::vector<std::pair<int, Value>> fieldsBefore, fieldsAfter;
        // Each field other than the id is set with 15% chance (40% for Sample, whose fields cover
        // every type), half of them before insertion and half after.
        for (std::size_t a = 1; a < e.attributes.size(); ++a)
            if (m_rng.chance(kind == KSample ? 40 : 15))
                (m_rng.chance(50) ? fieldsBefore : fieldsAfter).emplace_back(int(a), randomValue(m_rng, e.attributes[a]));
        std::unique_ptr<Record> fresh;
        std::string text = "insert " + std::string(1, kLetters[kind]) + " name=" + describe(Value(name));
        struct PreLink {
            int link;
            QUuid target;
        };
        std::vector<PreLink> preLinks;
        switch (kind) {
        case KParent: fresh = std::make_unique<Parent>(name); break;
        case KChild: fresh = std::make_unique<Child>(name, nullptr); break;
        case KPet: fresh = std::make_unique<Pet>(name); break;
        case KBox: fresh = std::make_unique<Box>(name); break;
        case KTag: fresh = std::make_unique<Tag>(name); break;
        case KNote: fresh = std::make_unique<Note>(name); break;
        case KOrder: fresh = std::make_unique<Order>(name); break;
        case KItem: fresh = std::make_unique<Item>(name); break;
        case KLine: fresh = std::make_unique<Line>(name); break;
        default: fresh = std::make_unique<Sample>(); break;
        }
        for (const LinkSpec* l : linksOf(kind)) {
            // A to-one link is set 60% of the time, but a none draw adds nothing; many-to-many
            // links get one to three partners, which may repeat.
            if (!l->toMany && m_rng.chance(60)) {
                const QUuid t = randomIdOrNone(l->target, 10);
                if (!t.isNull())
                    preLinks.push_back({l->link, t});
            } else if (l->manyToMany && m_rng.chance(60)) {
                for (int i = 0, n = 1 + m_rng.below(3); i < n; ++i)
                    if (const MRec* t = randomLive(l->target))
                        preLinks.push_back({l->link, t->id});
            }
        }
        for (const auto& [a, v] : fieldsBefore) {
            setField(fresh.get(), kind, a, v);
            text += " " + e.attributes[std::size_t(a)].name.toStdString() + "=" + describe(v);
        }
        for (const PreLink& p : preLinks) {
            Record* t = locate(p.target);
            // locate has already recorded the failure; the unfinished record is dropped together
            // with fresh.
            if (!t)
                return;
            const LinkSpec& l = specOf(kind, p.link);
            if (l.toMany) {
                if (kind == KBox)
                    static_cast<Box*>(fresh.get())->addTag(static_cast<Tag*>(t));
                else
                    static_cast<Tag*>(fresh.get())->addBox(static_cast<Box*>(t));
            } else {
                writeOne(fresh.get(), kind, p.link, t);
            }
            text += " " + e.links[std::size_t(p.link)].name.toStdString() + "+=" + lbl(p.target);
        }
        // The model record is built from the inserted object, using its id and storage key.
        Record* r = ctx().insert(std::move(fresh));
        MRec& m = addModelRecord(r, kind, name);
        // Kept for the session, so a later locate may change it before its type is ever read.
        m_known.insert(m.id, r);
        const QUuid id = m.id;
        log(text + " -> " + label(m));
        for (const auto& [a, v] : fieldsBefore)
            m.attrs[std::size_t(a)] = v;
        // Pre-links are mirrored with the same helpers as later link edits, so the new record is
        // appended to the inverse collections.
        for (const PreLink& p : preLinks) {
            if (specOf(kind, p.link).toMany)
                modelAddPair(m_cur, id, p.link, p.target);
            else
                modelSetOne(m_cur, id, p.link, p.target);
        }
        // Fields set after insertion change a record the context already holds.
        for (const auto& [a, v] : fieldsAfter) {
            log("  then " + e.attributes[std::size_t(a)].name.toStdString() + "=" + describe(v));
            setField(r, kind, a, v);
            m_cur.at(id).attrs[std::size_t(a)] = v;
        }
    }

    // Many parents with a few children and pets each: enough collections to walk that reading
    // them one by one gives way to reading the members' whole type.
    void opBulk()
    {
        // 20 to 79 parents, each with zero to three children created with the parent set and zero
        // to two pets; 30% of the pets get a sitter from any child created so far in this bulk.
        const int parents = 20 + m_rng.below(60);
        log("insert " + std::to_string(parents) + " parents with children and pets");
        std::vector<Child*> children;
        for (int i = 0; i < parents; ++i) {
            const QString name = QStringLiteral("bulk %1").arg(i);
            auto* p = ctx().create<Parent>(name);
            const QUuid pid = addModelRecord(p, KParent, name).id;
            for (int c = 0, n = m_rng.below(4); c < n; ++c) {
                // The child is created with its parent, so the model link is set right after the
                // record is added.
                auto* child = ctx().create<Child>(name, p);
                addModelRecord(child, KChild, name);
                modelSetOne(m_cur, idOf(child), Child::L_parent, pid);
                children.push_back(child);
            }
            for (int c = 0, n = m_rng.below(3); c < n; ++c) {
                auto* pet = ctx().create<Pet>(name);
                addModelRecord(pet, KPet, name);
                pet->setOwner(p);
                modelSetOne(m_cur, idOf(pet), Pet::L_owner, pid);
                if (!children.empty() && m_rng.chance(30)) {
                    Child* sitter = children[std::size_t(m_rng.below(int(children.size())))];
                    pet->setSitter(sitter);
                    modelSetOne(m_cur, idOf(pet), Pet::L_sitter, idOf(sitter));
                }
            }
        }
    }

    void opSetField()
    {
        const int kind = m_rng.below(KindCount);
        // When the chosen type has no records, an insert happens instead.
        const MRec* m = randomLive(kind);
        if (!m)
            return opInsert();
        const QUuid id = m->id;
        const EntityDescriptor& e = entityOf(kind);
        // Indexes 1 to size-1, so the id is never changed.
        const int a = 1 + m_rng.below(int(e.attributes.size()) - 1);
        Value v = randomValue(m_rng, e.attributes[std::size_t(a)]);
        // Writing the value already held checks that an equal write leaves the store and the model
        // in agreement.
        if (m_rng.chance(10))
            v = m->attrs[std::size_t(a)];  // the same value again
        Record* r = locate(id);
        if (!r)
            return;
        log("set " + lbl(id) + "." + e.attributes[std::size_t(a)].name.toStdString() + "=" + describe(v));
        setField(r, kind, a, v);
        m_cur.at(id).attrs[std::size_t(a)] = v;
    }

    void opLink()
    {
        // Case 0 (1 in 6) sets a to-one link from its owner, case 1 (1 in 6) edits pets from the
        // parent's side, and cases 2 to 5 (4 in 6) edit box-tag pairs.
        switch (m_rng.below(6)) {
        case 0: {  // a to-one link, from its own side
            static const std::vector<std::pair<int, int>> ones{{KChild, Child::L_parent}, {KPet, Pet::L_owner}, {KPet, Pet::L_sitter},
                                                               {KNote, Note::L_about},    {KLine, Line::L_order}, {KLine, Line::L_item},
                                                               {KLine, Line::L_returnOf}};
            const auto [kind, link] = m_rng.pick(ones);
            const MRec* m = randomLive(kind);
            if (!m)
                return opInsert();
            const QUuid id = m->id;
            // A quarter of the draws clear the link.
            const QUuid target = randomIdOrNone(specOf(kind, link).target, 25);
            Record* r = locate(id);
            Record* t = target.isNull() ? nullptr : locate(target);
            if (!r || (!target.isNull() && !t))
                return;
            log("link " + lbl(id) + "." + entityOf(kind).links[std::size_t(link)].name.toStdString() + "=" + lbl(target));
            writeOne(r, kind, link, t);
            modelSetOne(m_cur, id, link, target);
            return;
        }
        case 1: {  // a pet, from its owner's side
            const MRec* p = randomLive(KParent);
            const MRec* pet = randomLive(KPet);
            if (!p || !pet)
                return opInsert();
            const QUuid pid = p->id, petId = pet->id;
            const bool add = m_rng.chance(60);
            Record* pr = locate(pid);
            Record* petr = pr ? locate(petId) : nullptr;
            if (!pr || !petr)
                return;
            log(std::string(add ? "addPet " : "removePet ") + lbl(pid) + " " + lbl(petId));
            if (add) {
                static_cast<Parent*>(pr)->addPet(static_cast<Pet*>(petr));
                modelSetOne(m_cur, petId, Pet::L_owner, pid);
            } else {
                static_cast<Parent*>(pr)->removePet(static_cast<Pet*>(petr));
                // Removing a pet through a parent that does not own it must leave its owner alone,
                // so the model clears only a matching owner.
                if (m_cur.at(petId).ones[Pet::L_owner] == pid)
                    modelSetOne(m_cur, petId, Pet::L_owner, QUuid());
            }
            return;
        }
        default: {  // a box and a tag, from either side
            const MRec* b = randomLive(KBox);
            const MRec* t = randomLive(KTag);
            if (!b || !t)
                return opInsert();
            const QUuid bid = b->id, tid = t->id;
            const bool present = std::count(b->manys[Box::L_tags].begin(), b->manys[Box::L_tags].end(), tid) > 0;
            // Adding is likelier for an absent pair (75%) than for a present one (25%), so pairs
            // keep being both added and removed.
            const bool add = m_rng.chance(present ? 25 : 75);
            const bool fromBox = m_rng.chance(50);
            Record* br = locate(bid);
            Record* tr = br ? locate(tid) : nullptr;
            if (!br || !tr)
                return;
            log(std::string(add ? "pair " : "unpair ") + (fromBox ? "from box " : "from tag ") + lbl(bid) + " " + lbl(tid));
            if (fromBox) {
                if (add)
                    static_cast<Box*>(br)->addTag(static_cast<Tag*>(tr));
                else
                    static_cast<Box*>(br)->removeTag(static_cast<Tag*>(tr));
            } else {
                if (add)
                    static_cast<Tag*>(tr)->addBox(static_cast<Box*>(br));
                else
                    static_cast<Tag*>(tr)->removeBox(static_cast<Box*>(br));
            }
            // Either side leaves the same pair in the model, since both sides share one join.
            if (add)
                modelAddPair(m_cur, bid, Box::L_tags, tid);
            else
                modelRemovePair(m_cur, bid, Box::L_tags, tid);
            return;
        }
        }
    }

    void opDelete()
    {
        // Parents and children appear twice, so they are picked more often; deleting a parent
        // cascades to its children through modelDelete.
        static const std::vector<int> kinds{KParent, KParent, KChild, KChild, KPet, KBox, KTag, KNote, KSample, KOrder, KItem, KLine};
        const MRec* m = randomLive(m_rng.pick(kinds));
        if (!m)
            return;
        const QUuid id = m->id;
        Record* r = locate(id);
        if (!r)
            return;
        log("delete " + lbl(id));
        ctx().remove(r);
        modelDelete(m_cur, id);
    }

    void savedNow()
    {
        // The saved model becomes the current one; m_persistedKey keeps the highest saved key per
        // type and never goes down.
        m_saved = m_cur;
        ++m_saves;
        for (const auto& [where, r] : m_cur.recs)
            m_persistedKey[std::size_t(r.kind)] = std::max(m_persistedKey[std::size_t(r.kind)], r.key);
        // The file is read again at every reopening; after a save only now and then, for speed.
        if (m_rng.chance(35))
            checkFileNow("after the save");
    }

    void checkFileNow(const char* when)
    {
        // Compares with the last successful save, not with the current model.
        const std::string e = checkFile(m_store.path(), m_saved, nullptr);
        if (!e.empty())
            fail(std::string(when) + ": " + e);
    }

    void opSave(bool failing)
    {
        if (!failing) {
            log("save");
            ctx().save();
            savedNow();
            return;
        }
        // Fails at statement 1 to 4 in 70% of draws, otherwise at 1 to 12.
        const int k = 1 + m_rng.below(m_rng.chance(70) ? 4 : 12);
        log("save failing at statement " + std::to_string(k));
        ctx().failNextSaveAtStatement(k);
        try {
            ctx().save();
        } catch (const StoreError&) {
            log("  (failed)");
            checkFileNow("after a failed save");
            return;
        }
        // A save with fewer than k statements succeeds without triggering the failure, so the
        // failure is switched off here and cannot hit a later save.
        ctx().failNextSaveAtStatement(0);
        log("  (fewer statements: saved)");
        savedNow();
    }

    void opRollback()
    {
        log("rollback");
        // A rollback drops every unsaved change, so the model returns to the last save.
        ctx().rollback();
        m_cur = m_saved;
        ++m_rollbacks;
    }

    void opUnit(int depth)
    {
        // The model at the start, plus whether any save or rollback happens inside, decides what
        // undoing the unit leaves.
        const State before = m_cur;
        const int savesBefore = m_saves, rollbacksBefore = m_rollbacks;
        log(std::string(depth ? "  " : "") + "unit begins");
        UnitOfWork unit(ctx());
        // One to five inner operations: 70% mutate, 12% read, 8% a nested unit (top level only),
        // 6% save with 30% of those failing, and 4% rollback; at depth 1, saving also takes the
        // nested-unit share.
        for (int i = 0, n = 1 + m_rng.below(5); i < n && ok(); ++i) {
            const int w = m_rng.below(100);
            if (w < 70)
                mutate();
            else if (w < 82)
                opRead();
            else if (w < 90 && depth == 0)
                opUnit(1);
            else if (w < 96)
                opSave(m_rng.chance(30));
            else
                opRollback();
            if (ok())
                checkLoaded();
        }
        if (!ok())
            return;
        // What undoing the unit's own changes leaves: changes saved meanwhile stay saved.
        auto undone = [&] { return (m_saves != savesBefore || m_rollbacks != rollbacksBefore) ? m_saved : before; };
        // Rolls back 40% of the time, commits 40%, and commits with a failure at statement 1 to 8
        // the remaining 20%.
        const int end = m_rng.below(10);
        if (end < 4) {
            log(std::string(depth ? "  " : "") + "unit rolls back");
            unit.rollback();
            m_cur = undone();
            return;
        }
        const bool failing = end >= 8;
        const int k = 1 + m_rng.below(8);
        log(std::string(depth ? "  " : "") + "unit commits" + (failing ? " failing at statement " + std::to_string(k) : ""));
        if (failing)
            ctx().failNextSaveAtStatement(k);
        try {
            unit.commit();
        } catch (const StoreError&) {
            // A failed commit leaves the model undone and the file at the last save.
            log("  (failed: the unit rolled back)");
            m_cur = undone();
            checkFileNow("after a failed commit");
            return;
        }
        ctx().failNextSaveAtStatement(0);
        savedNow();
    }

    void reopen()
    {
        log("close and reopen");
        // Live queries, kept records and read scopes refer to the context being closed, so they
        // are dropped before it closes.
        m_liveQueries.clear();
        m_known.clear();
        m_liveScopes.clear();
        m_store.close();
        std::map<QUuid, std::vector<QUuid>> tagBoxes;
        // The file is compared with the last save before anything is reopened.
        const std::string e = checkFile(m_store.path(), m_saved, &tagBoxes);
        if (!e.empty())
            return fail("after closing: " + e);
        // Collections come back by the members' age; a tag's boxes in the order the pairs are stored.
        for (auto& [where, r] : m_saved.recs) {
            const QUuid id = r.id;
            for (const LinkSpec* l : linksOf(r.kind)) {
                auto& v = r.manys[std::size_t(l->link)];
                // Box tags are skipped, since checkFile found them in stored order; a tag's boxes
                // come from the join table, and other collections are sorted by member key.
                if (!l->toMany || r.kind == KBox)
                    continue;
                if (r.kind == KTag) {
                    v = tagBoxes[id];
                    continue;
                }
                std::sort(v.begin(), v.end(), [&](const QUuid& a, const QUuid& b) { return m_saved.at(a).key < m_saved.at(b).key; });
            }
        }
        // Unsaved changes do not survive the reopen.
        m_cur = m_saved;
        // Lowering the mark lets keys of records that were never saved be given out again.
        m_highestKey = m_persistedKey;
        m_store.open();
        listen();
    }

    // --- reads ---

    void opRead()
    {
        // Weights out of 100: one type 8, a collection 28, a one-way reference 12, a walk 3, a
        // count 12, a sum 7, batches 3, a sorted fetch 24, and every type 3.
        const int w = m_rng.below(100);
        if (w < 8)
            return readType(m_rng.below(KindCount));
        if (w < 36)
            return readCollection();
        if (w < 48)
            return readOneWay();
        if (w < 51)
            return readWalk();
        if (w < 63)
            return readCount();
        if (w < 70)
            return readSum();
        if (w < 73)
            return readBatches();
        if (w < 97)
            return readSorted();
        log("read every type");
        readAll();
    }

    void readAll()
    {
        std::vector<int> order{KParent, KChild, KPet, KBox, KTag, KNote, KSample, KOrder, KItem, KLine};
        // A Fisher-Yates shuffle, so the types are read in a random order.
        for (std::size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[std::size_t(m_rng.below(int(i)))]);
        for (int k : order)
            readType(k, false);
    }

    void readType(int kind, bool withLog = true)
    {
        if (withLog)
            log("fetch " + entityOf(kind).name.toStdString());
        // An unfiltered, unsorted fetch must list the type's records in key order.
        compareList("fetch " + entityOf(kind).name.toStdString(), ctx().fetchRecords(entityOf(kind), {}, {}, {}), live(kind));
    }

    void compareList(const std::string& what, const std::vector<Record*>& got, const std::vector<const MRec*>& want)
    {
        std::vector<QUuid> ids;
        for (const MRec* m : want)
            ids.push_back(m->id);
        compareIds(what, got, ids);
    }

    void compareIds(const std::string& what, const std::vector<Record*>& got, const std::vector<QUuid>& want)
    {
        bool same = got.size() == want.size();
        for (std::size_t i = 0; same && i < got.size(); ++i)
            same = idOf(got[i]) == want[i];
        if (same)
            return;
        std::string a, b;
        for (Record* r : got) {
            const QUuid id = idOf(r);
            // Store records the model does not know show as "?" followed by their key.
            a += (m_cur.has(id) ? lbl(id) : "?" + std::to_string(r->storageKey())) + " ";
        }
        for (const QUuid& id : want)
            b += lbl(id) + " ";
        fail(what + ": store [" + a + "], model [" + b + "]");
    }

    void compareRecord(const std::string& what, Record* r, const MRec& m)
    {
        const EntityDescriptor& e = entityOf(m.kind);
        if (r->storageKey() != m.key)
            return fail(what + ": " + label(m) + " has key " + std::to_string(r->storageKey()));
        for (std::size_t a = 0; a < e.attributes.size(); ++a) {
            const Value v = e.attributes[a].get(*r);
            if (!ValueOps::same(v, m.attrs[a]))
                return fail(what + ": " + label(m) + "." + e.attributes[a].name.toStdString() + " is " + describe(v) + ", model " +
                            describe(m.attrs[a]));
        }
    }

    void readCollection()
    {
        static const std::vector<std::pair<int, int>> colls{{KParent, Parent::L_children}, {KParent, Parent::L_pets},
                                                            {KBox, Box::L_tags},           {KTag, Tag::L_boxes},
                                                            {KOrder, Order::L_lines},      {KItem, Item::L_lines}};
        const auto [kind, link] = m_rng.pick(colls);
        const MRec* m = randomLive(kind);
        if (!m)
            return;
        const QUuid id = m->id;
        Record* r = locate(id);
        if (!r)
            return;
        const LinkSpec& l = specOf(kind, link);
        // Noted before the read, so the log shows whether the collection was read with its
        // members' type in memory.
        const bool membersLoaded = ctx().isLoaded(entityOf(l.target));
        const std::string what = "read " + lbl(id) + "." + entityOf(kind).links[std::size_t(link)].name.toStdString() +
            (membersLoaded ? "" : " (members not loaded)");
        log(what);
        const auto got = readMany(r, kind, link);
        // Members must match the model in order as well as in content.
        compareIds(what, got, m_cur.at(id).manys[std::size_t(link)]);
        for (Record* member : got) {
            if (!ok())
                return;
            const QUuid mid = idOf(member);
            compareRecord(what, member, m_cur.at(mid));
            if (l.manyToMany) {
                const auto back = readMany(member, l.target, l.inverse);
                // Each member must refer back to this same object: a many-to-many member lists it,
                // and any other member points at it.
                if (std::find(back.begin(), back.end(), r) == back.end())
                    fail(what + ": " + lbl(mid) + " does not list " + lbl(id) + " back");
            } else if (readOne(member, l.target, l.inverse) != r) {
                fail(what + ": " + lbl(mid) + " does not point back");
            }
            // The members' one-way references, read while their type may still be on disk.
            if (l.target == KPet && m_rng.chance(30)) {
                Record* sitter = readOne(member, KPet, Pet::L_sitter);
                const QUuid want = m_cur.at(mid).ones[Pet::L_sitter];
                if ((sitter ? idOf(sitter) : QUuid()) != want)
                    fail(what + ": " + lbl(mid) + ".sitter is " + (sitter ? lbl(idOf(sitter)) : "none") + ", model " + lbl(want));
            }
        }
    }

    // Every parent's children or pets, in a random order.
    void readWalk()
    {
        const int link = m_rng.chance(50) ? Parent::L_children : Parent::L_pets;
        // The parents are shuffled and each is fetched by id, so collections are read in no fixed
        // order across the whole type.
        auto parents = live(KParent);
        for (std::size_t i = parents.size(); i > 1; --i)
            std::swap(parents[i - 1], parents[std::size_t(m_rng.below(int(i)))]);
        const int members = specOf(KParent, link).target;
        log("walk the " + Parent::entityDescriptor().links[std::size_t(link)].name.toStdString() + " of " + std::to_string(parents.size()) +
            " parents" + (ctx().isLoaded(entityOf(members)) ? "" : " (members not loaded)"));
        for (const MRec* m : parents) {
            Record* r = locateById(KParent, m->id);
            if (!r)
                return fail(label(*m) + " is not found by id");
            compareIds("walk: " + label(*m), readMany(r, KParent, link), m->manys[std::size_t(link)]);
            if (!ok())
                return;
        }
    }

    void readOneWay()
    {
        static const std::vector<std::pair<int, int>> refs{{KNote, Note::L_about}, {KPet, Pet::L_sitter}, {KLine, Line::L_returnOf}};
        const auto [kind, link] = m_rng.pick(refs);
        const MRec* m = randomLive(kind);
        if (!m)
            return;
        const QUuid id = m->id;
        const int target = specOf(kind, link).target;
        // A quarter of the time the target type is read first, so both read orders are covered.
        if (m_rng.chance(25))
            readType(target);  // the target's type first, this time
        Record* r = locate(id);
        if (!r)
            return;
        const bool targetLoaded = ctx().isLoaded(entityOf(target));
        const std::string what = "read " + lbl(id) + "." + entityOf(kind).links[std::size_t(link)].name.toStdString() +
            (targetLoaded ? "" : " (target not loaded)");
        log(what);
        // Half the reads use the typed getter and half the generic value under the link's name.
        Record* got = m_rng.chance(50) ? readOne(r, kind, link)
                                       : std::get<Record*>(r->valueOf(entityOf(kind).links[std::size_t(link)].name));
        const QUuid want = m_cur.at(id).ones[std::size_t(link)];
        if ((got ? idOf(got) : QUuid()) != want)
            return fail(what + ": " + (got ? lbl(idOf(got)) : "none") + ", model " + lbl(want));
        if (got) {
            compareRecord(what, got, m_cur.at(want));
            // The reference must give the same object that a fetch by id returns.
            if (ok() && locateById(target, want) != got)
                fail(what + ": another object than the one fetched by id");
        }
    }

    // A filter value: most often one that some record has.
    Query::Filter randomFilter(int kind)
    {
        const EntityDescriptor& e = entityOf(kind);
        Query::Filter f;
        std::vector<int> oneLinks;
        for (const LinkSpec* l : linksOf(kind))
            if (!l->toMany)
                oneLinks.push_back(l->link);
        // When the type has to-one links, 35% of filters use a link: 70% of those take some
        // record's current target, possibly none, and the rest a random record, or none 30% of the
        // time. Attribute filters take an existing record's value 70% of the time, so filters
        // often match.
        if (!oneLinks.empty() && m_rng.chance(35)) {
            f.link = true;
            f.index = m_rng.pick(oneLinks);
            const MRec* holder = randomLive(kind);
            f.target = holder && m_rng.chance(70) ? holder->ones[std::size_t(f.index)] : randomIdOrNone(specOf(kind, f.index).target, 30);
            return f;
        }
        f.index = 1 + m_rng.below(int(e.attributes.size()) - 1);
        const MRec* holder = randomLive(kind);
        f.value = holder && m_rng.chance(70) ? holder->attrs[std::size_t(f.index)] : randomValue(m_rng, e.attributes[std::size_t(f.index)]);
        return f;
    }

    // A period of a date attribute: mostly bounded by dates that records have.
    Query::Period randomPeriod(int kind, int index)
    {
        Query::Period p;
        p.index = index;
        auto bound = [&]() -> QDateTime {
            if (m_rng.chance(15))
                return QDateTime();
            const MRec* holder = randomLive(kind);
            const QDateTime* t = holder ? std::get_if<QDateTime>(&holder->attrs[std::size_t(index)]) : nullptr;
            // Three in four take an existing record's date moved by -1, 0 or +1 ms to test the
            // bounds; for example, from = t+1ms excludes that record while from = t includes it.
            if (t && t->isValid() && m_rng.chance(75))
                return t->addMSecs(m_rng.below(3) - 1);
            return randomDate(m_rng, false);
        };
        p.from = bound();
        p.to = bound();
        // A reversed range is put in order 80% of the time; the rest stay empty ranges.
        if (p.from.isValid() && p.to.isValid() && p.to < p.from && m_rng.chance(80))
            std::swap(p.from, p.to);
        return p;
    }

    Query randomQuery(bool sorted)
    {
        Query q;
        // History half the time: reads by period and by owner go to the file.
        q.kind = m_rng.chance(40) ? (m_rng.chance(50) ? KOrder : KLine) : m_rng.below(KindCount);
        for (int i = 0, n = m_rng.below(3); i < n; ++i)
            q.filters.push_back(randomFilter(q.kind));
        {
            std::vector<int> dates;
            const EntityDescriptor& e = entityOf(q.kind);
            for (std::size_t a = 1; a < e.attributes.size(); ++a)
                if (e.attributes[a].type == AttrType::Date)
                    dates.push_back(int(a));
            // A period is added 60% of the time for orders and 30% for other types that have
            // dates.
            if (!dates.empty() && m_rng.chance(q.kind == KOrder ? 60 : 30))
                q.periods.push_back(randomPeriod(q.kind, m_rng.pick(dates)));
        }
        q.predicate = m_rng.chance(20);
        if (sorted) {
            const EntityDescriptor& e = entityOf(q.kind);
            std::vector<int> oneLinks;
            for (const LinkSpec* l : linksOf(q.kind))
                if (!l->toMany)
                    oneLinks.push_back(l->link);
            // One or two sort keys; a link sort 25% of the time when the type has to-one links,
            // and text sorts localized half the time. Sorted queries get a limit of 0 to 3 with
            // 25% chance, unsorted ones a limit of 0 to 2 with 15%.
            for (int i = 0, n = 1 + m_rng.below(2); i < n; ++i) {
                Query::Sort s;
                if (!oneLinks.empty() && m_rng.chance(25)) {
                    s.link = true;
                    s.index = m_rng.pick(oneLinks);
                } else {
                    s.index = 1 + m_rng.below(int(e.attributes.size()) - 1);
                    s.localized = e.attributes[std::size_t(s.index)].type == AttrType::Text && m_rng.chance(50);
                }
                s.ascending = m_rng.chance(50);
                q.sorts.push_back(s);
            }
            if (m_rng.chance(25))
                q.limit = m_rng.below(4);
        } else if (m_rng.chance(15)) {
            q.limit = m_rng.below(3);
        }
        return q;
    }

    // The store's form of a query; false when a record it names could not be found.
    bool storeForm(const Query& q, std::vector<FieldFilter>& filters, std::vector<SortField>& sorts,
                   std::vector<DateRange>* periods = nullptr)
    {
        // Turns indexes into field names. A link filter's target is found through locate, so
        // building the query may itself read; none becomes an empty Value.
        const EntityDescriptor& e = entityOf(q.kind);
        if (periods)
            for (const Query::Period& p : q.periods)
                periods->push_back({e.attributes[std::size_t(p.index)].name, p.from, p.to});
        for (const Query::Filter& f : q.filters) {
            if (!f.link) {
                filters.push_back({e.attributes[std::size_t(f.index)].name, f.value});
                continue;
            }
            Record* t = nullptr;
            // locate has already recorded its own failure, so the query is dropped.
            if (!f.target.isNull() && !(t = locate(f.target)))
                return false;
            filters.push_back({e.links[std::size_t(f.index)].name, t ? Value(t) : Value()});
        }
        for (const Query::Sort& s : q.sorts)
            sorts.push_back({s.link ? e.links[std::size_t(s.index)].name : e.attributes[std::size_t(s.index)].name, s.ascending,
                             s.localized ? TextOrder::Localized : TextOrder::CodePoint});
        return true;
    }

    static std::function<bool(const Record&)> predicateOf(const Query& q)
    {
        // Without a predicate the function is empty; otherwise it keeps records whose key is not a
        // multiple of three, as modelRun does, so keys 3 and 6 are dropped.
        if (!q.predicate)
            return {};
        return [](const Record& r) { return r.storageKey() % 3 != 0; };
    }

    void readCount()
    {
        Query q = randomQuery(false);
        // Counts take no limit, and the sorts are built but never passed.
        q.limit = -1;
        std::vector<FieldFilter> filters;
        std::vector<SortField> sorts;
        std::vector<DateRange> periods;
        if (!storeForm(q, filters, sorts, &periods))
            return;
        const std::string what = "count " + q.text(m_cur);
        log(what);
        const int got = ctx().countRecords(entityOf(q.kind), filters, predicateOf(q), periods);
        const int want = int(modelRun(m_cur, q).size());
        if (got != want)
            fail(what + ": store " + std::to_string(got) + ", model " + std::to_string(want));
    }

    void readSorted()
    {
        // Four queries in five are sorted.
        const Query q = randomQuery(m_rng.chance(80));
        std::vector<FieldFilter> filters;
        std::vector<SortField> sorts;
        std::vector<DateRange> periods;
        if (!storeForm(q, filters, sorts, &periods))
            return;
        const std::string what = "fetch " + q.text(m_cur);
        log(what);
        const auto got = ctx().fetchRecords(entityOf(q.kind), filters, predicateOf(q), sorts, q.limit, periods);
        compareIds(what, got, modelRun(m_cur, q));
        // The records a fetch gives are the records, fields and all.
        for (Record* r : got) {
            if (!ok())
                return;
            const QUuid id = idOf(r);
            // Records missing from the model have already made compareIds fail.
            if (m_cur.has(id))
                compareRecord(what, r, m_cur.at(id));
        }
    }

    // The sum of a number over a fetch, worked out in the file for history.
    void readSum()
    {
        // Each pair is a type and the index of one of its double attributes.
        static const std::vector<std::pair<int, int>> numbers{{KOrder, 2}, {KLine, 2}, {KParent, 3}, {KSample, 3}, {KSample, 4}};
        const auto [kind, attr] = m_rng.pick(numbers);
        Query q = randomQuery(false);
        // A random query of another type is replaced by one of the chosen type, with a filter 60%
        // of the time and, for orders, a period on placedAt 60% of the time.
        if (q.kind != kind) {
            q = Query();
            q.kind = kind;
            if (m_rng.chance(60))
                q.filters.push_back(randomFilter(kind));
            if (kind == KOrder && m_rng.chance(60))
                q.periods.push_back(randomPeriod(kind, 3));
        }
        q.limit = -1;
        std::vector<FieldFilter> filters;
        std::vector<SortField> sorts;
        std::vector<DateRange> periods;
        if (!storeForm(q, filters, sorts, &periods))
            return;
        const QString field = entityOf(kind).attributes[std::size_t(attr)].name;
        const std::string what = "sum " + field.toStdString() + " of " + q.text(m_cur);
        log(what);
        const double got = ctx().sumRecords(entityOf(kind), field, filters, predicateOf(q), periods);
        double want = 0;
        bool comparable = true;
        for (const QUuid& id : modelRun(m_cur, q)) {
            const Value& v = m_cur.at(id).attrs[std::size_t(attr)];
            // None values add nothing.
            if (const double* d = std::get_if<double>(&v)) {
                // Sums of huge or endless numbers depend on the order they are added in.
                comparable = comparable && std::isfinite(*d) && std::fabs(*d) < 1e12;
                want += *d;
            }
        }
        // Only comparable sums are checked, within a relative 1e-6: for a model sum of 250, the
        // store may differ by up to 0.00025.
        if (comparable && std::fabs(got - want) > 1e-6 * std::max(1.0, std::fabs(want)))
            fail(what + ": store " + std::to_string(got) + ", model " + std::to_string(want));
    }

    // Every order or line, a batch at a time: the batch is read for a scope of its own.
    void readBatches()
    {
        const int kind = m_rng.chance(50) ? KOrder : KLine;
        // Batches of 1 to 6 records.
        const int size = 1 + m_rng.below(6);
        const std::string what = "walk every " + entityOf(kind).name.toStdString() + " " + std::to_string(size) + " at a time";
        log(what);
        std::vector<Record*> seen;
        std::vector<QUuid> ids;
        auto visit = [&](const std::vector<Record*>& batch) {
            // A batch larger than the requested size is a failure.
            if (int(batch.size()) > size)
                fail(what + ": a batch of " + std::to_string(batch.size()));
            for (Record* r : batch) {
                if (!ok())
                    return;
                const QUuid id = idOf(r);
                ids.push_back(id);
                if (m_cur.has(id))
                    compareRecord(what, r, m_cur.at(id));
                // A line's order, read while its batch is held.
                if (kind == KLine && ok() && m_cur.has(id) && m_rng.chance(30)) {
                    Record* order = readOne(r, KLine, Line::L_order);
                    const QUuid want = m_cur.at(id).ones[Line::L_order];
                    if ((order ? idOf(order) : QUuid()) != want)
                        fail(what + ": " + lbl(id) + ".order is " + (order ? lbl(idOf(order)) : "none") + ", model " + lbl(want));
                }
            }
        };
        if (kind == KOrder)
            ctx().forEachBatch<Order>(size, [&](const std::vector<Order*>& b) { visit(std::vector<Record*>(b.begin(), b.end())); });
        else
            ctx().forEachBatch<Line>(size, [&](const std::vector<Line*>& b) { visit(std::vector<Record*>(b.begin(), b.end())); });
        std::vector<QUuid> want;
        for (const MRec* m : live(kind))
            want.push_back(m->id);
        // Together the batches must give every record exactly once, in key order.
        if (ok() && ids != want) {
            std::string a, b;
            for (const QUuid& id : ids)
                a += lbl(id) + " ";
            for (const QUuid& id : want)
                b += lbl(id) + " ";
            fail(what + ": store [" + a + "], model [" + b + "]");
        }
    }

    // --- checks after every step ---

    // Everything in the types already read, without reading anything more.
    void checkLoaded()
    {
        // Only types already loaded are fetched, so the check itself loads nothing; byId keeps the
        // fetched object for each id.
        std::array<bool, KindCount> loaded{};
        std::array<QHash<QUuid, Record*>, KindCount> byId;
        for (int k = 0; k < KindCount && ok(); ++k) {
            loaded[std::size_t(k)] = ctx().isLoaded(entityOf(k));
            if (!loaded[std::size_t(k)])
                continue;
            const auto got = ctx().fetchRecords(entityOf(k), {}, {}, {});
            const auto want = live(k);
            compareList("the " + entityOf(k).name.toStdString() + " records", got, want);
            for (std::size_t i = 0; i < got.size() && ok(); ++i) {
                compareRecord("check", got[i], *want[i]);
                byId[std::size_t(k)][want[i]->id] = got[i];
            }
        }
        for (int k = 0; k < KindCount && ok(); ++k) {
            if (!loaded[std::size_t(k)])
                continue;
            const EntityDescriptor& e = entityOf(k);
            for (const MRec* m : live(k)) {
                Record* r = byId[std::size_t(k)].value(m->id);
                for (const LinkSpec* l : linksOf(k)) {
                    if (!ok())
                        return;
                    const auto li = std::size_t(l->link);
                    const std::string what = "check " + label(*m) + "." + e.links[li].name.toStdString();
                    if (!loaded[std::size_t(l->target)])
                        continue;  // reading it would read its type
                    if (!l->toMany) {
                        Record* t = readOne(r, k, l->link);
                        const QUuid& want = m->ones[li];
                        // The target must match the model and be the very object the type's fetch
                        // returned.
                        if ((t ? idOf(t) : QUuid()) != want)
                            fail(what + ": " + (t ? lbl(idOf(t)) : "none") + ", model " + lbl(want));
                        else if (t && byId[std::size_t(l->target)].value(want) != t)
                            fail(what + ": another object than the fetched one");
                        continue;
                    }
                    const auto got = readMany(r, k, l->link);
                    compareIds(what, got, m->manys[li]);
                    for (std::size_t i = 0; i < got.size() && ok(); ++i)
                        if (byId[std::size_t(l->target)].value(m->manys[li][i]) != got[i])
                            fail(what + ": member " + lbl(m->manys[li][i]) + " is another object than the fetched one");
                }
            }
        }
    }

    // Live queries follow every change, undo included, once the change announcement is sent.
    struct Watched {
        // The query in model form, and the live query, which is made once its type is loaded.
        Query query;
        std::unique_ptr<LiveQueryBase> live;
    };

    // Every type whose records changed since the last step was announced.
    void checkAnnouncements()
    {
        // Flushing delivers pending announcements into m_announced now. A type may be announced
        // without changing, but a type not announced must look the same as when last shown; for
        // example, a Note edit must announce Note.
        ctx().flushChangeNotifications();
        for (int k = 0; k < KindCount && ok(); ++k)
            if (!m_announced.contains(entityOf(k).name) && !sameKind(m_shown, m_cur, k))
                fail(entityOf(k).name.toStdString() + " records changed without an announcement");
        m_announced.clear();
        // The current model is what has now been announced.
        m_shown = m_cur;
    }

    void checkLiveQueries()
    {
        if (m_liveQueries.empty()) {
            // Parents with no note, sorted by rank descending and then name ascending by code
            // point. Samples with the flag set, sorted by number ascending and then maybe-text
            // descending, localized. The indexes are those used in setField.
            Query parents;
            parents.kind = KParent;
            parents.filters.push_back({false, 2, Value(), {}});
            parents.sorts = {{false, 4, false, false}, {false, 1, true, false}};
            Query samples;
            samples.kind = KSample;
            samples.filters.push_back({false, 6, Value(true), {}});
            samples.sorts = {{false, 3, true, false}, {false, 2, false, true}};
            m_liveQueries.push_back({parents, nullptr});
            m_liveQueries.push_back({samples, nullptr});
        }
        for (Watched& w : m_liveQueries) {
            if (!ok())
                return;
            // Made only once its type is read, so that it does not decide what gets read.
            if (!w.live) {
                if (!ctx().isLoaded(entityOf(w.query.kind)))
                    continue;
                std::vector<FieldFilter> filters;
                std::vector<SortField> sorts;
                // The result is not checked: neither query filters on a link, so nothing has to be
                // located.
                storeForm(w.query, filters, sorts);
                if (w.query.kind == KParent) {
                    FetchDescriptor<Parent> d;
                    d.filters = filters;
                    d.sortBy = sorts;
                    w.live = std::make_unique<LiveQuery<Parent>>(ctx(), d);
                } else {
                    FetchDescriptor<Sample> d;
                    d.filters = filters;
                    d.sortBy = sorts;
                    w.live = std::make_unique<LiveQuery<Sample>>(ctx(), d);
                }
            }
            // records() must already match the model, since afterStep flushes announcements before
            // this check.
            compareIds("live query " + w.query.text(m_cur), w.live->records(), modelRun(m_cur, w.query));
        }
    }

    void afterStep()
    {
        // Order matters: announcements are flushed before the live queries are compared, because
        // live queries follow changes once they are announced.
        checkLoaded();
        // A store that says it has nothing to save holds exactly what was saved.
        if (ok() && !ctx().hasChanges())
            for (int k = 0; k < KindCount && ok(); ++k)
                if (!sameKind(m_cur, m_saved, k))
                    fail(entityOf(k).name.toStdString() + " records have unsaved changes, but the store has none");
        if (ok())
            checkAnnouncements();
        if (ok())
            checkLiveQueries();
    }

    // Declared before m_store, so it is built before the store and destroyed after it.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15, 250), Qt::UTC)};
    const QDateTime m_now = QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15, 250), Qt::UTC);
    TestStore m_store;
    Rng m_rng;
    int m_steps;
    bool m_large;
    bool m_lanes;
    int m_step = 0;
    State m_cur, m_saved;
    int m_saves = 0, m_rollbacks = 0;
    // m_highestKey is the highest key given per type in this session; m_persistedKey is the
    // highest saved one.
    std::array<qint64, KindCount> m_highestKey{}, m_persistedKey{};
    std::vector<Watched> m_liveQueries;
    QSet<QString> m_announced;
    QHash<QUuid, Record*> m_known;  // this session's objects
    // Read scopes open now, each with what was fetched for it; the one whose reads are under way.
    struct LiveScope {
        std::unique_ptr<ReadScope> scope;
        // The records fetched while this scope was active.
        QHash<QUuid, Record*> known;
        int serial = 0;
    };
    int m_scopeSerial = 0;
    std::vector<LiveScope> m_liveScopes;
    // Points into m_liveScopes only while opScope reads, and is null otherwise.
    LiveScope* m_inScope = nullptr;
    State m_shown;  // the model as last announced
    std::vector<std::string> m_log;
    std::string m_error;
};

// Shards, so that a parallel test run spreads the seeds.
constexpr int kShards = 8;
// 8 shards of 25 seeds cover seeds 0 to 199, each run for 250 steps.
constexpr int kSeedsPerShard = 25;
constexpr int kSteps = 250;

} // namespace

class RandomizedStore : public ::testing::TestWithParam<int> {};

TEST_P(RandomizedStore, MatchesAPlainModelOverRandomOperations)
{
    // A shard stops after three failing seeds, which keeps the output short.
    int failures = 0;
    for (int i = 0; i < kSeedsPerShard && failures < 3; ++i) {
        // Shard p runs seeds 25p to 25p+24.
        const int seed = GetParam() * kSeedsPerShard + i;
        StoreRun run(quint64(seed), kSteps);
        const std::string result = run.go();
        if (!result.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ", " << result;
        }
    }
}

// Parameters 0 to 7, one per shard.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomizedStore, ::testing::Range(0, kShards));
