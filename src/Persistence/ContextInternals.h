#pragma once

// The context's own bookkeeping, shared by the files that make up ModelContext; nothing outside
// the context includes this.

#include "Persistence/ModelContext.h"
#include "Persistence/RecordArena.h"

#include <QStringList>
#include <algorithm>
#include <unordered_map>

class QCollator;

namespace ContextInternals {

// Destroys a record the context owns: one it read into an arena goes back there, any other (one
// inserted by the application) was made with new.
struct RecordDisposal {
    RecordArena* arena = nullptr;
    void operator()(Record* r) const
    {
        if (!arena) {
            delete r;
            return;
        }
        r->~Record();
        arena->deallocate(r);
    }
};
using OwnedRecord = std::unique_ptr<Record, RecordDisposal>;

} // namespace ContextInternals

struct ModelContext::TypeStore {
    const EntityDescriptor* entity = nullptr;
    // Memory for the history records read from the file; declared before `owned`, which it outlives.
    std::unique_ptr<RecordArena> arena;
    // The same for the records each read lane makes (one arena per lane: arenas are not shared
    // between threads); used by the context's thread only while no lane reads.
    std::vector<std::unique_ptr<RecordArena>> laneArenas;
    std::vector<Record*> records;  // in memory, ordered by key; deleted ones stay until the next save
    // Records read a few at a time (a sale's lines): kept by key until the next walk over
    // `records` in key order takes them in (normalize()), so that each read costs what it reads.
    std::unordered_map<qint64, Record*> loose;
    std::vector<ContextInternals::OwnedRecord> owned;
    bool loaded = false;  // every stored record is in memory
    bool loading = false;
    bool hasDeleted = false;  // deleted records wait in `records` until the next save
    qint64 nextKey = 1;
    // The columns every read selects: the key, the attributes, the to-one keys (the links in
    // `toOnes`, in that order), then the row version.
    QString columns;
    std::vector<int> toOnes;
    // Per link: records whose one-way reference is still a stored key (its target was not in memory).
    std::vector<std::unordered_map<Record*, qint64>> deferred;
    // How many collections of this type's records were read on their own.
    int collectionsRead = 0;
    // Reference types: the records edited, inserted, deleted or rolled back, each at the context's
    // edit clock then, oldest first and each record once at a stretch; complete for every clock
    // after `journalFrom` (older entries are dropped as it grows).
    std::vector<std::pair<quint64, Record*>> journal;
    quint64 journalFrom = 0;
    // The readings of the type in one order each that some list holds (sortedReading()).
    std::vector<std::weak_ptr<SortedReading>> readings;
    // The indexes of the type by a text each that something holds (textIndex()).
    std::vector<std::weak_ptr<TextIndex>> indexes;
    // What a save writes with, made once per type: a save of many rows would otherwise spend
    // as long composing these texts as SQLite spends writing.
    std::vector<const LinkDescriptor*> toOneLinks;  // the links of `toOnes`
    QString insertSql, updateSql, touchSql, deleteSql;
};

// A record made from a row and not yet taken into the context, with the keys its to-one links
// (TypeStore::toOnes) hold in the file (0: none). Owned by whoever holds it: taken in, or disposed.
struct ModelContext::MadeRecord {
    Record* record = nullptr;
    RecordArena* arena = nullptr;  // where it lives; none: the heap
    qint64 keys[8] = {};

    void dispose()
    {
        if (record)
            ContextInternals::RecordDisposal{arena}(record);
        record = nullptr;
    }
};

// What a period or owner read selects in SQL: "a AND b ..." with its values in order.
struct ModelContext::ReadCondition {
    QStringList terms;
    std::vector<Value> values;
    // The condition selects nothing stored (an owner that was never saved).
    bool none = false;
    // A period of an indexed date: it may select many rows (an owner has few records).
    bool period = false;
    // Every term is exactly the in-memory filter, so the file can count and sum it.
    bool exact = true;
};

// Stored records that one read selected from the file, by the condition it selected them with.
struct ModelContext::ReadBatch {
    const EntityDescriptor* type = nullptr;
    QStringList terms;
    std::vector<Value> values;
    std::vector<qint64> keys;  // ascending
    std::vector<Record*> records;  // in the same order
    std::vector<bool> collectionsRead;  // per link
};

namespace ContextInternals {

// One filter or period of a fetch, resolved against the record type.
struct FilterCheck {
    const AttributeDescriptor* attr = nullptr;
    int link = -1;           // a to-one link's index
    const Value* value = nullptr;
    bool period = false;     // attr lies in [from, to)
    qint64 from = 0, to = 0;
    bool hasFrom = false, hasTo = false;
};


// One field of a sort, resolved against the record type.
struct SortKey {
    const AttributeDescriptor* attr = nullptr;
    const LinkDescriptor* link = nullptr;  // a to-one link, when not a stored field
    bool ascending = true;
    const QCollator* collator = nullptr;   // localized text order
};

// Throws StoreError for a field the type does not have.
std::vector<SortKey> sortKeysOf(const EntityDescriptor& e, const std::vector<SortField>& sortBy);
// What the record is sorted by in that field.
Value sortValue(const SortKey& key, const Record& record);
// -1, 0 or 1; values of different kinds by kind (none first).
int compareValues(const Value& a, const Value& b, const QCollator* collator);
// Whether a comes before b in the order, equal ones by key (the order of an unsorted fetch).
bool sortsBefore(const std::vector<SortKey>& keys, const Record& a, const Record& b);

// Binds a read condition's values to parameters first, first + 1, ...
void bindConditionValues(sqlite3_stmt* stmt, const std::vector<Value>& values, int first);

inline bool keyBefore(const Record* a, const Record* b) { return a->storageKey() < b->storageKey(); }

// Orders records by key; what a read gives is mostly in key order already (a period through its
// date index), which one pass tells.
inline void sortByKey(std::vector<Record*>& records)
{
    if (!std::is_sorted(records.begin(), records.end(), keyBefore))
        std::sort(records.begin(), records.end(), keyBefore);
}

// Both lists ordered by key; the result too.
inline std::vector<Record*> mergedByKey(const std::vector<Record*>& a, const std::vector<Record*>& b)
{
    std::vector<Record*> out;
    out.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), keyBefore);
    return out;
}

// Rows mostly point at the same record as the row before or the next one (a sale's lines and
// payments, a sale's stock movements), so look there before searching the whole type.
inline Record* findByKeyNear(const std::vector<Record*>& records, qint64 key, std::size_t& hint)
{
    for (std::size_t i = hint; i < records.size() && i < hint + 2; ++i)
        if (records[i]->storageKey() == key) {
            hint = i;
            return records[i];
        }
    if (records.empty())
        return nullptr;
    // Keys rise by at least one per record, which bounds where this key can sit; without gaps
    // from deletions the bounds meet and one look finds it.
    const qint64 first = records.front()->storageKey();
    const qint64 last = records.back()->storageKey();
    if (key < first || key > last)
        return nullptr;
    const qint64 size = qint64(records.size());
    const auto from = records.begin() + std::ptrdiff_t(std::max<qint64>(0, size - 1 - (last - key)));
    const auto to = records.begin() + std::ptrdiff_t(std::min<qint64>(size - 1, key - first) + 1);
    auto it = std::lower_bound(from, to, key, [](const Record* r, qint64 k) { return r->storageKey() < k; });
    if (it == to || (*it)->storageKey() != key)
        return nullptr;
    hint = std::size_t(it - records.begin());
    return *it;
}

} // namespace ContextInternals
