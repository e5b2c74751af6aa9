#pragma once

#include "Persistence/ModelContext.h"

#include <QObject>
#include <QPointer>
#include <QSet>

// The untyped part of a live query: re-runs when the context announces a change of a watched
// record type, then tells its listeners. The results follow every change made through the context.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    LiveQueryBase(ModelContext& context, const EntityDescriptor& entity, QObject* parent = nullptr);

    // None once the context has gone (its store was closed).
    ModelContext* context() const { return m_context; }
    const EntityDescriptor& entity() const { return m_entity; }

    // The records of the last run, in result order.
    virtual std::vector<Record*> records() const = 0;
    int size() const { return int(records().size()); }

    // Also re-run when this type changes, for filters or texts that read related records.
    void watch(const QString& typeName);
    bool watches(const QString& typeName) const { return m_types.contains(typeName); }

    // Runs the query now and tells the listeners.
    void refresh();

    // The message of the last failed run; a failed run shows no records.
    const QString& lastError() const { return m_lastError; }

signals:
    void resultsChanged();

protected:
    // Fetches into the typed result list; may throw StoreError.
    virtual void run() = 0;
    virtual void clear() = 0;
    // For the typed constructor: the first run, without telling anyone.
    void runQuietly();

private:
    void onDidChange(const QStringList& typeNames);
    void onContextDestroyed();

    QPointer<ModelContext> m_context;
    const EntityDescriptor& m_entity;
    QSet<QString> m_types;
    QString m_lastError;
};

template <class T> class LiveQuery : public LiveQueryBase {
public:
    explicit LiveQuery(ModelContext& context, FetchDescriptor<T> descriptor = {}, QObject* parent = nullptr)
        : LiveQueryBase(context, T::entityDescriptor(), parent), m_descriptor(std::move(descriptor))
    {
        runQuietly();
    }

    const std::vector<T*>& results() const { return m_results; }
    std::vector<Record*> records() const override { return std::vector<Record*>(m_results.begin(), m_results.end()); }

    const FetchDescriptor<T>& descriptor() const { return m_descriptor; }
    // A new filter or sort: re-runs at once.
    void setDescriptor(FetchDescriptor<T> descriptor)
    {
        m_descriptor = std::move(descriptor);
        refresh();
    }

protected:
    void run() override { m_results = context()->template fetch<T>(m_descriptor); }
    void clear() override { m_results.clear(); }

private:
    FetchDescriptor<T> m_descriptor;
    std::vector<T*> m_results;
};
