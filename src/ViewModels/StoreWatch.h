#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class ModelContext;

// How a view model sees the store: it names the record types it shows (by their entity
// descriptor's name) and gets a refresh when the store announces a change of any of them, told
// which of them changed. The store announces once per event-loop turn with every type changed in
// it, so one turn makes one refresh; types it does not name make none.
//
//     m_watch = new StoreWatch(&environment->modelContext(),
//                              {Customer::entityDescriptor().name, Sale::entityDescriptor().name},
//                              [this](const QStringList& changed) { reread(changed.contains(...)); }, this);
//
// The view model owns it as its QObject child: gone with it, it calls nothing more. A store that
// closes first simply stops announcing. With no context it watches nothing.
class StoreWatch : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<void(const QStringList& changedTypes)>;

    StoreWatch(ModelContext* context, QStringList typeNames, Refresh refresh, QObject* parent);

    const QStringList& typeNames() const { return m_typeNames; }

private:
    void onDidChange(const QStringList& typeNames);

    QStringList m_typeNames;
    Refresh m_refresh;
};
