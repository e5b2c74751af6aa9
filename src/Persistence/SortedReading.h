#pragma once

#include "Persistence/FetchDescriptor.h"

#include <QLocale>
#include <vector>

class EntityDescriptor;
class ModelContext;
class Record;
namespace ContextInternals {
struct SortKey;
}

// Every record of a reference type in one order, read again and again as the store changes (the
// products list by name). Each reading gives what a fetch sorted the same way gives, equal ones in
// key order, but places again only the records edited, inserted, deleted or rolled back since the
// last reading, as the context's journal names them (ModelContext::editedSince): the rest keep
// their order, so a reading of 100,000 records with one renamed costs a search for its place
// rather than a sort. Many changes at once, or a type whose changes the context cannot tell, are
// sorted whole.
//
// The lists over one type in one order share one reading (ModelContext::sortedReading()), so a
// change is placed once for all of them, and a list opened while another holds the reading finds
// it sorted.
class SortedReading {
public:
    SortedReading(const EntityDescriptor& entity, std::vector<SortField> sortBy);
    ~SortedReading();
    SortedReading(const SortedReading&) = delete;
    SortedReading& operator=(const SortedReading&) = delete;

    const EntityDescriptor& entity() const { return m_entity; }
    const std::vector<SortField>& sortBy() const { return m_sortBy; }

    template <class T> std::vector<T*> read(ModelContext& context)
    {
        const std::vector<Record*>& found = readRecords(context);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Record* r : found)
            out.push_back(static_cast<T*>(r));
        return out;
    }
    // May throw StoreError (the type could not be read); the next reading then sorts whole.
    const std::vector<Record*>& readRecords(ModelContext& context);

    // Whether `a` comes before `b` in the order of the last reading (equal ones by key): a list of
    // some of the records in that order places an edited one among its rows with it.
    bool before(const Record& a, const Record& b) const;
    // Counts the readings sorted whole (the first, another context or language, many changes):
    // an order kept by before() since an earlier count may no longer be the reading's.
    quint64 wholeSorts() const { return m_wholeSorts; }

private:
    struct Kept {
        Record* record;
        qint64 key;  // read while the record was listed; a record deleted since is found by it
    };
    void sortWhole(ModelContext& context);

    const EntityDescriptor& m_entity;
    std::vector<SortField> m_sortBy;
    bool m_read = false;
    const ModelContext* m_context = nullptr;
    QLocale m_locale;
    quint64 m_clock = 0;  // the context's edit clock at the last reading
    std::vector<Kept> m_sorted;
    std::vector<Record*> m_records;
    std::vector<ContextInternals::SortKey> m_keys;  // as the last reading compared
    quint64 m_wholeSorts = 0;
};
