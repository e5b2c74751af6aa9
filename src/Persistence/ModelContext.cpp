/*
 * Builds the context's per-type stores from the schema and carries out inserting and deleting
 * records. The constructor gives each entity descriptor its position in m_stores, which every
 * later store() lookup depends on, and prepares the SQL texts a save writes each type with.
 * insertRecord hands out a key, takes ownership and wires the inverse sides of links set
 * beforehand; remove applies the delete rules of to-many links before taking the record out of its
 * to-one targets' collections. Both log an undo step and mark the record changed, so rollback can
 * reverse them.
 */
#include "Persistence/ContextInternals.h"
#include "Persistence/ReadLanes.h"
#include "Persistence/ReadScope.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteValues.h"

#include <sqlite3.h>

ModelContext::ModelContext(sqlite3* db, Schema schema, QObject* parent)
    : QObject(parent), m_db(db), m_schema(std::move(schema))
{
    // The index written into each descriptor here is what store() uses to reach the type's store.
    for (std::size_t i = 0; i < m_schema.entities.size(); ++i) {
        const EntityDescriptor* e = m_schema.entities[i];
        e->schemaIndex = int(i);
        auto ts = std::make_unique<TypeStore>();
        ts->entity = e;
        ts->deferred.resize(e->links.size());
        // Column order is the key, then attributes, then to-one link columns, then the row
        // version; reads take columns in this order.
        QStringList cols{QStringLiteral("pk")};
        for (const auto& a : e->attributes)
            cols << quotedSqlName(a.name);
        for (std::size_t li = 0; li < e->links.size(); ++li) {
            const LinkDescriptor& l = e->links[li];
            if (l.kind != LinkDescriptor::ToOne)
                continue;
            // A record's moved marks hold one bit per to-one link; a record is never the owner of
            // its own type's collections, so reading an owner never waits for a read of its type.
            if (li >= 8 || (l.inverse && &l.target() == e))
                throw StoreError(QStringLiteral("%1.%2 is a relationship the store cannot keep.").arg(e->name, l.name));
            cols << quotedSqlName(l.columnName());
            ts->toOnes.push_back(int(li));
        }
        // Types with history may not have any many-to-many link.
        for (const LinkDescriptor& l : e->links)
            if (e->history && l.isManyToMany())
                throw StoreError(QStringLiteral("%1.%2: history cannot take part in many-to-many relationships.").arg(e->name, l.name));
        cols << quotedSqlName(rowVersionColumn());
        ts->columns = cols.join(QLatin1Char(','));
        prepareWriteSql(*ts);
        // Keys are never reused: continue after the highest key ever handed out.
        ts->nextKey = highestKeyInFile(*e) + 1;
        m_stores.push_back(std::move(ts));
    }
}

void ModelContext::prepareWriteSql(TypeStore& ts)
{
    const EntityDescriptor& e = *ts.entity;
    const QString table = quotedSqlName(e.name);
    const QString versionColumn = quotedSqlName(rowVersionColumn());
    QStringList cols{QStringLiteral("pk")};
    QStringList marks{QStringLiteral("?")};
    QStringList sets;
    for (const auto& a : e.attributes) {
        cols << quotedSqlName(a.name);
        sets << quotedSqlName(a.name) + QStringLiteral(" = ?");
    }
    for (int li : ts.toOnes) {
        const LinkDescriptor& l = e.links[std::size_t(li)];
        ts.toOneLinks.push_back(&l);
        cols << quotedSqlName(l.columnName());
        sets << quotedSqlName(l.columnName()) + QStringLiteral(" = ?");
    }
    // The list of marks already holds one for the key, so counting starts at 1: two attributes and
    // one to-one link give four columns and four marks.
    for (qsizetype i = 1; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    // Every update and touch raises the row version by one.
    const QString bump = versionColumn + QStringLiteral(" = ") + versionColumn + QStringLiteral(" + 1");
    // Updates, touches and deletes bind the key and the version read; a row whose stored version
    // differs matches nothing and is left unchanged.
    const QString where = QStringLiteral(" WHERE pk = ? AND ") + versionColumn + QStringLiteral(" = ?");
    ts.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    sets << bump;
    ts.updateSql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) + where;
    ts.touchSql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + bump + where;
    ts.deleteSql = QStringLiteral("DELETE FROM ") + table + where;
}

ModelContext::~ModelContext()
{
    // Scopes that outlive the context hold nothing any more.
    for (auto& [id, scope] : m_scopes)
        scope->m_held.clear();
    // Every statement cached by its SQL text in prepare() is finalized here.
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    // Records are destroyed with their stores; nothing may touch links afterwards.
}

ModelContext::TypeStore& ModelContext::store(const EntityDescriptor& e)
{
    // Relies on the schemaIndex the constructor wrote; a descriptor from another schema fails the
    // assertion.
    Q_ASSERT(e.schemaIndex >= 0 && std::size_t(e.schemaIndex) < m_stores.size());
    return *m_stores[std::size_t(e.schemaIndex)];
}

const ModelContext::TypeStore& ModelContext::store(const EntityDescriptor& e) const
{
    Q_ASSERT(e.schemaIndex >= 0 && std::size_t(e.schemaIndex) < m_stores.size());
    return *m_stores[std::size_t(e.schemaIndex)];
}

bool ModelContext::isLoaded(const EntityDescriptor& e) const { return store(e).loaded; }

std::size_t ModelContext::recordsInMemory() const
{
    std::size_t n = 0;
    for (const auto& ts : m_stores)
        n += ts->records.size() + ts->loose.size();
    return n;
}

// --- insert and delete -----------------------------------------------------------------

void ModelContext::insertRecord(std::unique_ptr<Record> owned)
{
    Record* r = owned.get();
    // A null record, or one that already belongs to a context, is not inserted.
    if (!r || r->m_context)
        return;
    const EntityDescriptor& e = r->entity();
    TypeStore& ts = store(e);
    // Both sides of a many-to-many link are loaded whole first, so the inverse collections edited
    // below are complete.
    for (const LinkDescriptor& l : e.links)
        if (l.isManyToMany()) {
            ensureLoaded(e);
            ensureLoaded(l.target());
        }

    r->m_context = this;
    r->m_key = ts.nextKey++;
    r->m_flags = Record::New;
    // The newest key of the type: it goes last.
    ts.records.push_back(r);
    ts.owned.push_back(ContextInternals::OwnedRecord(owned.release()));
    // The record was pushed last, so the undo searches from the end; only the Pending flag
    // survives, and ownership stays in ts.owned.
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
        r->m_moved = 0;
    }, &e);
    markChanged(r, Record::New);

    // Wire the inverse side of relationships set before the record was inserted.
    for (std::size_t i = 0; i < e.links.size(); ++i) {
        const LinkDescriptor& l = e.links[i];
        if (l.kind == LinkDescriptor::ToOne) {
            Record* target = l.one(*r);
            if (!target)
                continue;
            // A target from no context or another one is dropped, leaving the link empty.
            if (target->m_context != this) {
                l.one(*r) = nullptr;  // a record outside the store cannot be referred to
                continue;
            }
            if (l.inverse) {
                // Joined in memory: it comes after the stored members.
                r->m_moved |= quint8(1u << i);
                auto& coll = l.inverse->many(*target);
                if (std::find(coll.begin(), coll.end(), r) == coll.end())
                    pushToCollection(target, coll, r, int(i));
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
    // Records already deleted are ignored, which also stops cascades that come back around to a
    // record.
    if (!r || r->m_context != this || r->isDeleted())
        return;
    const EntityDescriptor& e = r->entity();
    for (std::size_t i = 0; i < e.links.size(); ++i) {
        const LinkDescriptor& l = e.links[i];
        if (l.kind != LinkDescriptor::ToMany)
            continue;
        // Members are read first so the delete rule reaches all of them.
        ensureCollection(r, int(i));  // the delete rule needs this record's members only
        // A copy, because removing a member or clearing its link edits the collection being
        // walked.
        const std::vector<Record*> members = l.many(*r);
        if (l.isManyToMany()) {
            for (Record* other : members)
                removeFromMany(r, int(i), other);
        } else if (l.inverse) {
            for (Record* child : members) {
                // Each cascaded child logs its own undo step through this same method; otherwise
                // the child's to-one link back to this record is cleared.
                if (l.rule == DeleteRule::Cascade)
                    remove(child);
                else
                    setLink(child, l.inverseIndex, nullptr);
            }
        }
    }
    for (std::size_t i = 0; i < e.links.size(); ++i) {
        const LinkDescriptor& l = e.links[i];
        if (l.kind == LinkDescriptor::ToOne && l.inverse) {
            if (Record* target = l.one(*r)) {
                // A set bit means the record was never put in the target's collection, so there is
                // nothing to erase; the target still counts as changed.
                if (r->m_unplaced & (1u << i)) {
                    leaveUnplaced(target);
                } else {
                    eraseFromCollection(target, l.inverse->many(*target), r, int(i));
                }
            }
        }
    }
    r->m_flags |= Record::Deleted;
    store(e).hasDeleted = true;
    // The undo clears the deleted flag and puts the record back into the collections filled since.
    logUndo([this, r] {
        r->m_flags &= quint8(~Record::Deleted);
        placeUnplaced(r, Filing::Complete);
    }, &e);
    markChanged(r, Record::Deleted);
}
