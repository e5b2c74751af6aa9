/*
 * Answers reads of a type's records. It checks filters and sort fields, then either scans the
 * loaded store or runs a narrowed SQLite read described by a ReadCondition, and matches and sorts
 * the candidates in memory. The results go to holdResults for the active read scope. Counts and
 * sums first try a single SQL aggregate, corrected for pending changes; otherwise they fetch
 * inside a temporary read scope so that history read only to total it is given back. Partial reads
 * of owners with history collections are remembered as batches, so a later collection read fetches
 * members for every owner in the batch in one query, split into lanes when lanesFor allows.
 */
#include "Persistence/ContextInternals.h"
#include "Persistence/ReadLanes.h"
#include "Persistence/ReadScope.h"
#include "Persistence/SortedReading.h"
#include "Persistence/TextIndex.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteFailure.h"
#include "Persistence/SqliteValues.h"
#include "Utilities/LocalizedOrder.h"

#include <QCollator>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

// Code-point order for UTF-16 text: surrogate pairs sort above the rest of the BMP.
int compareCodePoints(const QString& a, const QString& b)
{
    // Compares UTF-16 units one by one up to the shorter length, and the first differing unit
    // decides.
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        ushort x = a.at(i).unicode();
        ushort y = b.at(i).unicode();
        if (x == y)
            continue;
        // Remaps units so that surrogates (0xD800–0xDFFF) land on 0xF800–0xFFFF and 0xE000–0xFFFF
        // slides down to 0xD800–0xF7FF. For example, the high surrogate 0xD83D becomes 0xF83D
        // while 0xFF01 becomes 0xF801, so the pair's code point sorts after 0xFF01.
        auto fix = [](ushort u) -> int { return u >= 0xE000 ? u - 0x800 : (u >= 0xD800 ? u + 0x2000 : u); };
        return fix(x) < fix(y) ? -1 : 1;
    }
    // With equal prefixes the shorter string sorts first, so "ab" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Hands consecutive slices of at most batchSize records to visit, in order: 5 records with
// batchSize 2 give calls with 2, 2 and 1. An empty list makes no call. batchSize must be positive,
// because a step of zero never advances; walkRecords clamps it to at least 1.
void visitInBatches(const std::vector<Record*>& records, int batchSize, const std::function<void(const std::vector<Record*>&)>& visit)
{
    const std::size_t size = std::size_t(batchSize);
    for (std::size_t i = 0; i < records.size(); i += size)
        visit(std::vector<Record*>(records.begin() + std::ptrdiff_t(i), records.begin() + std::ptrdiff_t(std::min(records.size(), i + size))));
}

} // namespace

// Three-way comparison returning -1, 0 or 1 over the Value variant. Values holding different
// alternatives order by their position in the variant, so none sorts before everything and any
// integer sorts before any double.
int ContextInternals::compareValues(const Value& a, const Value& b, const QCollator* collator)
{
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;  // none first
    switch (a.index()) {
    case 0:
        return 0;
    case 1: {
        bool x = std::get<bool>(a), y = std::get<bool>(b);
        return x == y ? 0 : (x ? 1 : -1);
    }
    case 2: {
        qint64 x = std::get<qint64>(a), y = std::get<qint64>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 3: {
        double x = std::get<double>(a), y = std::get<double>(b);
        // Uses two less-than tests, so a NaN compares equal to every double.
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 4: {
        const auto& x = std::get<QString>(a);
        const auto& y = std::get<QString>(b);
        // Localized text goes through the collator; otherwise code-point order applies.
        if (collator)
            return collator->compare(x, y);
        return compareCodePoints(x, y);
    }
    case 5: {
        int c = std::get<QByteArray>(a).compare(std::get<QByteArray>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 6: {
        const auto& x = std::get<QUuid>(a);
        const auto& y = std::get<QUuid>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 7: {
        qint64 x = std::get<QDateTime>(a).toMSecsSinceEpoch(), y = std::get<QDateTime>(b).toMSecsSinceEpoch();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 8: {
        // Linked records compare by storage key, with a null link counting as key 0.
        Record* x = std::get<Record*>(a);
        Record* y = std::get<Record*>(b);
        qint64 kx = x ? x->storageKey() : 0, ky = y ? y->storageKey() : 0;
        return kx == ky ? 0 : (kx < ky ? -1 : 1);
    }
    }
    // Reached only for a variant index outside the cases above.
    return 0;
}

// Resolves each sort field to an attribute or, failing that, a to-one link. It throws StoreError
// naming the field when neither exists or the link is to-many. Every localized key shares the
// collator from LocalizedOrder.
std::vector<ContextInternals::SortKey> ContextInternals::sortKeysOf(const EntityDescriptor& e, const std::vector<SortField>& sortBy)
{
    std::vector<SortKey> keys;
    for (const SortField& s : sortBy) {
        SortKey k;
        k.attr = e.attribute(s.field);
        k.link = k.attr ? nullptr : e.link(s.field);
        if (!k.attr && (!k.link || k.link->kind != LinkDescriptor::ToOne))
            throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, s.field));
        k.ascending = s.ascending;
        if (s.textOrder == TextOrder::Localized)
            k.collator = &LocalizedOrder::collator();
        keys.push_back(k);
    }
    return keys;
}

Value ContextInternals::sortValue(const SortKey& key, const Record& record)
{
    // Attributes are read through their descriptor, and links through the record's valueOf under
    // the link name.
    return key.attr ? key.attr->get(record) : record.valueOf(key.link->name);
}

// The first key that differs decides, and a descending key inverts the comparison. Records equal
// on every key fall back to storage-key order, so the order is total.
bool ContextInternals::sortsBefore(const std::vector<SortKey>& keys, const Record& a, const Record& b)
{
    for (const SortKey& k : keys) {
        const int c = compareValues(sortValue(k, a), sortValue(k, b), k.collator);
        if (c != 0)
            return k.ascending ? c < 0 : c > 0;
    }
    return a.storageKey() < b.storageKey();
}

// --- fetch ---------------------------------------------------------------------------

std::vector<ContextInternals::FilterCheck> ModelContext::filterChecks(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                                                                      const std::vector<DateRange>& periods) const
{
    // Turns filters and periods into checks resolved once per fetch instead of once per record. A
    // link filter stores the link's index, taken from its offset in e.links. Unknown fields,
    // to-many links and periods on non-date attributes throw StoreError.
    std::vector<ContextInternals::FilterCheck> checks;
    for (const FieldFilter& f : filters) {
        ContextInternals::FilterCheck c;
        c.attr = e.attribute(f.field);
        if (!c.attr) {
            const LinkDescriptor* l = e.link(f.field);
            if (!l || l->kind != LinkDescriptor::ToOne)
                throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, f.field));
            c.link = int(l - e.links.data());
        }
        c.value = &f.value;
        checks.push_back(c);
    }
    for (const DateRange& p : periods) {
        ContextInternals::FilterCheck c;
        c.attr = e.attribute(p.field);
        if (!c.attr || c.attr->type != AttrType::Date)
            throw StoreError(QStringLiteral("%1 has no date named %2.").arg(e.name, p.field));
        c.period = true;
        c.hasFrom = p.from.isValid();
        c.hasTo = p.to.isValid();
        // An invalid bound leaves that side open. Bounds are kept as milliseconds since the epoch,
        // the scale matches uses.
        c.from = c.hasFrom ? p.from.toMSecsSinceEpoch() : 0;
        c.to = c.hasTo ? p.to.toMSecsSinceEpoch() : 0;
        checks.push_back(c);
    }
    return checks;
}

bool ModelContext::matches(Record* r, const std::vector<ContextInternals::FilterCheck>& checks,
                           const std::function<bool(const Record&)>& predicate) const
{
    // Deleted records never match.
    if (r->isDeleted())
        return false;
    for (const ContextInternals::FilterCheck& c : checks) {
        if (c.period) {
            const Value v = c.attr->get(*r);
            const QDateTime* t = std::get_if<QDateTime>(&v);
            if (!t || !t->isValid())
                return false;
            const qint64 ms = t->toMSecsSinceEpoch();
            // Periods are half-open: from is included and to is not, so a one-day range ends at
            // the next midnight. A date that is not set fails every period.
            if ((c.hasFrom && ms < c.from) || (c.hasTo && ms >= c.to))
                return false;
        } else if (c.attr) {
            if (!ValueOps::same(c.attr->get(*r), *c.value))
                return false;
        } else {
            // When the filter value holds a Record*, the target pointer must equal it. Otherwise
            // only records with no target match, and only when the value is none, so a value of
            // any other type matches nothing.
            Record* target = r->linkedRecord(c.link);
            const Record* const* want = std::get_if<Record*>(c.value);
            if (want ? target != *want : (target != nullptr || !std::holds_alternative<std::monostate>(*c.value)))
                return false;
        }
    }
    // The predicate runs last, and only on records that pass every check.
    return !predicate || predicate(*r);
}

// Reorders the given record pointers by sortBy, reading each key value once per record rather than
// once per comparison.
std::vector<Record*> ModelContext::sorted(const EntityDescriptor& e, std::vector<Record*> records, const std::vector<SortField>& sortBy) const
{
    // With no sort fields the records come back in the order given.
    if (sortBy.empty())
        return records;
    using ContextInternals::compareValues;
    struct Key : ContextInternals::SortKey {
        // Localized text is compared through its sort keys, made once per record rather
        // than once per comparison.
        std::vector<std::optional<QCollatorSortKey>> sortKeys;
    };
    std::vector<Key> keys;
    for (const ContextInternals::SortKey& k : ContextInternals::sortKeysOf(e, sortBy))
        keys.push_back({k, {}});
    const std::size_t n = records.size();
    const std::size_t kc = keys.size();
    // Values are laid out row by row: with 3 records and 2 keys, record i's key j sits at values[i
    // * 2 + j], so record 1's second key is values[3].
    std::vector<Value> values(n * kc);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < kc; ++j)
            values[i * kc + j] = keys[j].attr ? keys[j].attr->get(*records[i])
                                              : Value(records[i]->linkedRecord(int(keys[j].link - e.links.data())));
    for (std::size_t j = 0; j < kc; ++j) {
        if (!keys[j].collator)
            continue;
        // Collator keys are built only for localized keys, and a slot stays empty where the value
        // is not text, for example none.
        keys[j].sortKeys.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (const auto* text = std::get_if<QString>(&values[i * kc + j]))
                keys[j].sortKeys[i].emplace(keys[j].collator->sortKey(*text));
    }
    auto compareAt = [&](std::size_t x, std::size_t y, std::size_t j) {
        const auto& sk = keys[j].sortKeys;
        // When both sides have collator keys those are compared; otherwise compareValues decides,
        // which orders a none before any text.
        if (!sk.empty() && sk[x] && sk[y]) {
            const int c = sk[x]->compare(*sk[y]);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        return compareValues(values[x * kc + j], values[y * kc + j], keys[j].collator);
    };
    // Sorts positions rather than records, so the values table stays addressed by original index.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    // A stable sort keeps records that are equal on every key in the order they came in. This
    // differs from sortsBefore, which breaks ties by storage key.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        for (std::size_t j = 0; j < kc; ++j) {
            int c = compareAt(x, y, j);
            if (c != 0)
                return keys[j].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<Record*> out;
    out.reserve(n);
    for (std::size_t i : order)
        out.push_back(records[i]);
    return out;
}

// Keeps one SortedReading per type and sort order. Readings are held weakly and expired ones are
// pruned. A live reading with the same fields, directions and text order is returned before a new
// one is made. The store keeps the new one only weakly, so it lives only as long as some caller
// holds it.
std::shared_ptr<SortedReading> ModelContext::sortedReading(const EntityDescriptor& e, const std::vector<SortField>& sortBy)
{
    const auto sameOrder = [&sortBy](const std::vector<SortField>& other) {
        // This four-iterator std::equal also requires both lists to have the same length.
        return std::equal(sortBy.begin(), sortBy.end(), other.begin(), other.end(), [](const SortField& a, const SortField& b) {
            return a.field == b.field && a.ascending == b.ascending && a.textOrder == b.textOrder;
        });
    };
    auto& readings = store(e).readings;
    readings.erase(std::remove_if(readings.begin(), readings.end(), [](const std::weak_ptr<SortedReading>& r) { return r.expired(); }),
                   readings.end());
    for (const std::weak_ptr<SortedReading>& held : readings)
        if (auto reading = held.lock(); reading && sameOrder(reading->sortBy()))
            return reading;
    auto reading = std::make_shared<SortedReading>(e, sortBy);
    readings.push_back(reading);
    return reading;
}

// Shares indexes the same way sortedReading does, telling them apart by the identity of the keyOf
// function pointer.
std::shared_ptr<TextIndex> ModelContext::textIndex(const EntityDescriptor& e, void (*keyOf)(const Record&, QString&))
{
    auto& indexes = store(e).indexes;
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [](const std::weak_ptr<TextIndex>& i) { return i.expired(); }),
                  indexes.end());
    for (const std::weak_ptr<TextIndex>& held : indexes)
        if (auto index = held.lock(); index && index->keyOf() == keyOf)
            return index;
    auto index = std::make_shared<TextIndex>(e, keyOf);
    indexes.push_back(index);
    return index;
}

// Gathers the matching records of a type, sorts them and cuts them to limit, then passes them to
// holdResults so transient records go to the active read scope.
std::vector<Record*> ModelContext::fetchRecords(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                                                const std::function<bool(const Record&)>& predicate,
                                                const std::vector<SortField>& sortBy, int limit,
                                                const std::vector<DateRange>& periods)
{
    TypeStore& ts = store(e);
    const auto checks = filterChecks(e, filters, periods);
    // Checked before the limit test, so a bad sort field throws even when nothing is asked for.
    for (const SortField& s : sortBy)
        if (!e.attribute(s.field) && (!e.link(s.field) || e.link(s.field)->kind != LinkDescriptor::ToOne))
            throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, s.field));
    std::vector<Record*> out;
    // A limit of 0 returns nothing without reading anything; a negative limit means no limit.
    if (limit == 0)
        return out;

    // History is never loaded whole by a fetch: without a period or owner it reads every row
    // (for the active read scope, which gives them back), and only what a narrower fetch names
    // otherwise.
    ReadCondition condition;
    std::vector<Record*> part;
    // Reads only part of the file when the store is not loaded and either readsPart narrows the
    // read or the type is history; readsPart also fills condition with the SQL terms. Otherwise
    // the whole type is loaded and normalized before its records are scanned.
    const bool partial = !ts.loaded && (readsPart(ts, filters, periods, condition) || e.history);
    if (partial) {
        part = readPart(ts, condition);
    } else {
        ensureLoaded(e);
        normalize(ts);
    }
    const std::vector<Record*>& candidates = partial ? part : ts.records;
    // Stopping at the limit is only right without sort fields, because a sorted fetch needs every
    // match before cutting.
    const bool earlyStop = sortBy.empty() && limit >= 0;
    for (Record* r : candidates) {
        if (!matches(r, checks, predicate))
            continue;
        out.push_back(r);
        if (earlyStop && int(out.size()) >= limit)
            break;
    }
    out = sorted(e, std::move(out), sortBy);
    // The cut comes after the sort, since a sorted fetch may gather more than limit matches.
    if (limit >= 0 && int(out.size()) > limit)
        out.resize(std::size_t(limit));
    // Runs on the final list after the cut.
    holdResults(out);
    return out;
}

// Counts matching, undeleted records in one of three ways. A single SQL count is used when
// aggregate can do it. A scan of the loaded store is used when there are no filters, periods or
// predicate. Otherwise a full fetch is counted.
int ModelContext::countRecords(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                               const std::function<bool(const Record&)>& predicate, const std::vector<DateRange>& periods)
{
    qint64 n = 0;
    double unused = 0;
    if (aggregate(e, filters, predicate, periods, nullptr, n, unused))
        return int(n);
    if (filters.empty() && periods.empty() && !predicate) {
        // Counting the whole type loads it. Both the record list and the loose map are counted,
        // skipping deleted records.
        ensureLoaded(e);
        const TypeStore& ts = store(e);
        int count = 0;
        for (Record* r : ts.records)
            if (!r->isDeleted())
                ++count;
        for (const auto& [key, r] : ts.loose)
            if (!r->isDeleted())
                ++count;
        return count;
    }
    // History read only to be counted is given back at once (or with the active scope).
    std::optional<ReadScope> scope;
    std::optional<ReadScope::Active> active;
    // The temporary scope is made active only when none is. Locals are destroyed in reverse order,
    // so active ends before scope does.
    if (!m_activeScope) {
        scope.emplace(*this);
        active.emplace(*scope);
    }
    // With no sort and a limit of -1, every match is fetched and only the size is used.
    return int(fetchRecords(e, filters, predicate, {}, -1, periods).size());
}

// Computes the count, and the sum of summed when given, in the file without loading records. It
// returns false, leaving the caller to fetch, in these cases: the store is already loaded, the
// type is not history, a predicate is given (which cannot run in SQL), some filter cannot be
// expressed exactly in SQL, or too many stored records are pending.
bool ModelContext::aggregate(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                             const std::function<bool(const Record&)>& predicate, const std::vector<DateRange>& periods,
                             const AttributeDescriptor* summed, qint64& count, double& sum)
{
    TypeStore& ts = store(e);
    if (ts.loaded || !e.history || predicate)
        return false;
    const auto checks = filterChecks(e, filters, periods);
    ReadCondition condition;
    readsPart(ts, filters, periods, condition);
    if (!condition.exact || !aggregateInFile(ts, condition, summed, count, sum))
        return false;
    // aggregateInFile has already taken out the stored rows of pending records. Here each pending
    // record of this type is counted again as it now stands in memory, when it matches.
    for (Record* r : m_pending) {
        if (r->m_context != this || &r->entity() != &e || !matches(r, checks, {}))
            continue;
        ++count;
        if (summed) {
            const Value v = summed->get(*r);
            if (const double* d = std::get_if<double>(&v))
                sum += *d;
            else if (const qint64* i = std::get_if<qint64>(&v))
                sum += double(*i);
        }
    }
    return true;
}

// Sums a number field over the matching records, and throws StoreError unless the field is a
// double or integer attribute. It tries the file aggregate first and otherwise fetches inside a
// temporary scope.
double ModelContext::sumRecords(const EntityDescriptor& e, const QString& field, const std::vector<FieldFilter>& filters,
                                const std::function<bool(const Record&)>& predicate, const std::vector<DateRange>& periods)
{
    const AttributeDescriptor* summed = e.attribute(field);
    if (!summed || (summed->type != AttrType::Double && summed->type != AttrType::Integer))
        throw StoreError(QStringLiteral("%1 has no number named %2.").arg(e.name, field));
    qint64 n = 0;
    double total = 0;
    if (aggregate(e, filters, predicate, periods, summed, n, total))
        return total;
    // History read only to be summed is given back at once (or with the active scope).
    std::optional<ReadScope> scope;
    std::optional<ReadScope::Active> active;
    if (!m_activeScope) {
        scope.emplace(*this);
        active.emplace(*scope);
    }
    total = 0;
    for (Record* r : fetchRecords(e, filters, predicate, {}, -1, periods)) {
        const Value v = summed->get(*r);
        if (const double* d = std::get_if<double>(&v))
            total += *d;
        else if (const qint64* i = std::get_if<qint64>(&v))
            total += double(*i);
    }
    return total;
}

// Visits every undeleted record of a type in batches of batchSize, which is clamped to at least 1.
// A loaded or non-history type is walked from memory. History is paged from the file by key, each
// page under its own read scope.
void ModelContext::walkRecords(const EntityDescriptor& e, int batchSize, const std::function<void(const std::vector<Record*>&)>& visit)
{
    TypeStore& ts = store(e);
    batchSize = std::max(1, batchSize);
    if (ts.loaded || !e.history) {
        ensureLoaded(e);
        normalize(ts);
        std::vector<Record*> all;
        for (Record* r : ts.records)
            if (!r->isDeleted())
                all.push_back(r);
        visitInBatches(all, batchSize, visit);
        return;
    }
    // Keyset paging asks each page for keys above the last key seen. With batchSize 100 and 250
    // stored rows the pages hold 100, 100 and 50, and the short page is the last. With exactly 200
    // rows, a third, empty page ends the walk.
    qint64 after = 0;
    for (;;) {
        // The scope is active while the page is read and visited, and it ends with the iteration,
        // before the next page is read.
        ReadScope scope(*this);
        ReadScope::Active active(scope);
        std::vector<Record*> found;
        sqlite3_stmt* stmt =
            prepare(QStringLiteral("SELECT %1 FROM %2 WHERE pk > ? ORDER BY pk LIMIT ?").arg(ts.columns, quotedSqlName(e.name)));
        detail::bindInt(stmt, 1, after);
        detail::bindInt(stmt, 2, batchSize);
        readRows(ts, stmt, false, nullptr, &found);
        const bool last = int(found.size()) < batchSize;
        if (!found.empty())
            after = found.back()->m_key;
        if (last) {
            // Then the records not saved yet: their keys are above every stored one.
            normalize(ts);
            // New records with keys above the last stored key seen join the final page.
            for (Record* r : ts.records)
                if (r->m_key > after && (r->m_flags & Record::New))
                    found.push_back(r);
        }
        std::vector<Record*> batch;
        // Deleted records are dropped after reading, so a visited batch may be smaller than
        // batchSize.
        for (Record* r : found)
            if (!r->isDeleted())
                batch.push_back(r);
        // The last stored rows and the new records after them go in batches of the size asked.
        visitInBatches(batch, batchSize, visit);
        if (last)
            return;
    }
}

// Builds SQL terms and values for a history type's filters and periods into condition, and returns
// whether the read is narrowed. A read is narrowed by a period or equality filter on an indexed
// attribute, or by any to-one link filter. A non-history type, an unknown or non-date period
// field, or a filter on an unknown or to-many link returns false. condition.exact is cleared when
// a filter cannot be expressed in SQL; this rules out the file aggregate, while matches still
// applies every filter in memory.
bool ModelContext::readsPart(const TypeStore& ts, const std::vector<FieldFilter>& filters, const std::vector<DateRange>& periods,
                             ReadCondition& condition) const
{
    const EntityDescriptor& e = *ts.entity;
    if (!e.history)
        return false;
    bool narrowed = false;
    for (const DateRange& p : periods) {
        const AttributeDescriptor* a = e.attribute(p.field);
        if (!a || a->type != AttrType::Date)
            return false;
        if (p.from.isValid()) {
            condition.terms << quotedSqlName(a->name) + QStringLiteral(" >= ?");
            // Bound as qint64 milliseconds, the scale matches compares.
            condition.values.emplace_back(qint64(p.from.toMSecsSinceEpoch()));
        }
        if (p.to.isValid()) {
            condition.terms << quotedSqlName(a->name) + QStringLiteral(" < ?");
            condition.values.emplace_back(qint64(p.to.toMSecsSinceEpoch()));
        }
        if (!p.from.isValid() && !p.to.isValid())
            condition.terms << quotedSqlName(a->name) + QStringLiteral(" IS NOT NULL");  // a date not set is in no period
        // Only an indexed date narrows the read, and only such a period lets readPartInLanes split
        // it.
        narrowed = narrowed || a->indexed;
        condition.period = condition.period || a->indexed;
    }
    for (const FieldFilter& f : filters) {
        if (const AttributeDescriptor* a = e.attribute(f.field)) {
            // Only values whose SQL equality is exactly the store's own narrow the read.
            const Value& v = f.value;
            // A none value on an optional attribute becomes IS NULL. A none on a required
            // attribute falls to the last branch and clears exact.
            if (std::holds_alternative<std::monostate>(v) && a->optional) {
                condition.terms << quotedSqlName(a->name) + QStringLiteral(" IS NULL");
            } else if ((a->type == AttrType::Text && std::holds_alternative<QString>(v))
                       || (a->type == AttrType::Integer && std::holds_alternative<qint64>(v))
                       || (a->type == AttrType::Boolean && std::holds_alternative<bool>(v))
                       || (a->type == AttrType::Uuid && std::holds_alternative<QUuid>(v))) {
                condition.terms << quotedSqlName(a->name) + QStringLiteral(" = ?");
                condition.values.push_back(v);
                narrowed = narrowed || a->indexed;
            } else {
                condition.exact = false;
            }
            continue;
        }
        const LinkDescriptor* l = e.link(f.field);
        if (!l || l->kind != LinkDescriptor::ToOne)
            return false;
        Record* const* owner = std::get_if<Record*>(&f.value);
        if (!owner || !*owner) {
            condition.exact = false;  // none: also the references to records gone from the file
            continue;
        }
        // An owner not yet saved, or one from another context, has no stored row pointing at it.
        // condition.none then skips the file, and only pending records are looked at.
        if ((*owner)->m_context != this || ((*owner)->m_flags & Record::New)) {
            condition.none = true;  // nothing stored points at it
        } else {
            condition.terms << quotedSqlName(l->columnName()) + QStringLiteral(" = ?");
            condition.values.emplace_back(qint64((*owner)->m_key));
        }
        // A link filter narrows the read whether or not its column is indexed.
        narrowed = true;
    }
    return narrowed;
}

// Binds values to consecutive SQLite parameters starting at first (SQLite counts from 1). Text,
// integers, booleans as 0 or 1 and UUIDs are bound as such, and any other alternative as NULL.
void ContextInternals::bindConditionValues(sqlite3_stmt* stmt, const std::vector<Value>& values, int first)
{
    int i = first;
    for (const Value& v : values) {
        if (const auto* text = std::get_if<QString>(&v))
            detail::bindText(stmt, i++, *text);
        else if (const auto* n = std::get_if<qint64>(&v))
            detail::bindInt(stmt, i++, *n);
        else if (const auto* b = std::get_if<bool>(&v))
            detail::bindInt(stmt, i++, *b ? 1 : 0);
        else if (const auto* id = std::get_if<QUuid>(&v))
            detail::bindUuid(stmt, i++, *id);
        else
            detail::bindNull(stmt, i++);
    }
}

using ContextInternals::bindConditionValues;

namespace {

// No terms give an empty string, so the query reads the whole table.
QString whereClause(const QStringList& terms)
{
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace

// Reads the rows that condition selects, in lanes when readPartInLanes manages it and with one
// statement otherwise. It offers the result to rememberBatch, then adds this type's pending
// records.
std::vector<Record*> ModelContext::readPart(TypeStore& ts, const ReadCondition& condition)
{
    const EntityDescriptor& e = *ts.entity;
    std::vector<Record*> found;
    if (!condition.none) {
        if (!readPartInLanes(ts, condition, found)) {
            sqlite3_stmt* stmt =
                prepare(QStringLiteral("SELECT %1 FROM %2%3").arg(ts.columns, quotedSqlName(e.name), whereClause(condition.terms)));
            bindConditionValues(stmt, condition.values, 1);
            readRows(ts, stmt, false, nullptr, &found);
        }
        rememberBatch(ts, condition.terms, condition.values, found);
    }
    // Records with pending changes may match now though their stored rows do not.
    for (Record* r : m_pending)
        if (r->m_context == this && &r->entity() == &e)
            found.push_back(r);
    // std::unique drops only adjacent copies, so this relies on the sort placing a record that was
    // both read and pending next to itself.
    ContextInternals::sortByKey(found);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool ModelContext::readPartInLanes(TypeStore& ts, const ReadCondition& condition, std::vector<Record*>& found)
{
    // Only a period is sized up first (the count walks its index): an owner's records are few.
    if (!condition.period || lanesFor(ts, std::numeric_limits<std::size_t>::max()) == 0)
        return false;
    const EntityDescriptor& e = *ts.entity;
    // Read again (a screen refreshed): its rows are in memory.
    for (const auto& b : m_batches)
        if (b->type == &e && b->terms == condition.terms && b->values == condition.values)
            return false;
    sqlite3_stmt* stmt =
        prepare(QStringLiteral("SELECT count(*), min(pk), max(pk) FROM %1%2").arg(quotedSqlName(e.name), whereClause(condition.terms)));
    bindConditionValues(stmt, condition.values, 1);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        // fail receives the SQLite result code together with the message.
        fail(rc, QStringLiteral("The store could not read %1 records").arg(e.name));
    }
    const qint64 rows = sqlite3_column_int64(stmt, 0);
    const qint64 first = sqlite3_column_int64(stmt, 1);
    const qint64 last = sqlite3_column_int64(stmt, 2);
    sqlite3_reset(stmt);
    // Lanes are sized from the real row count. No rows, or a zero answer, sends readPart to the
    // single statement.
    const int n = rows > 0 ? lanesFor(ts, std::size_t(rows)) : 0;
    if (n == 0)
        return false;
    // History's keys grow with time: even ranges of keys hold about even shares of a period.
    std::vector<qint64> bounds;
    for (int i = 0; i <= n; ++i)
        bounds.push_back(first + (last + 1 - first) * i / n);
    QStringList terms = condition.terms;
    terms << QStringLiteral("+pk >= ?") << QStringLiteral("+pk < ?");  // the key does not replace the index
    return readRowsInLanes(ts, n, QStringLiteral("SELECT %1 FROM %2%3").arg(ts.columns, quotedSqlName(e.name), whereClause(terms)),
                           condition.values, bounds, nullptr, &found);
}

// Runs the count (and the total of summed, or 0) in SQL for the condition. For pending records
// that are already stored, it subtracts what their rows add in the file, and aggregate adds them
// back as they are in memory. It returns false only when too many stored records are pending.
bool ModelContext::aggregateInFile(TypeStore& ts, const ReadCondition& condition, const AttributeDescriptor* summed, qint64& count,
                                   double& sum)
{
    const EntityDescriptor& e = *ts.entity;
    // SQLite's total() returns 0.0 rather than NULL over no rows, so an empty set sums to 0.
    const QString what = summed ? QStringLiteral("count(*), total(%1)").arg(quotedSqlName(summed->name)) : QStringLiteral("count(*), 0");
    count = 0;
    sum = 0;
    auto run = [&](const QStringList& terms, const std::vector<qint64>& keys, qint64& n, double& total) {
        sqlite3_stmt* stmt = prepare(QStringLiteral("SELECT %1 FROM %2%3").arg(what, quotedSqlName(e.name), whereClause(terms)));
        bindConditionValues(stmt, condition.values, 1);
        // Key parameters follow the condition's values.
        int i = int(condition.values.size()) + 1;
        for (qint64 k : keys)
            detail::bindInt(stmt, i++, k);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt);
            fail(rc, QStringLiteral("The store could not count %1 records").arg(e.name));
        }
        n = sqlite3_column_int64(stmt, 0);
        total = sqlite3_column_double(stmt, 1);
        sqlite3_reset(stmt);
    };
    // Pending records: their stored rows (counted by the file when they match there) are taken
    // out, and the records as they are in memory put in.
    std::vector<Record*> pending;
    std::vector<qint64> storedKeys;
    for (Record* r : m_pending)
        if (r->m_context == this && &r->entity() == &e) {
            pending.push_back(r);
            if (!(r->m_flags & Record::New))
                storedKeys.push_back(r->m_key);
        }
    constexpr std::size_t kKeysPerQuery = 400;
    // Up to 50 queries of 400 keys, that is 20000 stored pending records, are subtracted.
    if (storedKeys.size() > 50 * kKeysPerQuery)
        return false;  // a large import is still pending: count what is in memory instead
    // Under condition.none nothing stored can match, so count and sum stay 0 and only the pending
    // records that aggregate adds are counted.
    if (!condition.none) {
        run(condition.terms, {}, count, sum);
        // Keys go in chunks of 400 placeholders: 900 keys take queries of 400, 400 and 100. Each
        // query counts only the pending rows that also meet the condition.
        for (std::size_t i = 0; i < storedKeys.size(); i += kKeysPerQuery) {
            const std::vector<qint64> keys(storedKeys.begin() + std::ptrdiff_t(i),
                                           storedKeys.begin() + std::ptrdiff_t(std::min(storedKeys.size(), i + kKeysPerQuery)));
            QStringList terms = condition.terms;
            QStringList marks;
            for (std::size_t k = 0; k < keys.size(); ++k)
                marks << QStringLiteral("?");
            terms << QStringLiteral("pk IN (%1)").arg(marks.join(QLatin1Char(',')));
            qint64 n = 0;
            double total = 0;
            run(terms, keys, n, total);
            count -= n;
            sum -= total;
        }
    }
    return true;
}

// --- collections of records read together ------------------------------------------------

namespace {

// Up to 8 batches are kept, and the oldest is dropped first.
constexpr std::size_t kBatchesKept = 8;

} // namespace

// Remembers a partial read of at least two records when its type has a link that
// loadsCollectionAlone accepts and whose target is history. loadBatchCollections can later read
// that collection for the whole set in one query.
void ModelContext::rememberBatch(const TypeStore& ts, const QStringList& terms, const std::vector<Value>& values,
                                 const std::vector<Record*>& found)
{
    bool owns = false;
    for (const LinkDescriptor& l : ts.entity->links)
        owns = owns || (loadsCollectionAlone(l) && l.target().history);
    if (!owns || found.size() < 2)
        return;
    auto batch = std::make_unique<ReadBatch>();
    batch->type = ts.entity;
    batch->terms = terms;
    batch->values = values;
    batch->records = found;
    // Sorting the records before copying keys keeps batch->keys ascending, for std::binary_search
    // and for lane bounds.
    ContextInternals::sortByKey(batch->records);
    batch->keys.reserve(batch->records.size());
    for (const Record* r : batch->records)
        batch->keys.push_back(r->m_key);
    // One flag per link, none read yet.
    batch->collectionsRead.assign(ts.entity->links.size(), false);
    if (m_batches.size() >= kBatchesKept)
        m_batches.erase(m_batches.begin());
    m_batches.push_back(std::move(batch));
}

void ModelContext::forgetBatches()
{
    // releaseUnheld calls this before giving records back, because batches hold raw record
    // pointers.
    m_batches.clear();
}

// Reads collection linkIndex for every owner in the newest batch that holds owner and has not read
// that collection yet, then marks the collection complete on each stored owner. It returns false
// when no batch qualifies.
bool ModelContext::loadBatchCollections(Record* owner, int linkIndex)
{
    const EntityDescriptor& e = owner->entity();
    ReadBatch* batch = nullptr;
    // Newest batches are searched first, and the search stops at the first match.
    for (auto it = m_batches.rbegin(); it != m_batches.rend() && !batch; ++it)
        if ((*it)->type == &e && !(*it)->collectionsRead[std::size_t(linkIndex)]
            && std::binary_search((*it)->keys.begin(), (*it)->keys.end(), owner->m_key))
            batch = it->get();
    if (!batch)
        return false;
    const LinkDescriptor& link = e.links[std::size_t(linkIndex)];
    TypeStore& members = store(link.target());
    // The file has not changed since the batch was read (a save forgets every batch), so the
    // condition selects the same owners again.
    const auto select = [&](const QStringList& terms) {
        // The subquery reselects the batch's owners from its stored terms, and members are matched
        // to them through the inverse link's column.
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (SELECT pk FROM %4%5)")
            .arg(members.columns, quotedSqlName(link.target().name), quotedSqlName(link.inverse->columnName()), quotedSqlName(e.name),
                 whereClause(terms));
    };
    bool read = false;
    if (const int lanes = lanesFor(members, batch->keys.size())) {
        // Each lane reads the members of an even share of the owners.
        const std::size_t n = std::size_t(lanes);
        std::vector<qint64> bounds;
        // Lanes split the owners evenly by position: 10 keys and 3 lanes give bounds keys[0],
        // keys[3], keys[6] and keys[9] + 1.
        for (std::size_t i = 0; i < n; ++i)
            bounds.push_back(batch->keys[batch->keys.size() * i / n]);
        bounds.push_back(batch->keys.back() + 1);
        QStringList terms = batch->terms;
        // These bounds apply to the owners' pk inside the subquery, since the terms go into its
        // WHERE clause.
        terms << QStringLiteral("+pk >= ?") << QStringLiteral("+pk < ?");
        read = readRowsInLanes(members, lanes, select(terms), batch->values, bounds, owner, nullptr);
    }
    if (!read) {
        sqlite3_stmt* stmt = prepare(select(batch->terms));
        bindConditionValues(stmt, batch->values, 1);
        readRows(members, stmt, false, owner, nullptr);
    }
    batch->collectionsRead[std::size_t(linkIndex)] = true;
    // A batch lives no longer than its records: releasing records and saving forget every batch.
    for (Record* o : batch->records)
        if (!(o->m_flags & Record::New))
            o->m_complete |= quint8(1u << linkIndex);
    // Counts collection reads on the member store.
    ++members.collectionsRead;
    return true;
}
