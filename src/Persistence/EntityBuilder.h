/*
 * Builds a record type's EntityDescriptor. The constructor records how to make blank records,
 * either on the heap or in place. fields() constructs one blank record while this builder is the
 * describing sink, so each field's initialiser calls declared(). declared() recovers the field's
 * C++ type from its AttrType and optional flag and passes it to add(), which wraps the member
 * pointer in get, set, load and bind closures through the matching AttrTraits. toOne() and
 * toMany() append link descriptors, and build() moves the finished descriptor out.
 */
#pragma once

#include "Persistence/EntityDescriptor.h"
#include "Persistence/RecordMacros.h"
#include "Persistence/SqliteValues.h"

#include <cstring>
#include <new>
#include <type_traits>

// Declaring a record type's descriptor: included only by the files that declare one, so the
// templates below stay out of every file that merely uses records.

namespace detail {

// Maps each stored C++ type to its AttrType and to the SQLite bind and column helpers; a type with
// no specialisation fails to compile when add() instantiates it.
template <class T> struct AttrTraits;

template <> struct AttrTraits<QString> {
    static constexpr AttrType type = AttrType::Text;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, const QString& v) { bindText(s, i, v); }
    static QString load(sqlite3_stmt* s, int c) { return columnText(s, c); }
};
template <> struct AttrTraits<qint64> {
    static constexpr AttrType type = AttrType::Integer;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, qint64 v) { bindInt(s, i, v); }
    static qint64 load(sqlite3_stmt* s, int c) { return columnInt(s, c); }
};
template <> struct AttrTraits<bool> {
    static constexpr AttrType type = AttrType::Boolean;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, bool v) { bindInt(s, i, v ? 1 : 0); }
    static bool load(sqlite3_stmt* s, int c) { return columnInt(s, c) != 0; }
};
template <> struct AttrTraits<double> {
    static constexpr AttrType type = AttrType::Double;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, double v) { bindDouble(s, i, v); }
    static double load(sqlite3_stmt* s, int c) { return columnDouble(s, c); }
};
template <> struct AttrTraits<QByteArray> {
    static constexpr AttrType type = AttrType::Data;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, const QByteArray& v) { bindBlob(s, i, v); }
    static QByteArray load(sqlite3_stmt* s, int c) { return columnBlob(s, c); }
};
template <> struct AttrTraits<QUuid> {
    static constexpr AttrType type = AttrType::Uuid;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, const QUuid& v) { bindUuid(s, i, v); }
    static QUuid load(sqlite3_stmt* s, int c) { return columnUuid(s, c); }
};
template <> struct AttrTraits<QDateTime> {
    static constexpr AttrType type = AttrType::Date;
    static constexpr bool optional = false;
    static void bind(sqlite3_stmt* s, int i, const QDateTime& v) { bindDate(s, i, v); }
    static QDateTime load(sqlite3_stmt* s, int c) { return columnDate(s, c); }
};
// An optional field shares its inner type's AttrType; an empty value binds NULL and a NULL column
// loads as nullopt, so no default is put in its place.
template <class T> struct AttrTraits<std::optional<T>> {
    static constexpr AttrType type = AttrTraits<T>::type;
    static constexpr bool optional = true;
    static void bind(sqlite3_stmt* s, int i, const std::optional<T>& v)
    {
        if (v)
            AttrTraits<T>::bind(s, i, *v);
        else
            bindNull(s, i);
    }
    static std::optional<T> load(sqlite3_stmt* s, int c)
    {
        if (columnIsNull(s, c))
            return std::nullopt;
        return AttrTraits<T>::load(s, c);
    }
};

// Converts a Value to the member's type, accepting nearby kinds: for qint64 a double is truncated
// (2.9 gives 2) and a bool gives 1 or 0; for double an integer widens; for bool a nonzero integer
// is true. Any other kind, monostate included, gives zero, false or a default-constructed T
// instead of failing.
template <class T> T fromValue(const Value& v)
{
    if constexpr (std::is_same_v<T, qint64>) {
        if (auto p = std::get_if<qint64>(&v)) return *p;
        if (auto p = std::get_if<double>(&v)) return qint64(*p);
        if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
        return 0;
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto p = std::get_if<double>(&v)) return *p;
        if (auto p = std::get_if<qint64>(&v)) return double(*p);
        return 0.0;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto p = std::get_if<bool>(&v)) return *p;
        if (auto p = std::get_if<qint64>(&v)) return *p != 0;
        return false;
    } else {
        if (auto p = std::get_if<T>(&v)) return *p;
        return T();
    }
}

// Strips one std::optional so that set() can convert a Value to the inner type before assigning it
// to an optional member.
template <class T> struct OptionalInner { using type = T; };
template <class T> struct OptionalInner<std::optional<T>> { using type = T; };

} // namespace detail

// Builds a record type's descriptor: its fields from the record's own declarations (fields()),
// its relationships from the calls below.
template <class R> class EntityBuilder : private FieldDeclaration::Sink {
public:
    explicit EntityBuilder(const char* name)
    {
        m_entity.name = QString::fromLatin1(name);
        // Both makers use R's LoadTag constructor; makeAt constructs in place in memory the caller
        // provides, which must be recordSize bytes aligned to recordAlignment, so both are
        // recorded below.
        m_entity.make = [] { return std::unique_ptr<Record>(new R(typename R::LoadTag{})); };
        m_entity.makeAt = [](void* where) -> Record* { return new (where) R(typename R::LoadTag{}); };
        m_entity.recordSize = sizeof(R);
        m_entity.recordAlignment = alignof(R);
    }

    // Every field the type declares (DRAVIK_FIELD, DRAVIK_PERIOD_FIELD), in declaration order:
    // a blank record is made, and each field's initialiser hands over its name, member, flags
    // and default value.
    EntityBuilder& fields()
    {
        // A scope guard: FieldDeclaration::describing<R> points at this builder only while the
        // blank record below is being constructed, and it is reset when fields() returns or
        // throws.
        struct Describing {
            explicit Describing(FieldDeclaration::Sink* sink) { FieldDeclaration::describing<R> = sink; }
            ~Describing() { FieldDeclaration::describing<R> = nullptr; }
        } describing(static_cast<FieldDeclaration::Sink*>(this));
        // The record made here is discarded at once; only the declarations its field initialisers
        // report during construction are kept.
        m_entity.make();
        return *this;
    }

    // The type is history (see EntityDescriptor::history).
    EntityBuilder& history()
    {
        m_entity.history = true;
        return *this;
    }

    template <class T>
    EntityBuilder& toOne(const char* name, Record* R::*member, const char* inverse = "")
    {
        LinkDescriptor l;
        l.name = QString::fromLatin1(name);
        l.kind = LinkDescriptor::ToOne;
        l.target = &T::entityDescriptor;
        l.inverseName = QString::fromLatin1(inverse);
        // Returns a reference to the member, so the context can both read and assign the linked
        // record through an untyped Record.
        l.one = [member](Record& r) -> Record*& { return static_cast<R&>(r).*member; };
        m_entity.links.push_back(std::move(l));
        return *this;
    }

    template <class T>
    EntityBuilder& toMany(const char* name, std::vector<Record*> R::*member, const char* inverse, DeleteRule rule = DeleteRule::Nullify,
                          bool ownsJoinTable = false)
    {
        LinkDescriptor l;
        l.name = QString::fromLatin1(name);
        l.kind = LinkDescriptor::ToMany;
        l.target = &T::entityDescriptor;
        l.inverseName = QString::fromLatin1(inverse);
        // Only to-many ends carry a delete rule and join-table ownership; links added by toOne
        // keep Nullify and no join table.
        l.rule = rule;
        l.ownsJoinTable = ownsJoinTable;
        l.many = [member](Record& r) -> std::vector<Record*>& { return static_cast<R&>(r).*member; };
        m_entity.links.push_back(std::move(l));
        return *this;
    }

    // More than eight links ends the program through qFatal. Otherwise the descriptor is moved
    // out, leaving m_entity moved-from, so build() is the builder's last call.
    EntityDescriptor build()
    {
        // A record keeps a bit per relationship (Record::m_moved and the like).
        if (m_entity.links.size() > 8)
            qFatal("%s has more than 8 relationships", qPrintable(m_entity.name));
        return std::move(m_entity);
    }

private:
    // One field, from its declaration (FieldDeclaration::declare): its member pointer and value
    // are given back their type by the field's kind.
    void declared(const char* name, unsigned flags, AttrType type, bool optional, const void* member, const void* initial) override
    {
        // Each AttrType and optional pair selects one of fourteen add instantiations. The member
        // pointer and the initial value arrive untyped and are read as the type chosen here, so
        // the kind a declaration reports must match its member's real type.
        switch (type) {
        case AttrType::Uuid: return optional ? add<std::optional<QUuid>>(name, flags, member, initial) : add<QUuid>(name, flags, member, initial);
        case AttrType::Text: return optional ? add<std::optional<QString>>(name, flags, member, initial) : add<QString>(name, flags, member, initial);
        case AttrType::Integer: return optional ? add<std::optional<qint64>>(name, flags, member, initial) : add<qint64>(name, flags, member, initial);
        case AttrType::Boolean: return optional ? add<std::optional<bool>>(name, flags, member, initial) : add<bool>(name, flags, member, initial);
        case AttrType::Double: return optional ? add<std::optional<double>>(name, flags, member, initial) : add<double>(name, flags, member, initial);
        case AttrType::Date: return optional ? add<std::optional<QDateTime>>(name, flags, member, initial) : add<QDateTime>(name, flags, member, initial);
        case AttrType::Data: return optional ? add<std::optional<QByteArray>>(name, flags, member, initial) : add<QByteArray>(name, flags, member, initial);
        }
    }

    template <class M> void add(const char* name, unsigned flags, const void* memberBytes, const void* initialValue)
    {
        // Copies sizeof member bytes from memberBytes into a pointer to a member of type M; the
        // declaration must have stored a member pointer of exactly that type.
        M R::*member = nullptr;
        std::memcpy(&member, memberBytes, sizeof member);
        // Read only within add(), to derive defaultValue; none of the closures below capture it.
        const M& initial = *static_cast<const M*>(initialValue);
        using Traits = detail::AttrTraits<M>;
        AttributeDescriptor a;
        a.name = QString::fromLatin1(name);
        a.type = Traits::type;
        a.optional = Traits::optional;
        // What a file without the column reads; ids, dates and bytes have their own (none, "now",
        // empty), as do optional fields (none).
        if constexpr (!Traits::optional)
            if (a.type == AttrType::Text || a.type == AttrType::Integer || a.type == AttrType::Boolean || a.type == AttrType::Double)
                a.defaultValue = ValueOps::from(initial);
        // Period and Lookup fields are both indexed, which makes the container create an idx_
        // index on that column.
        a.indexed = (flags & (FieldDeclaration::Period | FieldDeclaration::Lookup)) != 0;
        a.get = [member](const Record& r) { return ValueOps::from(static_cast<const R&>(r).*member); };
        a.set = [member](Record& r, const Value& v) {
            if constexpr (Traits::optional) {
                using Inner = typename detail::OptionalInner<M>::type;
                // Monostate clears an optional member; any other value is converted to the inner
                // type, so a double 3.7 written to an optional qint64 stores 3.
                if (std::holds_alternative<std::monostate>(v))
                    static_cast<R&>(r).*member = std::nullopt;
                else
                    static_cast<R&>(r).*member = detail::fromValue<Inner>(v);
            } else {
                static_cast<R&>(r).*member = detail::fromValue<M>(v);
            }
        };
        // Loading and binding both go through Traits, so this type is read and written with the
        // same column encoding.
        a.load = [member](Record& r, sqlite3_stmt* s, int c) { static_cast<R&>(r).*member = Traits::load(s, c); };
        a.bind = [member](const Record& r, sqlite3_stmt* s, int i) { Traits::bind(s, i, static_cast<const R&>(r).*member); };
        m_entity.attributes.push_back(std::move(a));
    }

    EntityDescriptor m_entity;
};
