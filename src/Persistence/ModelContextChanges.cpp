#include "Persistence/ContextInternals.h"

#include <QTimer>

// --- change log -------------------------------------------------------------------------

void ModelContext::logUndo(std::function<void()> undo, const EntityDescriptor* type)
{
    m_undo.push_back({std::move(undo), type, m_nextUndoSerial++});
}

void ModelContext::markChanged(Record* r, quint8 flag)
{
    ++r->m_edits;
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
            ++r->m_edits;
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
        for (Record* r : m_pending)
            r->m_flags &= Record::Deleted;
        m_pending.clear();
    }
}

void ModelContext::rollback() { rollbackTo(0); }
