/*
 * Tracks edits to a context's records. Each edit takes a tick of an edit clock, and for types
 * without history it also adds an entry to that type's journal, so editedSince can list the
 * records edited after a given tick. markChanged and touch put a record on the pending list only
 * once. notifyType gathers changed type names into a single zero-delay signal. rollbackTo runs
 * logged undo steps newest first, down to a serial mark.
 */
#include "Persistence/ContextInternals.h"

#include <QTimer>

// --- change log -------------------------------------------------------------------------

void ModelContext::logUndo(std::function<void()> undo, const EntityDescriptor* type)
{
    m_undo.push_back({std::move(undo), type, m_nextUndoSerial++});
}

namespace {

// Entries a type's journal holds at most; beyond it the older half goes.
constexpr std::size_t kJournalLength = 4096;

} // namespace

void ModelContext::stampEdit(Record* r)
{
    r->m_edits = ++m_editClock;
    const EntityDescriptor& e = r->entity();
    if (e.history)
        return;
    TypeStore& ts = store(e);
    // The same record edited twice in a row keeps one entry and only moves its stamp, so the
    // journal stays in stamp order.
    if (!ts.journal.empty() && ts.journal.back().second == r) {
        ts.journal.back().first = m_editClock;
        return;
    }
    if (ts.journal.size() >= kJournalLength) {
        // At 4096 entries the first 2048 go, and journalFrom takes the stamp of the last dropped
        // entry. A query from before that stamp then returns false.
        const auto kept = ts.journal.begin() + std::ptrdiff_t(kJournalLength / 2);
        ts.journalFrom = std::prev(kept)->first;
        ts.journal.erase(ts.journal.begin(), kept);
    }
    ts.journal.emplace_back(m_editClock, r);
}

bool ModelContext::editedSince(const EntityDescriptor& e, quint64 since, std::vector<Record*>& edited) const
{
    const TypeStore& ts = store(e);
    // False tells the caller the journal cannot answer, because the type keeps history or the
    // entries it would need were dropped.
    if (e.history || since < ts.journalFrom)
        return false;
    // Stamps only rise, so this finds the first entry stamped after since.
    const auto from = std::partition_point(ts.journal.begin(), ts.journal.end(),
                                           [since](const std::pair<quint64, Record*>& entry) { return entry.first <= since; });
    for (auto it = from; it != ts.journal.end(); ++it)
        edited.push_back(it->second);
    return true;
}

void ModelContext::markChanged(Record* r, quint8 flag)
{
    stampEdit(r);
    // A new record never gets Changed, but it does take any other flag.
    if (!(r->m_flags & Record::New) || flag != Record::Changed)
        r->m_flags |= flag;
    if (!(r->m_flags & Record::Pending)) {
        r->m_flags |= Record::Pending;
        m_pending.push_back(r);
    }
    notifyType(r->entity());
}

void ModelContext::touch(Record* r)
{
    if (!(r->m_flags & Record::Pending)) {
        r->m_flags |= Record::Pending;
        m_pending.push_back(r);
    }
}

void ModelContext::notifyType(const EntityDescriptor& e)
{
    m_changedTypes.insert(e.name);
    // However many types change before the event loop runs, only one timer is pending.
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
    // Every record changed since the last save may change back.
    if (!m_undo.empty() && m_undo.back().serial >= mark)
        for (Record* r : m_pending)
            stampEdit(r);
    while (!m_undo.empty() && m_undo.back().serial >= mark) {
        UndoStep step = std::move(m_undo.back());
        m_undo.pop_back();
        step.undo();
        // Undoing is a change too: live queries must see it.
        if (step.type)
            notifyType(*step.type);
    }
    // Everything since the last save is undone: the records hold what the file holds again.
    if (m_undo.empty()) {
        // Keeps only the Deleted bit, which clears Pending and the other change flags.
        for (Record* r : m_pending)
            r->m_flags &= Record::Deleted;
        m_pending.clear();
    }
}

// Serials start at zero, so mark 0 undoes every logged step.
void ModelContext::rollback() { rollbackTo(0); }
