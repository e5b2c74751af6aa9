#pragma once

#include "Persistence/Value.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;
class Record;
struct EntityDescriptor;

enum class AttrType { Uuid, Text, Integer, Boolean, Double, Date, Data };
enum class DeleteRule { Nullify, Cascade };

// One stored field of a record type.
struct AttributeDescriptor {
    QString name;
    AttrType type = AttrType::Text;
    bool optional = false;
    Value defaultValue;       // what a file that lacks the column reads as
    bool defaultNow = false;  // date fields whose default is "now"
    std::function<Value(const Record&)> get;
    std::function<void(Record&, const Value&)> set;                 // raw: no change tracking
    std::function<void(Record&, sqlite3_stmt*, int)> load;          // from a result column
    std::function<void(const Record&, sqlite3_stmt*, int)> bind;    // to a parameter
};

// One end of a relationship. To-one ends are stored as a key column on their own table;
// many-to-many pairs are stored in a join table owned by the end that declares the delete rule.
struct LinkDescriptor {
    enum Kind { ToOne, ToMany };
    QString name;
    Kind kind = ToOne;
    const EntityDescriptor& (*target)() = nullptr;
    QString inverseName;         // empty: one-way
    DeleteRule rule = DeleteRule::Nullify;  // acts when the record on this (to-many) side is deleted
    bool ownsJoinTable = false;  // many-to-many: this end stores the pairs
    std::function<Record*&(Record&)> one;
    std::function<std::vector<Record*>&(Record&)> many;

    // Resolved once the whole schema is known.
    mutable const LinkDescriptor* inverse = nullptr;
    mutable int inverseIndex = -1;

    bool isManyToMany() const { return kind == ToMany && inverse && inverse->kind == ToMany; }
    QString columnName() const { return name + QStringLiteral("_key"); }
};

struct EntityDescriptor {
    QString name;  // record type and table name
    std::vector<AttributeDescriptor> attributes;
    std::vector<LinkDescriptor> links;
    std::function<std::unique_ptr<Record>()> make;  // a blank record for loading
    mutable int schemaIndex = -1;

    int attributeIndex(const QString& name) const;
    int linkIndex(const QString& name) const;
    const AttributeDescriptor* attribute(const QString& name) const;
    const LinkDescriptor* link(const QString& name) const;
    QString joinTableName(const LinkDescriptor& link) const { return name + QLatin1Char('_') + link.name; }
};

namespace detail {

template <class T> struct AttrTraits;

void bindNull(sqlite3_stmt*, int);
void bindText(sqlite3_stmt*, int, const QString&);
void bindInt(sqlite3_stmt*, int, qint64);
void bindDouble(sqlite3_stmt*, int, double);
void bindBlob(sqlite3_stmt*, int, const QByteArray&);
void bindUuid(sqlite3_stmt*, int, const QUuid&);
void bindDate(sqlite3_stmt*, int, const QDateTime&);
bool columnIsNull(sqlite3_stmt*, int);
QString columnText(sqlite3_stmt*, int);
qint64 columnInt(sqlite3_stmt*, int);
double columnDouble(sqlite3_stmt*, int);
QByteArray columnBlob(sqlite3_stmt*, int);
QUuid columnUuid(sqlite3_stmt*, int);
QDateTime columnDate(sqlite3_stmt*, int);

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

template <class T> struct OptionalInner { using type = T; };
template <class T> struct OptionalInner<std::optional<T>> { using type = T; };

} // namespace detail

// Builds a record type's descriptor from pointers to its members, in declaration order.
template <class R> class EntityBuilder {
public:
    explicit EntityBuilder(const char* name)
    {
        m_entity.name = QString::fromLatin1(name);
        m_entity.make = [] { return std::unique_ptr<Record>(new R(typename R::LoadTag{})); };
    }

    template <class M> EntityBuilder& attr(const char* name, M R::*member, Value defaultValue = {}, bool defaultNow = false)
    {
        using Traits = detail::AttrTraits<M>;
        AttributeDescriptor a;
        a.name = QString::fromLatin1(name);
        a.type = Traits::type;
        a.optional = Traits::optional;
        a.defaultValue = std::move(defaultValue);
        a.defaultNow = defaultNow;
        a.get = [member](const Record& r) { return ValueOps::from(static_cast<const R&>(r).*member); };
        a.set = [member](Record& r, const Value& v) {
            if constexpr (Traits::optional) {
                using Inner = typename detail::OptionalInner<M>::type;
                if (std::holds_alternative<std::monostate>(v))
                    static_cast<R&>(r).*member = std::nullopt;
                else
                    static_cast<R&>(r).*member = detail::fromValue<Inner>(v);
            } else {
                static_cast<R&>(r).*member = detail::fromValue<M>(v);
            }
        };
        a.load = [member](Record& r, sqlite3_stmt* s, int c) { static_cast<R&>(r).*member = Traits::load(s, c); };
        a.bind = [member](const Record& r, sqlite3_stmt* s, int i) { Traits::bind(s, i, static_cast<const R&>(r).*member); };
        m_entity.attributes.push_back(std::move(a));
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
        l.rule = rule;
        l.ownsJoinTable = ownsJoinTable;
        l.many = [member](Record& r) -> std::vector<Record*>& { return static_cast<R&>(r).*member; };
        m_entity.links.push_back(std::move(l));
        return *this;
    }

    EntityDescriptor build() { return std::move(m_entity); }

private:
    EntityDescriptor m_entity;
};
