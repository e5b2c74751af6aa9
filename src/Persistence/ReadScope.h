#pragma once

#include "Persistence/ModelContext.h"

#include <QPointer>
#include <vector>

// What a screen or report read of history, given back when it is done with it.
//
// While a scope is active (Active below, or its own fetch/count/sum), history read from the file
// belongs to it, and so does history it fetches that another scope read, with what of it is in
// memory hanging off it (a sale's lines and payments). A record read for a
// record the scope holds (its lines, its payments) belongs to the same scope even when read
// later, outside any active scope (a list drawing its rows). When the scope ends (or release() is
// called) every record only it held is given back, unless it has pending changes, was moved to
// another collection in memory or a record that stays points at it. Pointers to such records
// must not be kept past the scope: keep ids, or fetch again.
//
// A fetch made with no scope active keeps what it returns for the life of the context.
class ReadScope {
public:
    explicit ReadScope(ModelContext& context);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    // Makes the scope the active one for its lifetime; the one active before comes back after.
    class Active {
    public:
        explicit Active(ReadScope& scope);
        ~Active();
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;

    private:
        ModelContext* m_context;
        ReadScope* m_previous;
    };

    template <class T> std::vector<T*> fetch(const FetchDescriptor<T>& d = {})
    {
        Active active(*this);
        return m_context->fetch(d);
    }
    template <class T> T* first(const FetchDescriptor<T>& d = {})
    {
        Active active(*this);
        return m_context->first(d);
    }
    template <class T> int count(const FetchDescriptor<T>& d = {})
    {
        Active active(*this);
        return m_context->count(d);
    }
    template <class T> double sum(const QString& field, const FetchDescriptor<T>& d = {})
    {
        Active active(*this);
        return m_context->sum(field, d);
    }

    // Gives back what the scope holds now and goes on empty (a screen that reads another period).
    void release();

    // Records the scope holds (a record fetched twice counts twice).
    std::size_t heldCount() const { return m_held.size(); }

private:
    friend class ModelContext;

    QPointer<ModelContext> m_context;
    quint32 m_id = 0;
    std::vector<Record*> m_held;
};
