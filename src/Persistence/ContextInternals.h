#pragma once

// The context's own bookkeeping, shared by the files that make up ModelContext; nothing outside
// the context includes this.

#include "Persistence/ModelContext.h"

#include <algorithm>
#include <unordered_set>

struct ModelContext::TypeStore {
    const EntityDescriptor* entity = nullptr;
    std::vector<Record*> records;  // ordered by key; deleted ones stay until the next save
    std::vector<std::unique_ptr<Record>> owned;
    bool loaded = false;
    bool loading = false;
    bool hasDeleted = false;  // deleted records wait in `records` until the next save
    qint64 nextKey = 1;
    // Per link: loaded records whose one-way reference is still a stored key (target not loaded).
    std::vector<std::vector<std::pair<Record*, qint64>>> deferred;
    // Per to-many link: records whose collection was read on its own while the members' type
    // was not loaded.
    std::vector<std::unordered_set<const Record*>> completeCollections;
    // How many collections of this type's records were read on their own.
    int collectionsRead = 0;
};

namespace ContextInternals {

// Both lists ordered by key; the result too.
inline std::vector<Record*> mergedByKey(const std::vector<Record*>& a, const std::vector<Record*>& b)
{
    std::vector<Record*> out;
    out.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
               [](const Record* x, const Record* y) { return x->storageKey() < y->storageKey(); });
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
