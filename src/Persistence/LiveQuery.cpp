/*
 * Implements the untyped part of a live query. The constructor subscribes to the context's
 * didChange and destroyed signals. onDidChange re-runs the query when a change names any watched
 * type, and runQuietly turns a thrown StoreError into an empty result set with lastError set.
 */
#include "Persistence/LiveQuery.h"
#include "Persistence/StoreLog.h"

LiveQueryBase::LiveQueryBase(ModelContext& context, const EntityDescriptor& entity, QObject* parent)
    : QObject(parent), m_context(&context), m_entity(entity)
{
    // The query's own type is watched from the start; watch() adds types that filters or texts
    // read.
    m_types.insert(entity.name);
    connect(&context, &ModelContext::didChange, this, &LiveQueryBase::onDidChange);
    connect(&context, &QObject::destroyed, this, &LiveQueryBase::onContextDestroyed);
}

void LiveQueryBase::watch(const QString& typeName) { m_types.insert(typeName); }

void LiveQueryBase::runQuietly()
{
    m_lastError.clear();
    // Once the context has been destroyed the QPointer reads null, so the results are emptied
    // instead of being fetched again.
    if (!m_context) {
        clear();
        return;
    }
    try {
        run();
    } catch (const StoreError& e) {
        // Callers show no records and may show the message; the log keeps it too.
        clear();
        m_lastError = e.message();
        qCWarning(lcStore) << "A live query of" << m_entity.name << "failed:" << e.message();
    }
}

void LiveQueryBase::refresh()
{
    runQuietly();
    emit resultsChanged();
}

void LiveQueryBase::onDidChange(const QStringList& typeNames)
{
    // A change notice that lists several watched types still causes only one refresh.
    for (const QString& t : typeNames)
        if (m_types.contains(t)) {
            refresh();
            return;
        }
}

void LiveQueryBase::onContextDestroyed()
{
    // Its records are gone with it.
    clear();
    emit resultsChanged();
}
