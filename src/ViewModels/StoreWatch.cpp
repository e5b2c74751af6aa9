#include "ViewModels/StoreWatch.h"

#include "Persistence/ModelContext.h"

StoreWatch::StoreWatch(ModelContext* context, QStringList typeNames, Refresh refresh, QObject* parent)
    : QObject(parent), m_typeNames(std::move(typeNames)), m_refresh(std::move(refresh))
{
    if (context)
        connect(context, &ModelContext::didChange, this, &StoreWatch::onDidChange);
}

void StoreWatch::onDidChange(const QStringList& typeNames)
{
    // The store sends this from the event loop, once per turn, with the types sorted.
    QStringList changed;
    for (const QString& type : typeNames)
        if (m_typeNames.contains(type))
            changed << type;
    if (!changed.isEmpty())
        m_refresh(changed);
}
