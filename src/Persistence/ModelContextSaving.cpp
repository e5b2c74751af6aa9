#include "Persistence/ContextInternals.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteFailure.h"
#include "Persistence/SqliteTransaction.h"
#include "Persistence/SqliteValues.h"
#include "Persistence/StoreBusyError.h"
#include "Persistence/StoreDamagedError.h"
#include "Persistence/StoreLog.h"

#include <sqlite3.h>

// --- save ----------------------------------------------------------------------------

namespace {

const QString& saveFailure()
{
    static const QString text = QStringLiteral("The store could not be saved");
    return text;
}

QString changedUnderneathMessage()
{
    return QStringLiteral("The store could not be saved: its file was changed by another program while Merovant had it open. "
                          "Nothing was saved; close Merovant and open the store again.");
}

// Within this process only a backup's snapshot holds a second connection to the file for long, and
// a second process is refused by the store's lock: a save that waited past the busy time-out was
// kept waiting by a backup.
QString busyMessage()
{
    return QStringLiteral("The store is busy with a backup, so nothing was saved. Try again in a moment.");
}

} // namespace

void ModelContext::save()
{
    if (m_damaged)
        throw StoreDamagedError(SqliteFailure::damagedMessage(filePath()));
    const int failAt = std::exchange(m_failAtStatement, 0);
    const std::function<void()> failWith = std::exchange(m_failWith, {});
    if (m_pending.empty()) {
        // A save that a test makes fail fails even with nothing to write.
        if (failAt > 0) {
            if (failWith)
                failWith();
            throw StoreError(QStringLiteral("The store could not be saved: simulated write failure."));
        }
        m_undo.clear();
        return;
    }
    int counter = 0;
    auto step = [&](sqlite3_stmt* stmt) { stepStatement(stmt, counter, failAt, failWith); };

    // A changed row is written whole: its waiting references need their records first.
    for (Record* r : m_pending) {
        if (r->m_context != this || (r->m_flags & (Record::New | Record::Deleted)) || !(r->m_flags & Record::Changed))
            continue;
        const EntityDescriptor& e = r->entity();
        for (std::size_t i = 0; i < e.links.size(); ++i)
            resolveLink(r, int(i));
    }
    // Rows whose version goes up once the transaction is in.
    std::vector<Record*> versioned;
    try {
        SqliteTransaction transaction(m_db, saveFailure());
        checkKeysAreFree();
        for (Record* r : m_pending) {
            const quint8 f = r->m_flags;
            if (r->m_context != this)
                continue;  // its insertion was rolled back
            const EntityDescriptor& e = r->entity();
            const TypeStore& ts = store(e);
            const bool isNew = f & Record::New;
            const bool isDeleted = f & Record::Deleted;
            if (isNew && isDeleted)
                continue;
            auto bindRow = [&](sqlite3_stmt* s, int first) {
                int i = first;
                for (const auto& a : e.attributes)
                    a.bind(*r, s, i++);
                for (const LinkDescriptor* l : ts.toOneLinks) {
                    Record* t = l->one(*r);
                    if (t && t->m_context == this && !t->isDeleted())
                        detail::bindInt(s, i++, t->m_key);
                    else
                        detail::bindNull(s, i++);
                }
                return i;
            };
            if (isDeleted) {
                sqlite3_stmt* s = prepare(ts.deleteSql);
                detail::bindInt(s, 1, r->m_key);
                detail::bindInt(s, 2, r->m_version);
                step(s);
                expectOneRowChanged();
                for (const auto& l : e.links)
                    if (l.isManyToMany()) {
                        const bool owns = l.ownsJoinTable;
                        const QString table = owns ? e.joinTableName(l) : l.target().joinTableName(*l.inverse);
                        sqlite3_stmt* j = prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                      .arg(quotedSqlName(table), owns ? QStringLiteral("owner_key") : QStringLiteral("target_key")));
                        detail::bindInt(j, 1, r->m_key);
                        step(j);
                    }
                continue;
            }
            if (isNew) {
                sqlite3_stmt* s = prepare(ts.insertSql);
                detail::bindInt(s, 1, r->m_key);
                bindRow(s, 2);
                step(s);
            } else if (f & (Record::Changed | Record::LinksChanged)) {
                // The row is the one that was read, or nothing is written.
                const bool changed = f & Record::Changed;
                sqlite3_stmt* s = prepare(changed ? ts.updateSql : ts.touchSql);
                const int next = changed ? bindRow(s, 1) : 1;
                detail::bindInt(s, next, r->m_key);
                detail::bindInt(s, next + 1, r->m_version);
                step(s);
                expectOneRowChanged();
                versioned.push_back(r);
            }
            if ((f & Record::LinksChanged) || isNew) {
                for (const auto& l : e.links) {
                    if (!l.isManyToMany() || !l.ownsJoinTable)
                        continue;
                    const QString table = e.joinTableName(l);
                    if (!isNew) {
                        sqlite3_stmt* d = prepare(QStringLiteral("DELETE FROM %1 WHERE owner_key = ?").arg(quotedSqlName(table)));
                        detail::bindInt(d, 1, r->m_key);
                        step(d);
                    }
                    for (Record* other : l.many(*r)) {
                        if (other->m_context != this || other->isDeleted())
                            continue;
                        sqlite3_stmt* ins = prepare(QStringLiteral("INSERT INTO %1 (owner_key, target_key) VALUES (?, ?)").arg(quotedSqlName(table)));
                        detail::bindInt(ins, 1, r->m_key);
                        detail::bindInt(ins, 2, other->m_key);
                        step(ins);
                    }
                }
            }
        }
        ++counter;
        if (failAt > 0 && counter == failAt) {
            if (failWith)
                failWith();
            throw StoreError(QStringLiteral("The store could not be saved: simulated write failure."));
        }
        transaction.commit();
    } catch (const StoreDamagedError& e) {
        markDamaged(e.message());
        throw;
    } catch (const StoreBusyError& e) {
        // The transaction has been rolled back: the file is as it was and the changes still wait.
        qCWarning(lcStore).noquote() << e.message();
        throw StoreBusyError(busyMessage());
    }

    for (Record* r : versioned)
        ++r->m_version;
    for (Record* r : m_pending)
        r->m_flags &= Record::Deleted;
    m_pending.clear();
    m_undo.clear();
    compactAfterSave();
}

void ModelContext::checkKeysAreFree()
{
    // Keys are handed out in memory when a record is inserted; another program that wrote to the
    // file meanwhile may have taken them. Then nothing is written rather than a row overwritten
    // or a save failing on a duplicate key.
    std::vector<qint64> lowestNew(m_stores.size(), 0);
    for (Record* r : m_pending) {
        if (r->m_context != this || !(r->m_flags & Record::New) || r->isDeleted())
            continue;
        qint64& lowest = lowestNew[std::size_t(r->entity().schemaIndex)];
        if (lowest == 0 || r->m_key < lowest)
            lowest = r->m_key;
    }
    for (std::size_t i = 0; i < lowestNew.size(); ++i) {
        if (lowestNew[i] == 0)
            continue;
        if (highestKeyInFile(*m_stores[i]->entity) >= lowestNew[i])
            throw StoreError(changedUnderneathMessage());
    }
}

qint64 ModelContext::highestKeyInFile(const EntityDescriptor& e)
{
    qint64 highest = 0;
    sqlite3_stmt* s = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    detail::bindText(s, 1, e.name);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        highest = sqlite3_column_int64(s, 0);
    else if (rc != SQLITE_DONE)
        SqliteFailure::raise(m_db, rc, QStringLiteral("The store could not read the keys of %1").arg(e.name));
    sqlite3_reset(s);
    s = prepare(QStringLiteral("SELECT max(pk) FROM ") + quotedSqlName(e.name));
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        highest = std::max(highest, sqlite3_column_int64(s, 0));
    else if (rc != SQLITE_DONE)
        SqliteFailure::raise(m_db, rc, QStringLiteral("The store could not read the keys of %1").arg(e.name));
    sqlite3_reset(s);
    return highest;
}

void ModelContext::expectOneRowChanged()
{
    if (sqlite3_changes(m_db) != 1)
        throw StoreError(changedUnderneathMessage());
}

void ModelContext::compactAfterSave()
{
    // The file changed: what a batch's condition selects may have too.
    forgetBatches();
    // Only types that saw a delete: a scan of a large history after every save would cost more
    // than the save itself.
    for (auto& ts : m_stores) {
        if (!ts->hasDeleted)
            continue;
        ts->hasDeleted = false;
        auto& v = ts->records;
        v.erase(std::remove_if(v.begin(), v.end(), [](Record* r) { return r->isDeleted(); }), v.end());
        for (auto it = ts->loose.begin(); it != ts->loose.end();)
            it = it->second->isDeleted() ? ts->loose.erase(it) : std::next(it);
    }
}
