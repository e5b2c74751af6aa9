#include "Persistence/SortedReading.h"

#include "Persistence/ContextInternals.h"

#include <algorithm>

namespace {

// Placing a record again costs a search among the kept ones, comparing texts as it goes; sorting
// whole costs a sort key per record. Past this share of the records changed, the sort is cheaper.
constexpr std::size_t kWholeSortShare = 8;

} // namespace

SortedReading::SortedReading(const EntityDescriptor& entity, std::vector<SortField> sortBy)
    : m_entity(entity), m_sortBy(std::move(sortBy))
{
}

SortedReading::~SortedReading() = default;

bool SortedReading::before(const Record& a, const Record& b) const { return ContextInternals::sortsBefore(m_keys, a, b); }

const std::vector<Record*>& SortedReading::readRecords(ModelContext& context)
{
    std::vector<Record*> edited;
    if (!m_read || m_context != &context || m_locale != QLocale() || !context.isLoaded(m_entity)
        || !context.editedSince(m_entity, m_clock, edited) || edited.size() > std::max<std::size_t>(16, m_sorted.size() / kWholeSortShare)) {
        sortWhole(context);
        return m_records;
    }
    m_clock = context.editClock();
    if (edited.empty())
        return m_records;

    // Each edited record leaves its place; those still in the store come back where they sort now.
    const std::vector<ContextInternals::SortKey>& keys = m_keys;
    m_read = false;
    std::vector<qint64> gone;
    gone.reserve(edited.size());
    std::vector<Record*> come;
    for (Record* r : edited) {
        gone.push_back(r->storageKey());
        if (r->modelContext() == &context && !r->isDeleted())
            come.push_back(r);
    }
    std::sort(gone.begin(), gone.end());
    m_sorted.erase(std::remove_if(m_sorted.begin(), m_sorted.end(),
                                  [&gone](const Kept& k) { return std::binary_search(gone.begin(), gone.end(), k.key); }),
                   m_sorted.end());
    const auto before = [&keys](const Record* a, const Record* b) { return ContextInternals::sortsBefore(keys, *a, *b); };
    std::sort(come.begin(), come.end(), before);
    come.erase(std::unique(come.begin(), come.end()), come.end());
    // In order, each after the kept ones before it; one pass merges them in.
    std::vector<std::size_t> at;
    at.reserve(come.size());
    for (Record* r : come)
        at.push_back(std::size_t(std::partition_point(m_sorted.begin(), m_sorted.end(), [&](const Kept& k) { return before(k.record, r); })
                                 - m_sorted.begin()));
    std::vector<Kept> merged;
    merged.reserve(m_sorted.size() + come.size());
    std::size_t from = 0;
    for (std::size_t c = 0; c < come.size(); ++c) {
        merged.insert(merged.end(), m_sorted.begin() + std::ptrdiff_t(from), m_sorted.begin() + std::ptrdiff_t(at[c]));
        from = at[c];
        merged.push_back({come[c], come[c]->storageKey()});
    }
    merged.insert(merged.end(), m_sorted.begin() + std::ptrdiff_t(from), m_sorted.end());
    m_sorted = std::move(merged);
    m_records.clear();
    m_records.reserve(m_sorted.size());
    for (const Kept& k : m_sorted)
        m_records.push_back(k.record);
    m_read = true;
    return m_records;
}

void SortedReading::sortWhole(ModelContext& context)
{
    m_read = false;
    ++m_wholeSorts;
    const quint64 clock = context.editClock();
    m_keys = ContextInternals::sortKeysOf(m_entity, m_sortBy);
    m_records = context.fetchRecords(m_entity, {}, {}, m_sortBy);
    m_sorted.clear();
    m_sorted.reserve(m_records.size());
    for (Record* r : m_records)
        m_sorted.push_back({r, r->storageKey()});
    m_context = &context;
    m_locale = QLocale();
    m_clock = clock;
    m_read = true;
}
