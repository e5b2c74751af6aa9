#pragma once

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"

#include <QUuid>
#include <memory>

// The store file read through a context of its own, opened beside the one under test: what a
// save wrote, and nothing that only waits in the other context.
class StoreReadBack {
public:
    explicit StoreReadBack(const QString& path) : m_container(ModelContainer::open(path, POSSchema::all(), ModelContainer::Options{false, false}))
    {
    }

    ModelContext& context() { return m_container->mainContext(); }
    // The stored record with the id; none when the file holds none.
    template <class T> T* find(const QUuid& id) { return context().first(FetchDescriptor<T>{}.where(QStringLiteral("id"), Value(id))); }
    template <class T> int count() { return context().count<T>(); }

private:
    std::unique_ptr<ModelContainer> m_container;
};
