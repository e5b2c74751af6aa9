#include "Persistence/ModelContext.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteValues.h"

#include <QCollator>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <sqlite3.h>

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

namespace {


// Reading collections one by one pays off for a few records at a time (a history screen); code
// that walks the collections of many records is better served by reading the whole type once.
constexpr int kCollectionsReadAlone = 64;

// The key, the attributes, then the to-one keys (in `toOnes`, which this fills).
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
    return cols.join(QLatin1Char(','));
}

// Both lists ordered by key; the result too.
std::vector<Record*> mergedByKey(const std::vector<Record*>& a, const std::vector<Record*>& b)
{
    std::vector<Record*> out;
    out.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
               [](const Record* x, const Record* y) { return x->storageKey() < y->storageKey(); });
    return out;
}

// Code-point order for UTF-16 text: surrogate pairs sort above the rest of the BMP.
int compareCodePoints(const QString& a, const QString& b)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        ushort x = a.at(i).unicode();
        ushort y = b.at(i).unicode();
        if (x == y)
            continue;
        auto fix = [](ushort u) -> int { return u >= 0xE000 ? u - 0x800 : (u >= 0xD800 ? u + 0x2000 : u); };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareValues(const Value& a, const Value& b, const QCollator* collator)
{
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;  // none first
    switch (a.index()) {
    case 0:
        return 0;
    case 1: {
        bool x = std::get<bool>(a), y = std::get<bool>(b);
        return x == y ? 0 : (x ? 1 : -1);
    }
    case 2: {
        qint64 x = std::get<qint64>(a), y = std::get<qint64>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 3: {
        double x = std::get<double>(a), y = std::get<double>(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 4: {
        const auto& x = std::get<QString>(a);
        const auto& y = std::get<QString>(b);
        if (collator)
            return collator->compare(x, y);
        return compareCodePoints(x, y);
    }
    case 5: {
        int c = std::get<QByteArray>(a).compare(std::get<QByteArray>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 6: {
        const auto& x = std::get<QUuid>(a);
        const auto& y = std::get<QUuid>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 7: {
        qint64 x = std::get<QDateTime>(a).toMSecsSinceEpoch(), y = std::get<QDateTime>(b).toMSecsSinceEpoch();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 8: {
        Record* x = std::get<Record*>(a);
        Record* y = std::get<Record*>(b);
        qint64 kx = x ? x->storageKey() : 0, ky = y ? y->storageKey() : 0;
        return kx == ky ? 0 : (kx < ky ? -1 : 1);
    }
    }
    return 0;
}

// Rows mostly point at the same record as the row before or the next one (a sale's lines and
// payments, a sale's stock movements), so look there before searching the whole type.
Record* findByKeyNear(const std::vector<Record*>& records, qint64 key, std::size_t& hint)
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

// The localized standard order: the user's language, letter case ignored, digits by number
// ("Item 2" before "Item 10"). A bare "C" locale would compare code points, so it sorts
// by the language-neutral order instead.
const QCollator& localizedCollator()
{
    // Made once per language: opening a collator costs more than sorting a short list.
    thread_local std::unique_ptr<QCollator> collator;
    thread_local QLocale madeFor(QLocale::C);
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || madeFor != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
        madeFor = locale;
    }
    return *collator;
}

} // namespace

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
        qint64 next = 1;
        if (sqlite3_stmt* s = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"))) {
            detail::bindText(s, 1, e->name);
            if (sqlite3_step(s) == SQLITE_ROW)
                next = std::max(next, sqlite3_column_int64(s, 0) + 1);
            sqlite3_reset(s);
        }
        if (sqlite3_stmt* s = prepare(QStringLiteral("SELECT max(pk) FROM ") + quotedSqlName(e->name))) {
            if (sqlite3_step(s) == SQLITE_ROW)
                next = std::max(next, sqlite3_column_int64(s, 0) + 1);
            sqlite3_reset(s);
        }
        ts->nextKey = next;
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

sqlite3_stmt* ModelContext::prepare(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        throw StoreError(QStringLiteral("The store could not prepare a query: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

void ModelContext::stepStatement(sqlite3_stmt* stmt, int& counter)
{
    ++counter;
    if (m_failAtStatement > 0 && counter == m_failAtStatement) {
        sqlite3_reset(stmt);
        throw StoreError(QStringLiteral("The store could not be saved: simulated write failure."));
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw StoreError(QStringLiteral("The store could not be saved: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
}

// --- change log -------------------------------------------------------------------------

void ModelContext::logUndo(std::function<void()> undo, const EntityDescriptor* type)
{
    m_undo.push_back({std::move(undo), type, m_nextUndoSerial++});
}

void ModelContext::markChanged(Record* r, quint8 flag)
{
    if (!(r->m_flags & Record::New) || flag != Record::Changed)
        r->m_flags |= flag;
    if (!(r->m_flags & Record::Pending)) {
        r->m_flags |= Record::Pending;
        m_pending.push_back(r);
    }
    notifyType(r->entity());
}

void ModelContext::notifyType(const EntityDescriptor& e)
{
    m_changedTypes.insert(e.name);
    if (!m_notifyScheduled) {
        m_notifyScheduled = true;
        QTimer::singleShot(0, this, &ModelContext::flushChangeNotifications);
    }
}

void ModelContext::flushChangeNotifications()
{
    m_notifyScheduled = false;
    if (m_changedTypes.isEmpty())
        return;
    QStringList types(m_changedTypes.begin(), m_changedTypes.end());
    types.sort();
    m_changedTypes.clear();
    emit didChange(types);
}

void ModelContext::rollbackTo(quint64 mark)
{
    while (!m_undo.empty() && m_undo.back().serial >= mark) {
        UndoStep step = std::move(m_undo.back());
        m_undo.pop_back();
        step.undo();
        // Undoing is a change too: live queries must see it.
        if (step.type)
            notifyType(*step.type);
    }
}

void ModelContext::rollback() { rollbackTo(0); }

// --- insert and delete -----------------------------------------------------------------

void ModelContext::pushToCollection(Record* owner, std::vector<Record*>& coll, Record* r)
{
    coll.push_back(r);
    logUndo(
        [&coll, r] {
            for (auto it = coll.end(); it != coll.begin();) {
                --it;
                if (*it == r) {
                    coll.erase(it);
                    return;
                }
            }
        },
        &owner->entity());
    notifyType(owner->entity());
}

void ModelContext::eraseFromCollection(Record* owner, std::vector<Record*>& coll, Record* r)
{
    auto it = std::find(coll.begin(), coll.end(), r);
    if (it == coll.end())
        return;
    // Counted from the end: reading the stored members of a collection later puts them in front.
    const auto fromEnd = std::size_t(coll.end() - it) - 1;
    coll.erase(it);
    logUndo([&coll, r, fromEnd] { coll.insert(coll.end() - std::ptrdiff_t(std::min(fromEnd, coll.size())), r); }, &owner->entity());
    notifyType(owner->entity());
}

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

// --- relationships ---------------------------------------------------------------------

void ModelContext::setLink(Record* owner, int linkIndex, Record* target)
{
    resolveLink(owner->entity(), linkIndex);
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    Record*& slot = l.one(*owner);
    Record* old = slot;
    if (old == target)
        return;
    // A record outside this store, or one deleted from it, cannot be linked to.
    if (target && (target->m_context != this || target->isDeleted()))
        target = nullptr;
    if (old == target)
        return;
    if (l.inverse && old)
        eraseFromCollection(old, l.inverse->many(*old), owner);
    slot = target;
    logUndo([&slot, old] { slot = old; }, &owner->entity());
    if (l.inverse && target)
        pushToCollection(target, l.inverse->many(*target), owner);
    markChanged(owner, Record::Changed);
}

void ModelContext::addToMany(Record* owner, int linkIndex, Record* other)
{
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    if (!other || other->m_context != this || other->isDeleted())
        return;
    if (l.isManyToMany()) {
        auto& mine = l.many(*owner);
        if (std::find(mine.begin(), mine.end(), other) != mine.end())
            return;
        pushToCollection(owner, mine, other);
        pushToCollection(other, l.inverse->many(*other), owner);
        markChanged(l.ownsJoinTable ? owner : other, Record::LinksChanged);
        notifyType(owner->entity());
        notifyType(other->entity());
    } else if (l.inverse) {
        setLink(other, l.inverseIndex, owner);
    }
}

void ModelContext::removeFromMany(Record* owner, int linkIndex, Record* other)
{
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    if (!other)
        return;
    if (l.isManyToMany()) {
        auto& mine = l.many(*owner);
        if (std::find(mine.begin(), mine.end(), other) == mine.end())
            return;
        eraseFromCollection(owner, mine, other);
        eraseFromCollection(other, l.inverse->many(*other), owner);
        markChanged(l.ownsJoinTable ? owner : other, Record::LinksChanged);
        notifyType(owner->entity());
        notifyType(other->entity());
    } else if (l.inverse && l.inverse->one(*other) == owner) {
        setLink(other, l.inverseIndex, nullptr);
    }
}

// --- loading -------------------------------------------------------------------------

Record* ModelContext::findByKey(TypeStore& ts, qint64 key) const
{
    std::size_t hint = 0;
    return findByKeyNear(ts.records, key, hint);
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
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw StoreError(QStringLiteral("The store could not read %1 records: %2").arg(e.name, QString::fromUtf8(sqlite3_errmsg(m_db))));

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
            Record* target = findByKeyNear(targetStores[j]->records, sqlite3_column_int64(stmt, col), hints[j]);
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
        throw StoreError(QStringLiteral("The store could not read %1 records: %2").arg(e.name, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    // Records inserted before the type was loaded are newer than every stored one; records read
    // with their collection sit among the stored ones.
    ts.records = mergedByKey(loaded, unsaved);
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
    sqlite3_bind_int64(stmt, 1, owner->m_key);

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
        throw StoreError(QStringLiteral("The store could not read %1 records: %2").arg(e.name, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    if (fresh.empty())
        return;
    ts.records = mergedByKey(ts.records, fresh);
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
                l.one(*r) = findByKeyNear(targetStore.records, key, hint);  // none when it is gone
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
    m_loadedJoins.insert(table);
    TypeStore& ownerStore = store(owner);
    TypeStore& targetStore = store(link.target());
    const QString sql = QStringLiteral("SELECT owner_key, target_key FROM %1 ORDER BY rowid").arg(quotedSqlName(table));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw StoreError(QStringLiteral("The store could not read %1: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(m_db))));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Record* a = findByKey(ownerStore, sqlite3_column_int64(stmt, 0));
        Record* b = findByKey(targetStore, sqlite3_column_int64(stmt, 1));
        if (!a || !b)
            continue;
        auto& mine = link.many(*a);
        if (std::find(mine.begin(), mine.end(), b) != mine.end())
            continue;
        mine.push_back(b);
        link.inverse->many(*b).push_back(a);
    }
    sqlite3_finalize(stmt);
}

// --- fetch ---------------------------------------------------------------------------

std::vector<Record*> ModelContext::fetchRecords(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                                                const std::function<bool(const Record&)>& predicate,
                                                const std::vector<SortField>& sortBy, int limit)
{
    ensureLoaded(e);
    TypeStore& ts = store(e);

    struct Check {
        const AttributeDescriptor* attr;
        const LinkDescriptor* link;
        const Value* value;
    };
    std::vector<Check> checks;
    for (const FieldFilter& f : filters) {
        const AttributeDescriptor* a = e.attribute(f.field);
        const LinkDescriptor* l = a ? nullptr : e.link(f.field);
        if (!a && (!l || l->kind != LinkDescriptor::ToOne))
            throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, f.field));
        checks.push_back({a, l, &f.value});
    }

    std::vector<Record*> out;
    const bool earlyStop = sortBy.empty() && limit >= 0;
    if (limit == 0)
        return out;
    for (Record* r : ts.records) {
        if (r->isDeleted())
            continue;
        bool ok = true;
        for (const Check& c : checks) {
            if (c.attr) {
                if (!ValueOps::same(c.attr->get(*r), *c.value)) { ok = false; break; }
            } else {
                Record* target = r->linkedRecord(int(c.link - e.links.data()));
                const Record* const* want = std::get_if<Record*>(c.value);
                if (want ? target != *want : (target != nullptr || !std::holds_alternative<std::monostate>(*c.value))) {
                    ok = false;
                    break;
                }
            }
        }
        if (ok && predicate && !predicate(*r))
            ok = false;
        if (ok) {
            out.push_back(r);
            if (earlyStop && int(out.size()) >= limit)
                break;
        }
    }

    if (!sortBy.empty()) {
        struct Key {
            const AttributeDescriptor* attr = nullptr;
            const LinkDescriptor* link = nullptr;
            bool ascending = true;
            const QCollator* collator = nullptr;
            // Localized text is compared through its sort keys, made once per record rather
            // than once per comparison.
            std::vector<std::optional<QCollatorSortKey>> sortKeys;
        };
        std::vector<Key> keys;
        for (const SortField& s : sortBy) {
            Key k;
            k.attr = e.attribute(s.field);
            k.link = k.attr ? nullptr : e.link(s.field);
            if (!k.attr && (!k.link || k.link->kind != LinkDescriptor::ToOne))
                throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, s.field));
            k.ascending = s.ascending;
            if (s.textOrder == TextOrder::Localized)
                k.collator = &localizedCollator();
            keys.push_back(std::move(k));
        }
        const std::size_t n = out.size();
        const std::size_t kc = keys.size();
        std::vector<Value> values(n * kc);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < kc; ++j)
                values[i * kc + j] = keys[j].attr ? keys[j].attr->get(*out[i])
                                                  : Value(out[i]->linkedRecord(int(keys[j].link - e.links.data())));
        for (std::size_t j = 0; j < kc; ++j) {
            if (!keys[j].collator)
                continue;
            keys[j].sortKeys.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                if (const auto* text = std::get_if<QString>(&values[i * kc + j]))
                    keys[j].sortKeys[i].emplace(keys[j].collator->sortKey(*text));
        }
        auto compareAt = [&](std::size_t x, std::size_t y, std::size_t j) {
            const auto& sk = keys[j].sortKeys;
            if (!sk.empty() && sk[x] && sk[y]) {
                const int c = sk[x]->compare(*sk[y]);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            return compareValues(values[x * kc + j], values[y * kc + j], keys[j].collator);
        };
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            for (std::size_t j = 0; j < kc; ++j) {
                int c = compareAt(x, y, j);
                if (c != 0)
                    return keys[j].ascending ? c < 0 : c > 0;
            }
            return false;
        });
        std::vector<Record*> sorted;
        sorted.reserve(n);
        for (std::size_t i : order)
            sorted.push_back(out[i]);
        out = std::move(sorted);
        if (limit >= 0 && int(out.size()) > limit)
            out.resize(std::size_t(limit));
    }
    return out;
}

int ModelContext::countRecords(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                               const std::function<bool(const Record&)>& predicate)
{
    if (filters.empty() && !predicate) {
        ensureLoaded(e);
        int n = 0;
        for (Record* r : store(e).records)
            if (!r->isDeleted())
                ++n;
        return n;
    }
    return int(fetchRecords(e, filters, predicate, {}).size());
}

// --- save ----------------------------------------------------------------------------

void ModelContext::save()
{
    if (m_pending.empty()) {
        m_undo.clear();
        return;
    }
    int counter = 0;
    auto exec = [&](const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            QString msg = QString::fromUtf8(err ? err : "unknown error");
            sqlite3_free(err);
            throw StoreError(QStringLiteral("The store could not be saved: %1").arg(msg));
        }
    };
    // A changed row is written whole: its waiting references need their records first.
    for (Record* r : m_pending) {
        if (r->m_context != this || (r->m_flags & (Record::New | Record::Deleted)) || !(r->m_flags & Record::Changed))
            continue;
        const EntityDescriptor& e = r->entity();
        for (std::size_t i = 0; i < e.links.size(); ++i)
            resolveLink(e, int(i));
    }
    exec("BEGIN IMMEDIATE");
    try {
        for (Record* r : m_pending) {
            const quint8 f = r->m_flags;
            if (r->m_context != this)
                continue;  // its insertion was rolled back
            const EntityDescriptor& e = r->entity();
            const bool isNew = f & Record::New;
            const bool isDeleted = f & Record::Deleted;
            if (isNew && isDeleted)
                continue;
            std::vector<const LinkDescriptor*> toOnes;
            for (const auto& l : e.links)
                if (l.kind == LinkDescriptor::ToOne)
                    toOnes.push_back(&l);
            auto bindRow = [&](sqlite3_stmt* s, int first) {
                int i = first;
                for (const auto& a : e.attributes)
                    a.bind(*r, s, i++);
                for (const LinkDescriptor* l : toOnes) {
                    Record* t = l->one(*r);
                    if (t && t->m_context == this && !t->isDeleted())
                        sqlite3_bind_int64(s, i++, t->m_key);
                    else
                        sqlite3_bind_null(s, i++);
                }
                return i;
            };
            if (isDeleted) {
                sqlite3_stmt* s = prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(quotedSqlName(e.name)));
                sqlite3_bind_int64(s, 1, r->m_key);
                stepStatement(s, counter);
                for (const auto& l : e.links)
                    if (l.isManyToMany()) {
                        const bool owns = l.ownsJoinTable;
                        const QString table = owns ? e.joinTableName(l) : l.target().joinTableName(*l.inverse);
                        sqlite3_stmt* j = prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                      .arg(quotedSqlName(table), owns ? QStringLiteral("owner_key") : QStringLiteral("target_key")));
                        sqlite3_bind_int64(j, 1, r->m_key);
                        stepStatement(j, counter);
                    }
                continue;
            }
            if (isNew) {
                QStringList cols{QStringLiteral("pk")};
                QStringList marks{QStringLiteral("?")};
                for (const auto& a : e.attributes) {
                    cols << quotedSqlName(a.name);
                    marks << QStringLiteral("?");
                }
                for (const LinkDescriptor* l : toOnes) {
                    cols << quotedSqlName(l->columnName());
                    marks << QStringLiteral("?");
                }
                sqlite3_stmt* s = prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(quotedSqlName(e.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                sqlite3_bind_int64(s, 1, r->m_key);
                bindRow(s, 2);
                stepStatement(s, counter);
            } else if (f & Record::Changed) {
                QStringList sets;
                for (const auto& a : e.attributes)
                    sets << quotedSqlName(a.name) + QStringLiteral(" = ?");
                for (const LinkDescriptor* l : toOnes)
                    sets << quotedSqlName(l->columnName()) + QStringLiteral(" = ?");
                sqlite3_stmt* s = prepare(QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?").arg(quotedSqlName(e.name), sets.join(QLatin1Char(','))));
                const int next = bindRow(s, 1);
                sqlite3_bind_int64(s, next, r->m_key);
                stepStatement(s, counter);
            }
            if ((f & Record::LinksChanged) || isNew) {
                for (const auto& l : e.links) {
                    if (!l.isManyToMany() || !l.ownsJoinTable)
                        continue;
                    const QString table = e.joinTableName(l);
                    if (!isNew) {
                        sqlite3_stmt* d = prepare(QStringLiteral("DELETE FROM %1 WHERE owner_key = ?").arg(quotedSqlName(table)));
                        sqlite3_bind_int64(d, 1, r->m_key);
                        stepStatement(d, counter);
                    }
                    for (Record* other : l.many(*r)) {
                        if (other->m_context != this || other->isDeleted())
                            continue;
                        sqlite3_stmt* ins = prepare(QStringLiteral("INSERT INTO %1 (owner_key, target_key) VALUES (?, ?)").arg(quotedSqlName(table)));
                        sqlite3_bind_int64(ins, 1, r->m_key);
                        sqlite3_bind_int64(ins, 2, other->m_key);
                        stepStatement(ins, counter);
                    }
                }
            }
        }
        ++counter;
        if (m_failAtStatement > 0 && counter == m_failAtStatement)
            throw StoreError(QStringLiteral("The store could not be saved: simulated write failure."));
        exec("COMMIT");
    } catch (const StoreError&) {
        m_failAtStatement = 0;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_failAtStatement = 0;

    for (Record* r : m_pending)
        r->m_flags &= Record::Deleted;
    m_pending.clear();
    m_undo.clear();
    compactAfterSave();
}

void ModelContext::compactAfterSave()
{
    // Only types that saw a delete: a scan of a large history after every save would cost more
    // than the save itself.
    for (auto& ts : m_stores) {
        if (!ts->hasDeleted)
            continue;
        ts->hasDeleted = false;
        auto& v = ts->records;
        v.erase(std::remove_if(v.begin(), v.end(), [](Record* r) { return r->isDeleted(); }), v.end());
    }
}

// --- Record ------------------------------------------------------------------------------

void Record::recordUndo(std::function<void()> undo) { m_context->logUndo(std::move(undo), &entity()); }

void Record::markChanged() { m_context->markChanged(this, Changed); }

Value Record::valueOf(const QString& field) const
{
    const EntityDescriptor& e = entity();
    if (const AttributeDescriptor* a = e.attribute(field))
        return a->get(*this);
    if (const LinkDescriptor* l = e.link(field); l && l->kind == LinkDescriptor::ToOne)
        return Value(linkedRecord(e.linkIndex(field)));
    return Value();
}

int Record::checkedLinkIndex(const EntityDescriptor& e, const char* name, int declared)
{
    const int i = e.linkIndex(QString::fromLatin1(name));
    if (i != declared)
        qFatal("%s.%s is declared as relationship %d but registered as %d", qPrintable(e.name), name, declared, i);
    return i;
}

Record* Record::linkedRecord(int link) const
{
    if (m_context)
        m_context->resolveLink(entity(), link);
    const LinkDescriptor& l = entity().links[std::size_t(link)];
    Record* t = l.one(const_cast<Record&>(*this));
    if (t && t->isDeleted())
        return nullptr;  // a one-way reference to a deleted record reads as none
    if (t && m_context && t->m_context != m_context)
        return nullptr;  // its insertion was rolled back
    return t;
}

void Record::setLinkedRecord(int link, Record* target)
{
    if (m_context) {
        m_context->setLink(this, link, target);
        return;
    }
    entity().links[std::size_t(link)].one(*this) = target;
}

const std::vector<Record*>& Record::linkedRecords(int link) const
{
    const LinkDescriptor& l = entity().links[std::size_t(link)];
    if (m_context)
        m_context->ensureCollection(const_cast<Record*>(this), link);
    return l.many(const_cast<Record&>(*this));
}

void Record::addLinkedRecord(int link, Record* other)
{
    if (!other)
        return;
    if (m_context) {
        m_context->addToMany(this, link, other);
        return;
    }
    const LinkDescriptor& l = entity().links[std::size_t(link)];
    auto& mine = l.many(*this);
    if (std::find(mine.begin(), mine.end(), other) == mine.end())
        mine.push_back(other);
    if (l.inverse && l.inverse->kind == LinkDescriptor::ToOne && !other->m_context)
        l.inverse->one(*other) = this;
}

void Record::removeLinkedRecord(int link, Record* other)
{
    if (m_context) {
        m_context->removeFromMany(this, link, other);
        return;
    }
    auto& mine = entity().links[std::size_t(link)].many(*this);
    mine.erase(std::remove(mine.begin(), mine.end(), other), mine.end());
}
