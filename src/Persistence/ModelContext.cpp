#include "Persistence/ContextInternals.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteValues.h"

#include <sqlite3.h>

ModelContext::ModelContext(sqlite3* db, Schema schema, QObject* parent)
    : QObject(parent), m_db(db), m_schema(std::move(schema))
{
    for (std::size_t i = 0; i < m_schema.entities.size(); ++i) {
        const EntityDescriptor* e = m_schema.entities[i];
        e->schemaIndex = int(i);
        auto ts = std::make_unique<TypeStore>();
        ts->entity = e;
        ts->deferred.resize(e->links.size());
        ts->completeCollections.resize(e->links.size());
        // Keys are never reused: continue after the highest key ever handed out.
        ts->nextKey = highestKeyInFile(*e) + 1;
        m_stores.push_back(std::move(ts));
    }
}

ModelContext::~ModelContext()
{
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    // Records are destroyed with their stores; nothing may touch links afterwards.
}

ModelContext::TypeStore& ModelContext::store(const EntityDescriptor& e)
{
    Q_ASSERT(e.schemaIndex >= 0 && std::size_t(e.schemaIndex) < m_stores.size());
    return *m_stores[std::size_t(e.schemaIndex)];
}

bool ModelContext::isLoaded(const EntityDescriptor& e) const { return m_stores[std::size_t(e.schemaIndex)]->loaded; }

// --- insert and delete -----------------------------------------------------------------

void ModelContext::insertRecord(std::unique_ptr<Record> owned)
{
    Record* r = owned.get();
    if (!r || r->m_context)
        return;
    const EntityDescriptor& e = r->entity();
    TypeStore& ts = store(e);
    for (const LinkDescriptor& l : e.links)
        if (l.isManyToMany()) {
            ensureLoaded(e);
            ensureLoaded(l.target());
        }

    r->m_context = this;
    r->m_key = ts.nextKey++;
    r->m_flags = Record::New;
    ts.records.push_back(r);
    ts.owned.push_back(std::move(owned));
    logUndo([r, &ts] {
        // The record leaves the context; its object stays owned here so pointers stay valid.
        for (auto it = ts.records.end(); it != ts.records.begin();) {
            --it;
            if (*it == r) {
                ts.records.erase(it);
                break;
            }
        }
        r->m_context = nullptr;
        r->m_flags &= Record::Pending;
    }, &e);
    markChanged(r, Record::New);

    // Wire the inverse side of relationships set before the record was inserted.
    for (std::size_t i = 0; i < e.links.size(); ++i) {
        const LinkDescriptor& l = e.links[i];
        if (l.kind == LinkDescriptor::ToOne) {
            Record* target = l.one(*r);
            if (!target)
                continue;
            if (target->m_context != this) {
                l.one(*r) = nullptr;  // a record outside the store cannot be referred to
                continue;
            }
            if (l.inverse) {
                auto& coll = l.inverse->many(*target);
                if (std::find(coll.begin(), coll.end(), r) == coll.end())
                    pushToCollection(target, coll, r);
            }
        } else if (l.isManyToMany()) {
            auto& mine = l.many(*r);
            std::vector<Record*> kept;
            for (Record* other : mine)
                if (other && other->m_context == this && std::find(kept.begin(), kept.end(), other) == kept.end())
                    kept.push_back(other);
            mine = kept;
            for (Record* other : kept) {
                auto& theirs = l.inverse->many(*other);
                if (std::find(theirs.begin(), theirs.end(), r) == theirs.end())
                    pushToCollection(other, theirs, r);
                markChanged(l.ownsJoinTable ? r : other, Record::LinksChanged);
            }
        } else if (l.inverse) {
            // One-to-many filled before insertion: children must be inserted on their own.
            auto& mine = l.many(*r);
            std::vector<Record*> kept;
            for (Record* child : mine)
                if (child && child->m_context == this && l.inverse->one(*child) == r
                    && std::find(kept.begin(), kept.end(), child) == kept.end())
                    kept.push_back(child);
            mine = kept;
        }
    }
}

void ModelContext::remove(Record* r)
{
    if (!r || r->m_context != this || r->isDeleted())
        return;
    const EntityDescriptor& e = r->entity();
    for (std::size_t i = 0; i < e.links.size(); ++i) {
        const LinkDescriptor& l = e.links[i];
        if (l.kind != LinkDescriptor::ToMany)
            continue;
        ensureCollection(r, int(i));  // the delete rule needs this record's members only
        const std::vector<Record*> members = l.many(*r);
        if (l.isManyToMany()) {
            for (Record* other : members)
                removeFromMany(r, int(i), other);
        } else if (l.inverse) {
            for (Record* child : members) {
                if (l.rule == DeleteRule::Cascade)
                    remove(child);
                else
                    setLink(child, l.inverseIndex, nullptr);
            }
        }
    }
    for (const LinkDescriptor& l : e.links) {
        if (l.kind == LinkDescriptor::ToOne && l.inverse) {
            if (Record* target = l.one(*r))
                eraseFromCollection(target, l.inverse->many(*target), r);
        }
    }
    r->m_flags |= Record::Deleted;
    store(e).hasDeleted = true;
    logUndo([r] { r->m_flags &= quint8(~Record::Deleted); }, &e);
    markChanged(r, Record::Deleted);
}
