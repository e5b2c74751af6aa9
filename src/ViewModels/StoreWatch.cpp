#include "ViewModels/StoreWatch.h"

#include "Persistence/ModelContext.h"

StoreWatch::StoreWatch(ModelContext* context, QStringList typeNames, Refresh refresh, QObject* parent)
    : QObject(parent), m_context(context), m_typeNames(std::move(typeNames)), m_refresh(std::move(refresh))
{
    if (m_context)
        connect(m_context, &ModelContext::didChange, this, &StoreWatch::onDidChange);
}

void StoreWatch::onDidChange(const QStringList& typeNames)
{
    for (const QString& type : typeNames)
        if (m_typeNames.contains(type) && !m_changed.contains(type))
            m_changed << type;
    if (m_changed.isEmpty() || m_scheduled)
        return;
    // Posted, not called: what else changes in this turn joins the same refresh, and nothing is
    // delivered once the watch (with its view model) is gone.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &StoreWatch::deliver, Qt::QueuedConnection);
}

void StoreWatch::deliver()
{
    m_scheduled = false;
    if (m_changed.isEmpty())
        return;
    QStringList changed = std::move(m_changed);
    m_changed.clear();
    changed.sort();
    m_refresh(changed);
}
