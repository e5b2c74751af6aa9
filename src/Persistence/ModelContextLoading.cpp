#include "Persistence/ContextInternals.h"
#include "Persistence/ReadLanes.h"
#include "Persistence/ReadScope.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteFailure.h"
#include "Persistence/SqliteValues.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sqlite3.h>

// --- reading records from the file ------------------------------------------------------
//
// Every read goes through readRows(): a row whose record is in memory is left alone (the object
// in memory is the record, pending changes and all); any other row becomes a record, is linked
// to what it points at and is put among the stored members of its owners' collections, by key.
// A collection therefore always holds its stored members by key, then the members that joined
// it in memory in the order they joined (Record::m_moved), whatever part of it is in memory.

namespace {

// Reading reference collections one by one pays off for a few records at a time; code that walks
// the collections of many records is better served by reading the whole type once. History is
// always read by owner.
constexpr int kCollectionsReadAlone = 64;

} // namespace

Record* ModelContext::findByKey(const TypeStore& ts, qint64 key) const
{
    std::size_t hint = 0;
    if (Record* r = ContextInternals::findByKeyNear(ts.records, key, hint))
        return r;
    if (ts.loose.empty())
        return nullptr;
    auto it = ts.loose.find(key);
    return it == ts.loose.end() ? nullptr : it->second;
}

void ModelContext::normalize(TypeStore& ts)
{
    if (ts.loose.empty())
        return;
    std::vector<Record*> extra;
    extra.reserve(ts.loose.size());
    for (const auto& [key, r] : ts.loose)
        extra.push_back(r);
    ts.loose.clear();
    std::sort(extra.begin(), extra.end(), ContextInternals::keyBefore);
    ts.records = ContextInternals::mergedByKey(ts.records, extra);
}

void ModelContext::ensureLoaded(const EntityDescriptor& e)
{
    TypeStore& ts = store(e);
    if (ts.loaded || ts.loading)
        return;
    ts.loading = true;
    try {
        // A two-way reference puts the record in its target's collection, so its type comes
        // first; a one-way reference can wait.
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
    normalize(ts);
    for (int li : ts.toOnes)
        normalize(store(e.links[std::size_t(li)].target()));
    sqlite3_stmt* stmt = prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY pk").arg(ts.columns, quotedSqlName(e.name)));
    readRows(ts, stmt, true, nullptr, nullptr);
}

Record* ModelContext::rowInMemory(TypeStore& ts, qint64 key, bool keyOrder, std::size_t& cursor, Record* cause)
{
    Record* existing = nullptr;
    if (keyOrder && ts.loose.empty()) {
        while (cursor < ts.records.size() && ts.records[cursor]->m_key < key)
            ++cursor;
        if (cursor < ts.records.size() && ts.records[cursor]->m_key == key)
            existing = ts.records[cursor];
    } else {
        // Rows come mostly in key order (a period through its date index): look next to the last
        // one found before searching.
        existing = ContextInternals::findByKeyNear(ts.records, key, cursor);
        if (!existing && !ts.loose.empty()) {
            auto it = ts.loose.find(key);
            existing = it == ts.loose.end() ? nullptr : it->second;
        }
    }
    // A whole read, or the read of one owner's collection, completes what it covers.
    if (existing && existing->m_unplaced && (cause || ts.loading))
        placeUnplaced(existing, ts.loading ? Filing::All : Filing::Owner, cause);
    return existing;
}

void ModelContext::readRows(TypeStore& ts, sqlite3_stmt* stmt, bool keyOrder, Record* cause, std::vector<Record*>* found)
{
    const EntityDescriptor& e = *ts.entity;
    if (m_failReadsOf == &e) {
        sqlite3_reset(stmt);
        throw StoreError(QStringLiteral("The store could not read %1 records: a test made the read fail.").arg(e.name));
    }
    std::vector<Record*> fresh;
    std::size_t cursor = 0;  // rows in key order: so are the records in memory
    std::vector<std::size_t> hints(e.links.size(), 0);
    // Texts are shared once a read proves long (a single record's read does not pay for it).
    std::optional<detail::TextSharing> sharedTexts;
    std::size_t rows = 0;
    int rc;
    try {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (++rows == 32)
                sharedTexts.emplace();
            if (Record* existing = rowInMemory(ts, sqlite3_column_int64(stmt, 0), keyOrder, cursor, cause)) {
                if (found)
                    found->push_back(existing);
                continue;
            }
            MadeRecord made = makeRecord(ts, stmt, arenaFor(ts));
            Record* r = attachRecord(ts, made, cause, &hints);
            fresh.push_back(r);
            if (found)
                found->push_back(r);
        }
    } catch (...) {
        sqlite3_reset(stmt);
        forgetRead(ts, fresh);
        throw;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        forgetRead(ts, fresh);
        fail(rc, QStringLiteral("The store could not read %1 records").arg(e.name));
    }
    keepRead(ts, fresh, keyOrder);
}

void ModelContext::forgetRead(TypeStore& ts, const std::vector<Record*>& fresh)
{
    // Nothing read half-way stays reachable.
    const EntityDescriptor& e = *ts.entity;
    for (Record* r : fresh) {
        for (int li : ts.toOnes) {
            const LinkDescriptor& l = e.links[std::size_t(li)];
            ts.deferred[std::size_t(li)].erase(r);
            if (Record* t = l.one(*r); t && l.inverse) {
                auto& coll = l.inverse->many(*t);
                coll.erase(std::remove(coll.begin(), coll.end(), r), coll.end());
            }
        }
        r->m_context = nullptr;
    }
}

void ModelContext::keepRead(TypeStore& ts, std::vector<Record*>& fresh, bool keyOrder)
{
    if (fresh.empty())
        return;
    if (keyOrder && ts.loose.empty()) {
        ts.records = ContextInternals::mergedByKey(ts.records, fresh);
    } else if (fresh.size() > 256) {
        normalize(ts);
        ContextInternals::sortByKey(fresh);
        ts.records = ContextInternals::mergedByKey(ts.records, fresh);
    } else {
        for (Record* r : fresh)
            ts.loose.emplace(r->m_key, r);
    }
}

RecordArena* ModelContext::arenaFor(TypeStore& ts)
{
    const EntityDescriptor& e = *ts.entity;
    // History comes and goes in bulk: its records live in the type's arena.
    if (!e.history || !e.makeAt)
        return nullptr;
    if (!ts.arena)
        ts.arena = std::make_unique<RecordArena>(e.recordSize, e.recordAlignment);
    return ts.arena.get();
}

ModelContext::MadeRecord ModelContext::makeRecord(const TypeStore& ts, sqlite3_stmt* stmt, RecordArena* arena)
{
    const EntityDescriptor& e = *ts.entity;
    ContextInternals::OwnedRecord owned;
    if (arena) {
        void* where = arena->allocate();
        try {
            owned = ContextInternals::OwnedRecord(e.makeAt(where), ContextInternals::RecordDisposal{arena});
        } catch (...) {
            arena->deallocate(where);
            throw;
        }
    } else {
        owned = ContextInternals::OwnedRecord(e.make().release());
    }
    Record* r = owned.get();
    r->m_key = sqlite3_column_int64(stmt, 0);
    const int attrCount = int(e.attributes.size());
    for (int i = 0; i < attrCount; ++i)
        e.attributes[std::size_t(i)].load(*r, stmt, i + 1);
    r->m_version = quint32(sqlite3_column_int64(stmt, attrCount + 1 + int(ts.toOnes.size())));
    MadeRecord made;
    for (std::size_t j = 0; j < ts.toOnes.size(); ++j) {
        const int col = attrCount + 1 + int(j);
        made.keys[j] = sqlite3_column_type(stmt, col) == SQLITE_NULL ? 0 : sqlite3_column_int64(stmt, col);
    }
    made.arena = arena;
    made.record = owned.release();
    return made;
}

Record* ModelContext::attachRecord(TypeStore& ts, MadeRecord& made, Record* cause, std::vector<std::size_t>* hints)
{
    const EntityDescriptor& e = *ts.entity;
    Record* r = made.record;
    ContextInternals::OwnedRecord owned(r, ContextInternals::RecordDisposal{made.arena});
    made.record = nullptr;
    ts.owned.push_back(std::move(owned));
    r->m_context = this;
    ts.nextKey = std::max(ts.nextKey, r->m_key + 1);
    if (e.history)
        adopt(r, scopeFor(cause));

    // What the record points at is found (or read) only now: reading it may run other statements.
    for (std::size_t j = 0; j < ts.toOnes.size(); ++j) {
        const qint64 key = made.keys[j];
        if (key == 0)
            continue;
        const int li = ts.toOnes[j];
        const LinkDescriptor& l = e.links[std::size_t(li)];
        TypeStore& target = store(l.target());
        Record* t = nullptr;
        if (hints && target.loose.empty())
            t = ContextInternals::findByKeyNear(target.records, key, (*hints)[std::size_t(li)]);
        else
            t = findByKey(target, key);
        if (!t && !target.loaded) {
            if (!l.inverse) {
                // Read when it is read, or when its type is.
                ts.deferred[std::size_t(li)][r] = key;
                continue;
            }
            // The record goes into its owner's collection, so the owner must be here: reference
            // data is read whole, history by key.
            if (l.target().history) {
                t = recordByKey(l.target(), key, r);
            } else {
                ensureLoaded(l.target());
                t = findByKey(target, key);
            }
        }
        if (!t)
            continue;  // the record it referred to is gone
        l.one(*r) = t;
        if (l.inverse) {
            // Reference data's collections (a product's lines, a customer's sales) hold years of
            // history: they are filled when asked for, not by every read of history that passes by.
            if (!l.target().history && !ts.loading && t != cause && !(t->m_complete & (1u << l.inverseIndex))) {
                r->m_unplaced |= quint8(1u << li);
                continue;
            }
            // Most owners have a few members (a sale's lines): room for them at once.
            std::vector<Record*>& coll = l.inverse->many(*t);
            if (coll.capacity() == 0)
                coll.reserve(4);
            placeStoredMember(coll, r, li);
        }
    }
    return r;
}

// --- reading in lanes ------------------------------------------------------------------------
//
// A large read of history is run on the read lanes, each over its own range of keys through a
// connection of its own: there SQLite steps through the rows and the records are made, field by
// field; here they are taken in as they come, in chunks, and linked. The lanes read the file as
// saved, so only a context with nothing half-written reads in lanes; what is pending in memory is
// merged by the caller as for any read.

namespace {

constexpr std::size_t kChunkRows = 256;

} // namespace

void ModelContext::setReadLanesForTests(int rows, int lanes)
{
    m_rowsForLanes = std::size_t(std::max(rows, 1));
    m_laneCount = std::max(lanes, 0);
}

int ModelContext::lanesFor(const TypeStore& ts, std::size_t rows)
{
    const EntityDescriptor& e = *ts.entity;
    if (rows < m_rowsForLanes || !e.history || !e.makeAt || m_readingInLanes || ts.loading)
        return 0;
    // Mostly in memory already: the rows are looked up here, not made.
    if (ts.records.size() + ts.loose.size() > rows / 2)
        return 0;
    // Lanes see the file as saved: not while this connection writes, nor for a file of its own.
    if (!sqlite3_get_autocommit(m_db))
        return 0;
    const char* file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file)
        return 0;
    if (m_laneCount < 0)
        m_laneCount = ReadLanes::lanesForThisComputer();
    return m_laneCount;
}

bool ModelContext::readRowsInLanes(TypeStore& ts, int laneCount, const QString& sql, const std::vector<Value>& values,
                                   const std::vector<qint64>& bounds, Record* cause, std::vector<Record*>* found)
{
    const EntityDescriptor& e = *ts.entity;
    Q_ASSERT(laneCount > 0 && int(bounds.size()) == laneCount + 1);
    ReadLanes* lanes = ReadLanes::shared();
    if (!lanes->tryAcquire())
        return false;
    struct Held {
        ReadLanes* lanes;
        ~Held() { lanes->release(); }
    } held{lanes};
    while (int(m_laneConnections.size()) < laneCount)
        m_laneConnections.push_back(std::make_unique<LaneConnection>(QByteArray(sqlite3_db_filename(m_db, "main"))));
    while (int(ts.laneArenas.size()) < laneCount)
        ts.laneArenas.push_back(std::make_unique<RecordArena>(e.recordSize, e.recordAlignment));
    const QByteArray sqlUtf8 = sql.toUtf8();
    const int firstBound = int(values.size()) + 1;

    // What the lanes hand over, and how they ended.
    struct LaneRows {
        std::mutex mutex;
        std::condition_variable ready;
        std::vector<std::pair<int, std::vector<MadeRecord>>>* chunks = nullptr;  // by lane: handed over, not yet taken
        int running = 0;
        int rc = SQLITE_OK;  // the first failure
        QByteArray error;
        std::atomic<bool> stop{false};
    };
    std::vector<std::pair<int, std::vector<MadeRecord>>> handedOver, taken;
    LaneRows channel;
    channel.chunks = &handedOver;
    channel.running = laneCount;
    const TypeStore& type = ts;
    const bool started = lanes->start(laneCount, [&, &channel = channel](int lane) {
        std::vector<MadeRecord> chunk;
        int rc = SQLITE_OK;
        QByteArray error;
        const auto handOver = [&] {
            std::lock_guard lock(channel.mutex);
            channel.chunks->emplace_back(lane, std::move(chunk));
            channel.ready.notify_one();
        };
        try {
            sqlite3_stmt* stmt = m_laneConnections[std::size_t(lane)]->prepare(sqlUtf8, rc, error);
            if (stmt) {
                ContextInternals::bindConditionValues(stmt, values, 1);
                detail::bindInt(stmt, firstBound, bounds[std::size_t(lane)]);
                detail::bindInt(stmt, firstBound + 1, bounds[std::size_t(lane) + 1]);
                RecordArena* arena = type.laneArenas[std::size_t(lane)].get();
                detail::TextSharing sharedTexts;
                chunk.reserve(kChunkRows);
                try {
                    while (!channel.stop.load(std::memory_order_relaxed) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                        chunk.push_back(makeRecord(type, stmt, arena));
                        if (chunk.size() == kChunkRows) {
                            handOver();
                            chunk.clear();
                            chunk.reserve(kChunkRows);
                        }
                    }
                } catch (...) {
                    sqlite3_reset(stmt);
                    throw;
                }
                if (rc == SQLITE_DONE || rc == SQLITE_ROW)
                    rc = SQLITE_OK;
                else
                    error = sqlite3_errmsg(sqlite3_db_handle(stmt));
                // No lock stays behind: the context's saves must find the file free.
                sqlite3_reset(stmt);
                m_laneConnections[std::size_t(lane)]->releaseMemory();
            }
        } catch (...) {
            // Handed on: the reading thread throws it as the read's StoreError once the lanes stop.
            rc = SQLITE_NOMEM;
            error = "out of memory";
        }
        if (!chunk.empty())
            handOver();
        std::lock_guard lock(channel.mutex);
        if (rc != SQLITE_OK && channel.rc == SQLITE_OK) {
            channel.rc = rc;
            channel.error = error;
        }
        --channel.running;
        channel.ready.notify_one();
    });
    if (!started)
        return false;
    ++m_readsInLanes;

    // Records made by the lanes and not taken in go back to the lanes' arenas only once no lane
    // allocates from them any more.
    const auto disposeAll = [&] {
        for (auto* chunks : {&taken, &handedOver})
            for (auto& [lane, chunk] : *chunks)
                for (MadeRecord& made : chunk)
                    made.dispose();
        taken.clear();
        handedOver.clear();
    };
    // Each lane's records in the order it read them: a lane reads a range of keys, mostly in key
    // order, so the lanes' records one after the other are in key order but for a few.
    std::vector<std::vector<Record*>> freshByLane(static_cast<std::size_t>(laneCount));
    const auto allFresh = [&] {
        std::vector<Record*> fresh;
        std::size_t n = 0;
        for (const auto& f : freshByLane)
            n += f.size();
        fresh.reserve(n);
        for (const auto& f : freshByLane)
            fresh.insert(fresh.end(), f.begin(), f.end());
        return fresh;
    };
    std::vector<MadeRecord> duplicates;
    std::size_t cursor = 0;
    std::vector<std::size_t> hints(e.links.size(), 0);
    m_readingInLanes = true;
    try {
        for (;;) {
            {
                std::unique_lock lock(channel.mutex);
                channel.ready.wait(lock, [&] { return !handedOver.empty() || channel.running == 0; });
                if (handedOver.empty())
                    break;
                taken.swap(handedOver);
            }
            for (auto& [lane, chunk] : taken) {
                for (MadeRecord& made : chunk) {
                    if (!made.record)
                        continue;
                    if (Record* existing = rowInMemory(ts, made.record->m_key, false, cursor, cause)) {
                        duplicates.push_back(made);
                        made.record = nullptr;
                        if (found)
                            found->push_back(existing);
                        continue;
                    }
                    Record* r = attachRecord(ts, made, cause, &hints);
                    freshByLane[std::size_t(lane)].push_back(r);
                    if (found)
                        found->push_back(r);
                }
            }
            taken.clear();
        }
    } catch (...) {
        m_readingInLanes = false;
        channel.stop = true;
        lanes->wait();
        disposeAll();
        for (MadeRecord& made : duplicates)
            made.dispose();
        forgetRead(ts, allFresh());
        throw;
    }
    m_readingInLanes = false;
    lanes->wait();
    for (MadeRecord& made : duplicates)
        made.dispose();
    std::vector<Record*> fresh = allFresh();
    if (channel.rc != SQLITE_OK) {
        forgetRead(ts, fresh);
        if (SqliteFailure::isDamage(channel.rc))
            fail(channel.rc, QString());
        throw StoreError(QStringLiteral("The store could not read %1 records: %2").arg(e.name, QString::fromUtf8(channel.error)));
    }
    keepRead(ts, fresh, false);
    return true;
}

Record* ModelContext::recordByKey(const EntityDescriptor& e, qint64 key, Record* cause)
{
    TypeStore& ts = store(e);
    if (Record* r = findByKey(ts, key))
        return r;
    if (ts.loaded)
        return nullptr;
    sqlite3_stmt* stmt = prepare(QStringLiteral("SELECT %1 FROM %2 WHERE pk = ?").arg(ts.columns, quotedSqlName(e.name)));
    detail::bindInt(stmt, 1, key);
    std::vector<Record*> found;
    readRows(ts, stmt, false, cause, &found);
    return found.empty() ? nullptr : found.front();
}

bool ModelContext::loadsCollectionAlone(const LinkDescriptor& toMany)
{
    return toMany.kind == LinkDescriptor::ToMany && toMany.inverse && toMany.inverse->kind == LinkDescriptor::ToOne;
}

void ModelContext::ensureCollection(Record* owner, int linkIndex)
{
    const EntityDescriptor& e = owner->entity();
    const LinkDescriptor& l = e.links[std::size_t(linkIndex)];
    if (l.kind != LinkDescriptor::ToMany)
        return;
    TypeStore& members = store(l.target());
    if (members.loaded || members.loading)
        return;
    if (!loadsCollectionAlone(l)) {
        ensureLoaded(l.target());
        return;
    }
    const quint8 completeBit = quint8(1u << linkIndex);
    if (owner->m_complete & completeBit)
        return;
    // A record never saved has no stored members.
    if (!(owner->m_flags & Record::New)) {
        if (!l.target().history && members.collectionsRead >= kCollectionsReadAlone) {
            ensureLoaded(l.target());
            return;
        }
        if (l.target().history && loadBatchCollections(owner, linkIndex))
            return;
        loadCollection(owner, linkIndex);
        ++members.collectionsRead;
    }
    owner->m_complete |= completeBit;
}

void ModelContext::loadCollection(Record* owner, int linkIndex)
{
    const LinkDescriptor& link = owner->entity().links[std::size_t(linkIndex)];
    const EntityDescriptor& e = link.target();
    TypeStore& ts = store(e);
    sqlite3_stmt* stmt = prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(ts.columns, quotedSqlName(e.name), quotedSqlName(link.inverse->columnName())));
    detail::bindInt(stmt, 1, owner->m_key);
    if (!e.links.empty()) {
        std::vector<Record*> found;
        readRows(ts, stmt, false, owner, &found);
        rememberBatch(ts, {quotedSqlName(link.inverse->columnName()) + QStringLiteral(" = ?")}, {Value(qint64(owner->m_key))}, found);
    } else {
        readRows(ts, stmt, false, owner, nullptr);
    }
}

void ModelContext::resolveDeferred(const EntityDescriptor& target)
{
    TypeStore& targetStore = store(target);
    normalize(targetStore);
    for (auto& ts : m_stores) {
        for (std::size_t i = 0; i < ts->deferred.size(); ++i) {
            auto& pending = ts->deferred[i];
            const LinkDescriptor& l = ts->entity->links[i];
            if (pending.empty() || &l.target() != &target)
                continue;
            for (const auto& [r, key] : pending)
                l.one(*r) = findByKey(targetStore, key);  // none when it is gone
            std::unordered_map<Record*, qint64>().swap(pending);
        }
    }
}

void ModelContext::resolveLink(Record* r, int linkIndex)
{
    auto& pending = store(r->entity()).deferred[std::size_t(linkIndex)];
    if (pending.empty())
        return;
    auto it = pending.find(r);
    if (it == pending.end())
        return;
    const qint64 key = it->second;
    pending.erase(it);
    const LinkDescriptor& l = r->entity().links[std::size_t(linkIndex)];
    try {
        l.one(*r) = recordByKey(l.target(), key, r);
    } catch (...) {
        store(r->entity()).deferred[std::size_t(linkIndex)][r] = key;
        throw;
    }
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
