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
    Value defaultValue;    // what a file that lacks the column reads as (dates: "now")
    bool indexed = false;  // read by period: the file keeps an index on it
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
    // History grows without bound (sales, their lines and payments, movements, entries): it is
    // read by period or by owner, never whole by itself, and what a read scope read of it is
    // given back when the scope ends. Every other type is reference data: read whole on first
    // use, and kept.
    bool history = false;
    std::vector<AttributeDescriptor> attributes;
    std::vector<LinkDescriptor> links;
    std::function<std::unique_ptr<Record>()> make;  // a blank record for loading
    // The same, made in memory the store provides (`recordSize` bytes aligned to `recordAlignment`).
    Record* (*makeAt)(void* where) = nullptr;
    std::size_t recordSize = 0;
    std::size_t recordAlignment = 0;
    mutable int schemaIndex = -1;

    int attributeIndex(const QString& name) const;
    int linkIndex(const QString& name) const;
    const AttributeDescriptor* attribute(const QString& name) const;
    const LinkDescriptor* link(const QString& name) const;
    QString joinTableName(const LinkDescriptor& link) const { return name + QLatin1Char('_') + link.name; }
};

