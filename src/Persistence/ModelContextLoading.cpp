#include "Persistence/ContextInternals.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteValues.h"

#include <sqlite3.h>

namespace {

// Reading collections one by one pays off for a few records at a time (a history screen); code
// that walks the collections of many records is better served by reading the whole type once.
constexpr int kCollectionsReadAlone = 64;


// The key, the attributes, the to-one keys (in `toOnes`, which this fills), then the row version.
QString selectedColumns(const EntityDescriptor& e, std::vector<const LinkDescriptor*>& toOnes)
{
    QStringList cols{QStringLiteral("pk")};
    for (const auto& a : e.attributes)
        cols << quotedSqlName(a.name);
    for (const auto& l : e.links)
        if (l.kind == LinkDescriptor::ToOne) {
            cols << quotedSqlName(l.columnName());
            toOnes.push_back(&l);
        }
    cols << quotedSqlName(rowVersionColumn());
    return cols.join(QLatin1Char(','));
}

} // namespace

// --- loading -------------------------------------------------------------------------

Record* ModelContext::findByKey(TypeStore& ts, qint64 key) const
{
    std::size_t hint = 0;
    return ContextInternals::findByKeyNear(ts.records, key, hint);
}

void ModelContext::ensureLoaded(const EntityDescriptor& e)
{
    TypeStore& ts = store(e);
    if (ts.loaded || ts.loading)
        return;
    ts.loading = true;
    try {
        // A two-way reference fills the target's collection, so its type comes first; a
        // one-way reference can wait.
        for (const LinkDescriptor& l : e.links)
            if (l.kind == LinkDescriptor::ToOne && l.inverse)
                ensureLoaded(l.target());
        loadType(ts);
    } catch (...) {
        ts.loading = false;
        throw;
    }
    ts.loading = false;
    ts.loaded = true;
    resolveDeferred(e);
    // Every collection of these records is complete now.
    for (auto& other : m_stores)
        for (std::size_t i = 0; i < other->completeCollections.size(); ++i)
            if (!other->completeCollections[i].empty() && &other->entity->links[i].target() == &e)
                std::unordered_set<const Record*>().swap(other->completeCollections[i]);
    for (const LinkDescriptor& l : e.links) {
        if (!l.isManyToMany())
            continue;
        ensureLoaded(l.target());
        if (l.ownsJoinTable)
            loadJoinTable(e, l);
        else
            loadJoinTable(l.target(), *l.inverse);
    }
}

void ModelContext::loadType(TypeStore& ts)
{
    const EntityDescriptor& e = *ts.entity;
    std::vector<const LinkDescriptor*> toOnes;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY pk").arg(selectedColumns(e, toOnes), quotedSqlName(e.name));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr); rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, QStringLiteral("The store could not read %1 records").arg(e.name));
    }

    // Records inserted before the type was loaded, some of them saved since, and records read
    // with a collection of their own.
    std::vector<Record*> unsaved = std::move(ts.records);
    for (Record* r : unsaved)
        r->m_flags |= Record::Resident;
    auto settle = [&unsaved] {
        for (Record* r : unsaved)
            r->m_flags &= quint8(~Record::Resident);
    };
    std::size_t nextResident = 0;  // rows and in-memory records both come by key
    std::vector<Record*> loaded;
    std::vector<std::size_t> deferredBefore;
    for (const auto& pending : ts.deferred)
        deferredBefore.push_back(pending.size());
    std::vector<TypeStore*> targetStores;
    std::vector<std::vector<std::pair<Record*, qint64>>*> deferTo;  // none: resolve now
    for (const LinkDescriptor* l : toOnes) {
        TypeStore& target = store(l->target());
        targetStores.push_back(&target);
        const bool defer = !l->inverse && !target.loaded;
        deferTo.push_back(defer ? &ts.deferred[std::size_t(l - e.links.data())] : nullptr);
    }

    // Stored members go before the members added in memory; only tracked when there are such.
    // A member of such a collection is one of this type's records, so it was added in memory
    // exactly when it was here before the load. (A record read with its own collection
    // sits only in that complete collection, which gets no members here, unless it was moved
    // to another record in memory.)
    std::unordered_set<std::vector<Record*>*> reorder;

    std::vector<std::size_t> hints(toOnes.size(), 0);

    int rc;
    const int attrCount = int(e.attributes.size());
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!unsaved.empty()) {
            const qint64 key = sqlite3_column_int64(stmt, 0);
            while (nextResident < unsaved.size() && unsaved[nextResident]->m_key < key)
                ++nextResident;
            if (nextResident < unsaved.size() && unsaved[nextResident]->m_key == key)
                continue;  // already here as the object that was saved
        }
        Record* r = readRecord(ts, stmt);
        for (std::size_t j = 0; j < toOnes.size(); ++j) {
            const int col = attrCount + 1 + int(j);
            if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
                continue;
            if (deferTo[j]) {
                deferTo[j]->emplace_back(r, sqlite3_column_int64(stmt, col));
                continue;
            }
            Record* target = ContextInternals::findByKeyNear(targetStores[j]->records, sqlite3_column_int64(stmt, col), hints[j]);
            if (!target)
                continue;  // the record it referred to is gone
            toOnes[j]->one(*r) = target;
            if (toOnes[j]->inverse) {
                auto& coll = toOnes[j]->inverse->many(*target);
                if (!coll.empty() && (coll.back()->m_flags & Record::Resident))
                    reorder.insert(&coll);
                coll.push_back(r);
            }
        }
        loaded.push_back(r);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        // Leave no half-loaded record in any collection.
        for (Record* r : loaded)
            for (const LinkDescriptor* l : toOnes)
                if (Record* target = l->one(*r); target && l->inverse) {
                    auto& coll = l->inverse->many(*target);
                    coll.erase(std::remove(coll.begin(), coll.end(), r), coll.end());
                }
        for (std::size_t i = 0; i < ts.deferred.size(); ++i)
            ts.deferred[i].resize(deferredBefore[i]);
        settle();
        ts.records = std::move(unsaved);
        fail(rc, QStringLiteral("The store could not read %1 records").arg(e.name));
    }

    // Records inserted before the type was loaded are newer than every stored one; records read
    // with their collection sit among the stored ones.
    ts.records = ContextInternals::mergedByKey(loaded, unsaved);
    for (std::vector<Record*>* coll : reorder)
        std::stable_partition(coll->begin(), coll->end(), [](Record* x) { return !(x->m_flags & Record::Resident); });
    settle();
}

Record* ModelContext::readRecord(TypeStore& ts, sqlite3_stmt* stmt)
{
    const EntityDescriptor& e = *ts.entity;
    std::unique_ptr<Record> owned = e.make();
    Record* r = owned.get();
    r->m_context = this;
    r->m_key = sqlite3_column_int64(stmt, 0);
    const int attrCount = int(e.attributes.size());
    for (int i = 0; i < attrCount; ++i)
        e.attributes[std::size_t(i)].load(*r, stmt, i + 1);
    r->m_version = quint32(sqlite3_column_int64(stmt, sqlite3_column_count(stmt) - 1));
    ts.owned.push_back(std::move(owned));
    ts.nextKey = std::max(ts.nextKey, r->m_key + 1);
    return r;
}

bool ModelContext::loadsCollectionAlone(const LinkDescriptor& toMany)
{
    if (toMany.kind != LinkDescriptor::ToMany || !toMany.inverse || toMany.inverse->kind != LinkDescriptor::ToOne)
        return false;
    for (const LinkDescriptor& l : toMany.target().links) {
        if (&l == toMany.inverse)
            continue;
        if (l.inverse)
            return false;  // it would belong to another collection, read or not
    }
    return true;
}

void ModelContext::ensureCollection(Record* owner, int linkIndex)
{
    const EntityDescriptor& e = owner->entity();
    const LinkDescriptor& l = e.links[std::size_t(linkIndex)];
    TypeStore& members = store(l.target());
    if (members.loaded || members.loading)
        return;
    auto& complete = store(e).completeCollections[std::size_t(linkIndex)];
    if (complete.count(owner))
        return;
    if (!loadsCollectionAlone(l) || members.collectionsRead >= kCollectionsReadAlone) {
        ensureLoaded(l.target());
        return;
    }
    loadCollection(owner, l);
    complete.insert(owner);
    ++members.collectionsRead;
}

void ModelContext::loadCollection(Record* owner, const LinkDescriptor& link)
{
    const EntityDescriptor& e = link.target();
    TypeStore& ts = store(e);
    const LinkDescriptor& back = *link.inverse;
    std::vector<const LinkDescriptor*> toOnes;
    const QString columns = selectedColumns(e, toOnes);
    sqlite3_stmt* stmt =
        prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY pk").arg(columns, quotedSqlName(e.name), quotedSqlName(back.columnName())));
    detail::bindInt(stmt, 1, owner->m_key);

    std::vector<Record*> fresh;
    std::vector<std::pair<std::size_t, std::size_t>> deferredAdded;  // link index, entry
    int rc;
    const int attrCount = int(e.attributes.size());
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (findByKey(ts, sqlite3_column_int64(stmt, 0)))
            continue;  // already here: saved from memory, or moved here in memory
        Record* r = readRecord(ts, stmt);
        for (std::size_t j = 0; j < toOnes.size(); ++j) {
            const LinkDescriptor& l = *toOnes[j];
            const int col = attrCount + 1 + int(j);
            if (&l == &back) {
                l.one(*r) = owner;
                continue;
            }
            if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
                continue;
            // Only one-way references here (see loadsCollectionAlone).
            const qint64 key = sqlite3_column_int64(stmt, col);
            TypeStore& target = store(l.target());
            if (!target.loaded) {
                const std::size_t li = std::size_t(&l - e.links.data());
                ts.deferred[li].emplace_back(r, key);
                deferredAdded.emplace_back(li, ts.deferred[li].size() - 1);
            } else {
                l.one(*r) = findByKey(target, key);
            }
        }
        fresh.push_back(r);
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        // The records read stay owned but unreachable; nothing refers to them.
        for (auto it = deferredAdded.rbegin(); it != deferredAdded.rend(); ++it)
            ts.deferred[it->first].erase(ts.deferred[it->first].begin() + std::ptrdiff_t(it->second));
        for (Record* r : fresh)
            r->m_context = nullptr;
        fail(rc, QStringLiteral("The store could not read %1 records").arg(e.name));
    }
    if (fresh.empty())
        return;
    ts.records = ContextInternals::mergedByKey(ts.records, fresh);
    // Stored members first, then those added in memory before the collection was read.
    auto& coll = link.many(*owner);
    fresh.insert(fresh.end(), coll.begin(), coll.end());
    coll = std::move(fresh);
}

void ModelContext::resolveDeferred(const EntityDescriptor& target)
{
    TypeStore& targetStore = store(target);
    for (auto& ts : m_stores) {
        for (std::size_t i = 0; i < ts->deferred.size(); ++i) {
            auto& pending = ts->deferred[i];
            const LinkDescriptor& l = ts->entity->links[i];
            if (pending.empty() || &l.target() != &target)
                continue;
            std::size_t hint = 0;
            for (const auto& [r, key] : pending)
                l.one(*r) = ContextInternals::findByKeyNear(targetStore.records, key, hint);  // none when it is gone
            std::vector<std::pair<Record*, qint64>>().swap(pending);
        }
    }
}

void ModelContext::resolveLink(const EntityDescriptor& e, int linkIndex)
{
    if (!store(e).deferred[std::size_t(linkIndex)].empty())
        ensureLoaded(e.links[std::size_t(linkIndex)].target());
}

void ModelContext::loadJoinTable(const EntityDescriptor& owner, const LinkDescriptor& link)
{
    const QString table = owner.joinTableName(link);
    if (m_loadedJoins.contains(table))
        return;
    TypeStore& ownerStore = store(owner);
    TypeStore& targetStore = store(link.target());
    const QString sql = QStringLiteral("SELECT owner_key, target_key FROM %1 ORDER BY rowid").arg(quotedSqlName(table));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, QStringLiteral("The store could not read %1").arg(table));
    }
    // Every pair is read before any is linked: a read that fails half-way links nothing.
    std::vector<std::pair<Record*, Record*>> pairs;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Record* a = findByKey(ownerStore, sqlite3_column_int64(stmt, 0));
        Record* b = findByKey(targetStore, sqlite3_column_int64(stmt, 1));
        if (a && b)
            pairs.emplace_back(a, b);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("The store could not read %1").arg(table));
    for (auto [a, b] : pairs) {
        auto& mine = link.many(*a);
        if (std::find(mine.begin(), mine.end(), b) != mine.end())
            continue;
        mine.push_back(b);
        link.inverse->many(*b).push_back(a);
    }
    // Marked read only now that it was.
    m_loadedJoins.insert(table);
}
