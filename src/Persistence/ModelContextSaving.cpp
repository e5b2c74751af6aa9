#include "Persistence/ContextInternals.h"
#include "Persistence/SqlNames.h"

#include <sqlite3.h>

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
