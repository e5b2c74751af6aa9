#include "Persistence/TextIndex.h"

#include "Persistence/ModelContext.h"

#include <QHash>
#include <algorithm>

namespace {

// Up to this many records taken in at once are each placed by a search; more, in one pass.
constexpr std::size_t kPlacedOneByOne = 16;

// 0 means "not listed": a text that hashes to it is listed under 1 (every hit is checked).
quint64 textHash(QStringView text)
{
    return std::max<quint64>(1, quint64(qHash(text)));
}

} // namespace

TextIndex::TextIndex(const EntityDescriptor& entity, KeyOf keyOf) : m_entity(entity), m_keyOf(keyOf) {}

bool TextIndex::Entry::operator<(const Entry& other) const
{
    return hash != other.hash ? hash < other.hash : record->storageKey() < other.record->storageKey();
}

const QString& TextIndex::textOf(const Record& record)
{
    m_text.resize(0);
    m_keyOf(record, m_text);
    return m_text;
}

quint64 TextIndex::hashOf(const Record& record)
{
    const QString& text = textOf(record);
    return text.isEmpty() ? 0 : textHash(text);
}

quint64& TextIndex::listedHash(const Record& record)
{
    const auto at = std::size_t(std::max<qint64>(0, record.storageKey()));
    if (at >= m_listed.size())
        m_listed.resize(at + 1 + at / 4, 0);
    return m_listed[at];
}

void TextIndex::update(ModelContext& context)
{
    std::vector<Record*> edited;
    if (!m_read || m_context != &context || !context.isLoaded(m_entity) || !context.editedSince(m_entity, m_clock, edited))
        readWhole(context);
    else
        takeIn(context, edited);
}

std::vector<Record*> TextIndex::find(ModelContext& context, const QString& key)
{
    update(context);
    std::vector<Record*> found;
    if (key.isEmpty())
        return found;
    const quint64 hash = textHash(key);
    auto it = std::partition_point(m_entries.begin(), m_entries.end(), [hash](const Entry& e) { return e.hash < hash; });
    for (; it != m_entries.end() && it->hash == hash; ++it)
        if (textOf(*it->record) == key)
            found.push_back(it->record);
    return found;
}

void TextIndex::readWhole(ModelContext& context)
{
    m_read = false;
    ++m_wholeReadings;
    const quint64 clock = context.editClock();
    const std::vector<Record*> records = context.fetchRecords(m_entity, {}, {}, {});
    m_entries.clear();
    m_entries.reserve(records.size());
    m_listed.assign(records.empty() ? 0 : std::size_t(std::max<qint64>(0, records.back()->storageKey())) + 1, 0);
    for (Record* r : records)
        if (const quint64 hash = hashOf(*r)) {
            m_entries.push_back({hash, r});
            listedHash(*r) = hash;
        }
    std::sort(m_entries.begin(), m_entries.end());
    m_context = &context;
    m_clock = clock;
    m_read = true;
}

void TextIndex::takeIn(ModelContext& context, const std::vector<Record*>& edited)
{
    m_clock = context.editClock();
    if (edited.empty())
        return;
    // An edited record whose text is still the one it is listed under keeps its entry (a product
    // renamed keeps its codes'); any other leaves it, and those still in the store come back
    // under the hash of their text now.
    std::vector<Entry> gone;
    std::vector<Entry> come;
    for (Record* r : edited) {
        quint64& listed = listedHash(*r);
        const quint64 hash = r->modelContext() == &context && !r->isDeleted() ? hashOf(*r) : 0;
        if (hash == listed)
            continue;  // as listed (or named twice by the journal)
        if (listed != 0)
            gone.push_back({listed, r});
        if (hash != 0)
            come.push_back({hash, r});
        listed = hash;
    }
    m_entriesMoved += gone.size() + come.size();
    std::sort(gone.begin(), gone.end());
    std::sort(come.begin(), come.end());
    if (gone.size() + come.size() <= kPlacedOneByOne) {
        for (const Entry& e : gone)
            if (auto at = std::lower_bound(m_entries.begin(), m_entries.end(), e); at != m_entries.end() && at->record == e.record)
                m_entries.erase(at);
        for (const Entry& e : come)
            m_entries.insert(std::lower_bound(m_entries.begin(), m_entries.end(), e), e);
        return;
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&gone](const Entry& e) {
                                       const auto at = std::lower_bound(gone.begin(), gone.end(), e);
                                       return at != gone.end() && at->record == e.record;
                                   }),
                    m_entries.end());
    std::vector<Entry> merged;
    merged.reserve(m_entries.size() + come.size());
    std::merge(m_entries.begin(), m_entries.end(), come.begin(), come.end(), std::back_inserter(merged));
    m_entries = std::move(merged);
}
