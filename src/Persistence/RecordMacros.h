#pragma once

#include "Persistence/Record.h"

namespace FieldDeclaration {

enum Flags : unsigned {
    Plain = 0,
    Period = 1,  // a date read by period (from <= date < to): the file keeps an index on it
    Lookup = 2,  // a value history is looked up by (where(field, value)): the file keeps an index on it
};

// How a field's C++ type is stored; std::optional<T> is T that may be none.
template <class M> struct Kind;
template <> struct Kind<QUuid> { static constexpr AttrType type = AttrType::Uuid; };
template <> struct Kind<QString> { static constexpr AttrType type = AttrType::Text; };
template <> struct Kind<qint64> { static constexpr AttrType type = AttrType::Integer; };
template <> struct Kind<bool> { static constexpr AttrType type = AttrType::Boolean; };
template <> struct Kind<double> { static constexpr AttrType type = AttrType::Double; };
template <> struct Kind<QDateTime> { static constexpr AttrType type = AttrType::Date; };
template <> struct Kind<QByteArray> { static constexpr AttrType type = AttrType::Data; };
template <class M> constexpr bool isOptional = false;
template <class T> constexpr bool isOptional<std::optional<T>> = true;
template <class M> struct Kind<std::optional<M>> : Kind<M> {};

// Takes a record type's fields while its descriptor is made (EntityBuilder::fields()). `member`
// points at the field's `M R::*`, `initial` at its value in a blank record.
class Sink {
public:
    virtual void declared(const char* name, unsigned flags, AttrType type, bool optional, const void* member, const void* initial) = 0;

protected:
    ~Sink() = default;
};

// Set only while a blank record of R is being made for R's descriptor.
template <class R> inline thread_local Sink* describing = nullptr;

// A field's initial value. While the type's descriptor is being made it also hands over the
// field's name, member and flags, so that a field is declared in one place: its DRAVIK_FIELD.
template <class R, class M> M declare(M R::*member, const char* name, unsigned flags, M initial)
{
    if (Sink* sink = describing<R>) [[unlikely]]
        sink->declared(name, flags, Kind<M>::type, isOptional<M>, &member, &initial);
    return initial;
}

} // namespace FieldDeclaration

#define DRAVIK_DECLARE_FIELD(flags, Type, getter, setter, ...)                                     \
public:                                                                                            \
    const Type& getter() const { return m_##getter; }                                              \
    void setter(const Type& value) { assign(m_##getter, value); }                                  \
                                                                                                   \
private:                                                                                           \
    Type m_##getter = FieldDeclaration::declare<RecordType, Type>(&RecordType::m_##getter, #getter, \
                                                                  flags, Type{__VA_ARGS__});       \
                                                                                                   \
public:

// A stored field: its type, its name (the getter's) and its default (what a new record and a
// file without the column read), with a getter and a tracked setter. The record type's
// descriptor takes its fields from these, in declaration order.
#define DRAVIK_FIELD(Type, getter, setter, ...)                                                    \
    DRAVIK_DECLARE_FIELD(FieldDeclaration::Plain, Type, getter, setter __VA_OPT__(, ) __VA_ARGS__)

// A stored value that history is looked up by exactly (a receipt number): the file indexes it.
#define DRAVIK_LOOKUP_FIELD(Type, getter, setter, ...)                                             \
    DRAVIK_DECLARE_FIELD(FieldDeclaration::Lookup, Type, getter, setter __VA_OPT__(, ) __VA_ARGS__)

// A stored date that history is read by (between(...)): the file indexes it.
#define DRAVIK_PERIOD_FIELD(getter, setter) DRAVIK_DECLARE_FIELD(FieldDeclaration::Period, QDateTime, getter, setter)

// A stored date that history is read by and that may be unset (a void's time).
#define DRAVIK_OPTIONAL_PERIOD_FIELD(getter, setter)                                               \
    DRAVIK_DECLARE_FIELD(FieldDeclaration::Period, std::optional<QDateTime>, getter, setter)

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
    using RecordType = Class;                                                                      \
    static const EntityDescriptor& entityDescriptor();                                             \
    const EntityDescriptor& entity() const override { return entityDescriptor(); }                 \
    explicit Class(Record::LoadTag) {}
