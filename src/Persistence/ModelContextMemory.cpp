#include "Persistence/ContextInternals.h"
#include "Persistence/ReadScope.h"

#include <set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kRecordsWorthTrimming = 20000;

} // namespace

// --- giving back what read scopes read --------------------------------------------------

ReadScope* ModelContext::scopeFor(const Record* cause) const
{
    if (m_activeScope)
        return m_activeScope;
    if (cause && (cause->m_flags & Record::Transient)) {
        auto it = m_scopes.find(cause->m_scope);
        if (it != m_scopes.end())
            return it->second;
    }
    return nullptr;
}

void ModelContext::adopt(Record* r, ReadScope* scope)
{
    if (!scope)
        return;
    r->m_flags |= Record::Transient;
    r->m_holds = 1;
    r->m_scope = scope->m_id;
    scope->m_held.push_back(r);
}

void ModelContext::holdResults(const std::vector<Record*>& results)
{
    std::vector<Record*> taken;
    for (Record* r : results) {
        if (!(r->m_flags & Record::Transient))
            continue;
        if (!m_activeScope || r->m_holds == 0xFFFF) {
            // Fetched with no scope to give it back: the caller keeps it.
            r->m_flags &= quint8(~Record::Transient);
            r->m_holds = 0;
            continue;
        }
        if (r->m_scope == m_activeScope->m_id)
            continue;
        ++r->m_holds;
        r->m_scope = m_activeScope->m_id;
        m_activeScope->m_held.push_back(r);
        taken.push_back(r);
    }
    // What hangs off a record the scope takes from another (a sale's lines and payments, read for
    // the scope that read the sale) is the scope's too: the other scope's end leaves it in place
    // instead of giving it back while the sale stays.
    while (!taken.empty()) {
        Record* r = taken.back();
        taken.pop_back();
        const EntityDescriptor& e = r->entity();
        for (const LinkDescriptor& l : e.links) {
            if (!loadsCollectionAlone(l) || !l.target().history)
                continue;
            for (Record* m : l.many(*r)) {
                if (!(m->m_flags & Record::Transient) || m->m_scope == m_activeScope->m_id || m->m_holds == 0xFFFF)
                    continue;
                ++m->m_holds;
                m->m_scope = m_activeScope->m_id;
                m_activeScope->m_held.push_back(m);
                taken.push_back(m);
            }
        }
    }
}

void ModelContext::scopeEnded(ReadScope& scope, std::vector<Record*> held)
{
    Q_UNUSED(scope);
    std::vector<Record*> candidates;
    for (Record* r : held) {
        if (r->m_context != this || !(r->m_flags & Record::Transient) || r->m_holds == 0)
            continue;
        if (--r->m_holds == 0)
            candidates.push_back(r);
    }
    releaseUnheld(std::move(candidates));
}

void ModelContext::releaseUnheld(std::vector<Record*> candidates)
{
    if (candidates.empty() && m_orphans.empty())
        return;
    // Records that outlived their scopes before are looked at again.
    candidates.insert(candidates.end(), m_orphans.begin(), m_orphans.end());
    m_orphans.clear();
    constexpr quint8 kBusy = Record::New | Record::Changed | Record::Deleted | Record::LinksChanged | Record::Pending | Record::Marked;
    std::vector<Record*> releasing;
    std::set<const EntityDescriptor*> types;
    for (Record* r : candidates) {
        if (r->m_context != this || !(r->m_flags & Record::Transient) || r->m_holds != 0 || (r->m_flags & Record::Marked))
            continue;
        if ((r->m_flags & kBusy) || r->m_moved) {
            // Changed, or moved in memory: it stays (and is looked at again later).
            r->m_flags |= Record::Marked;
            m_orphans.push_back(r);
            continue;
        }
        r->m_flags |= Record::Marked;
        releasing.push_back(r);
        types.insert(&r->entity());
    }
    for (Record* r : m_orphans)
        r->m_flags &= quint8(~Record::Marked);
    if (releasing.empty())
        return;
    // A batch names records that may be given back now.
    forgetBatches();

    // A record that stays keeps what it points at, and what that points at.
    std::vector<Record*> kept;
    auto keep = [&kept](Record* t) {
        if (t && (t->m_flags & Record::Marked)) {
            t->m_flags &= quint8(~Record::Marked);
            kept.push_back(t);
        }
    };
    for (auto& ts : m_stores) {
        bool pointsAtReleased = false;
        for (int li : ts->toOnes)
            pointsAtReleased = pointsAtReleased || types.count(&ts->entity->links[std::size_t(li)].target());
        if (!pointsAtReleased)
            continue;
        for (const auto& owned : ts->owned) {
            Record* r = owned.get();
            if (r->m_flags & Record::Marked)
                continue;
            for (int li : ts->toOnes)
                keep(ts->entity->links[std::size_t(li)].one(*r));
        }
    }
    while (!kept.empty()) {
        Record* r = kept.back();
        kept.pop_back();
        const TypeStore& ts = store(r->entity());
        for (int li : ts.toOnes)
            keep(r->entity().links[std::size_t(li)].one(*r));
        m_orphans.push_back(r);
    }

    // The collections of records that stay lose the members given back, and are no longer whole.
    std::set<std::pair<Record*, int>> shrunk;
    for (Record* r : releasing) {
        if (!(r->m_flags & Record::Marked))
            continue;
        const TypeStore& ts = store(r->entity());
        for (int li : ts.toOnes) {
            const LinkDescriptor& l = r->entity().links[std::size_t(li)];
            Record* t = l.one(*r);
            if (l.inverse && t && !(t->m_flags & Record::Marked) && !(r->m_unplaced & (1u << li)))
                shrunk.emplace(t, l.inverseIndex);
        }
    }
    for (const auto& [owner, link] : shrunk) {
        const LinkDescriptor& l = owner->entity().links[std::size_t(link)];
        auto& coll = l.many(*owner);
        coll.erase(std::remove_if(coll.begin(), coll.end(), [](Record* m) { return m->m_flags & Record::Marked; }), coll.end());
        owner->m_complete &= quint8(~(1u << link));
    }

    for (auto& ts : m_stores) {
        if (!types.count(ts->entity))
            continue;
        const EntityDescriptor& e = *ts->entity;
        std::size_t released = 0;
        auto gone = [](const Record* r) { return (r->m_flags & Record::Marked) != 0; };
        for (Record* r : releasing) {
            if (&r->entity() != &e || !gone(r))
                continue;
            ++released;
            for (auto& deferred : ts->deferred)
                deferred.erase(r);
        }
        if (released == 0)
            continue;
        ts->records.erase(std::remove_if(ts->records.begin(), ts->records.end(), gone), ts->records.end());
        for (auto it = ts->loose.begin(); it != ts->loose.end();)
            it = gone(it->second) ? ts->loose.erase(it) : std::next(it);
        if (ts->loaded) {
            // No longer whole: the collections that lost nothing are still complete.
            ts->loaded = false;
            for (auto& owners : m_stores)
                for (std::size_t li = 0; li < owners->entity->links.size(); ++li) {
                    const LinkDescriptor& l = owners->entity->links[li];
                    if (!loadsCollectionAlone(l) || &l.target() != &e)
                        continue;
                    auto addComplete = [&](Record* o) {
                        if (!shrunk.count({o, int(li)}))
                            o->m_complete |= quint8(1u << li);
                    };
                    for (Record* o : owners->records)
                        addComplete(o);
                    for (const auto& [key, o] : owners->loose)
                        addComplete(o);
                }
        }
    }
    // Only now: the list above still names them.
    std::size_t freed = 0;
    for (auto& ts : m_stores)
        if (types.count(ts->entity)) {
            const std::size_t before = ts->owned.size();
            ts->owned.erase(std::remove_if(ts->owned.begin(), ts->owned.end(),
                                           [](const ContextInternals::OwnedRecord& r) { return (r->m_flags & Record::Marked) != 0; }),
                            ts->owned.end());
            freed += before - ts->owned.size();
        }
#ifdef __GLIBC__
    // The allocator keeps freed small blocks for the process; after a large read (a year of
    // sales) hand the pages back, so that closing a report lowers the program's memory.
    if (freed >= kRecordsWorthTrimming)
        malloc_trim(0);
#else
    Q_UNUSED(freed);
#endif
}
