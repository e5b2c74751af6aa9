#pragma once

#include "Persistence/Record.h"

// Declares a stored field with its getter and tracked setter. The descriptor in the .cpp lists
// the members again, in declaration order.
#define DRAVIK_FIELD(Type, getter, setter, ...)                                                    \
public:                                                                                            \
    const Type& getter() const { return m_##getter; }                                              \
    void setter(const Type& value) { assign(m_##getter, value); }                                  \
                                                                                                   \
private:                                                                                           \
    Type m_##getter __VA_OPT__({__VA_ARGS__});                                                     \
                                                                                                   \
public:

// A to-one relationship, read as none once the related record is deleted.
#define DRAVIK_TO_ONE(Type, getter, setter, linkIndex)                                             \
public:                                                                                            \
    template <class X = Type> X* getter() const                                                    \
    {                                                                                              \
        static const int i = checkedLinkIndex(entityDescriptor(), #getter, linkIndex);             \
        return static_cast<X*>(linkedRecord(i));                                                   \
    }                                                                                              \
    template <class X = Type> void setter(X* value)                                                \
    {                                                                                              \
        static const int i = checkedLinkIndex(entityDescriptor(), #getter, linkIndex);             \
        setLinkedRecord(i, value);                                                                 \
    }                                                                                              \
    void setter(std::nullptr_t)                                                                    \
    {                                                                                              \
        static const int i = checkedLinkIndex(entityDescriptor(), #getter, linkIndex);             \
        setLinkedRecord(i, nullptr);                                                               \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    Record* m_##getter = nullptr;                                                                  \
                                                                                                   \
public:

// A to-many relationship; its other side keeps it in step.
#define DRAVIK_TO_MANY(Type, getter, linkIndex)                                                    \
public:                                                                                            \
    template <class X = Type> RecordList<X> getter() const                                         \
    {                                                                                              \
        static const int i = checkedLinkIndex(entityDescriptor(), #getter, linkIndex);             \
        return RecordList<X>(linkedRecords(i));                                                    \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    std::vector<Record*> m_##getter;                                                               \
                                                                                                   \
public:

#define DRAVIK_RECORD(Class)                                                                       \
public:                                                                                            \
    static const EntityDescriptor& entityDescriptor();                                             \
    const EntityDescriptor& entity() const override { return entityDescriptor(); }                 \
    explicit Class(Record::LoadTag) {}
