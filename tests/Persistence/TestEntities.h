#pragma once

#include "Persistence/RecordMacros.h"
#include "Persistence/Schema.h"

// Small record types that exercise every feature of the store.

class Child;
class Pet;
class Box;
class Tag;

// Holds a cascade collection (children) and a nullify collection (pets).
class Parent : public Record {
    DRAVIK_RECORD(Parent)
    enum Links { L_children, L_pets };
    Parent();
    explicit Parent(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(std::optional<QString>, note, setNote)
    DRAVIK_FIELD(double, amount, setAmount, 0)
    DRAVIK_FIELD(qint64, rank, setRank, 0)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_TO_MANY(Child, children, L_children)
    DRAVIK_TO_MANY(Pet, pets, L_pets)

    void addPet(Pet* p);
    void removePet(Pet* p);
};

class Child : public Record {
    DRAVIK_RECORD(Child)
    enum Links { L_parent };
    Child();
    Child(const QString& name, Parent* parent);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_TO_ONE(Parent, parent, setParent, L_parent)
};

// Its sitter is a one-way reference from a member of a collection that is read on its own.
class Pet : public Record {
    DRAVIK_RECORD(Pet)
    enum Links { L_owner, L_sitter };
    Pet();
    explicit Pet(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_TO_ONE(Parent, owner, setOwner, L_owner)
    DRAVIK_TO_ONE(Child, sitter, setSitter, L_sitter)
};

// Many-to-many with Tag; Box stores the pairs.
class Box : public Record {
    DRAVIK_RECORD(Box)
    enum Links { L_tags };
    Box();
    explicit Box(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_TO_MANY(Tag, tags, L_tags)

    void addTag(Tag* t);
    void removeTag(Tag* t);
};

class Tag : public Record {
    DRAVIK_RECORD(Tag)
    enum Links { L_boxes };
    Tag();
    explicit Tag(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_TO_MANY(Box, boxes, L_boxes)

    void addBox(Box* b);
    void removeBox(Box* b);
};

// A one-way reference: the parent knows nothing of its notes.
class Note : public Record {
    DRAVIK_RECORD(Note)
    enum Links { L_about };
    Note();
    explicit Note(const QString& text);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, text, setText)
    DRAVIK_TO_ONE(Parent, about, setAbout, L_about)
};

// One field of every stored kind.
class Sample : public Record {
    DRAVIK_RECORD(Sample)
    Sample();

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, text, setText)
    DRAVIK_FIELD(std::optional<QString>, maybeText, setMaybeText)
    DRAVIK_FIELD(double, number, setNumber, 0)
    DRAVIK_FIELD(std::optional<double>, maybeNumber, setMaybeNumber)
    DRAVIK_FIELD(qint64, count, setCount, 0)
    DRAVIK_FIELD(bool, flag, setFlag, false)
    DRAVIK_FIELD(QByteArray, bytes, setBytes)
    DRAVIK_FIELD(std::optional<QByteArray>, maybeBytes, setMaybeBytes)
    DRAVIK_FIELD(QDateTime, when, setWhen)
    DRAVIK_FIELD(std::optional<QDateTime>, maybeWhen, setMaybeWhen)
    DRAVIK_FIELD(std::optional<QUuid>, otherId, setOtherId)
};

// Settings-like: one-off markers that an older file lacks.
class Prefs : public Record {
    DRAVIK_RECORD(Prefs)
    Prefs();

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, shopName, setShopName, QStringLiteral("My Shop"))
    DRAVIK_FIELD(bool, backfilled, setBackfilled, false)
    DRAVIK_FIELD(bool, remindMe, setRemindMe, true)
    DRAVIK_FIELD(QString, greeting, setGreeting, QStringLiteral("Hello"))
    DRAVIK_FIELD(double, limit, setLimit, 10.5)
    DRAVIK_FIELD(qint64, keepCount, setKeepCount, 7)
    DRAVIK_FIELD(std::optional<QDateTime>, lastRun, setLastRun)
    DRAVIK_FIELD(QDateTime, since, setSince)
};

class Line;

// Orders and their lines are history, read by period and by owner, like sales and their lines.
// An order's lines also belong to an item, like a sale's lines to their products. Deleting an
// order deletes its lines; deleting an item leaves its lines without one.
class Order : public Record {
    DRAVIK_RECORD(Order)
    enum Links { L_lines };
    Order();
    explicit Order(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(double, total, setTotal, 0)
    DRAVIK_PERIOD_FIELD(placedAt, setPlacedAt)
    DRAVIK_TO_MANY(Line, lines, L_lines)
};

class Item : public Record {
    DRAVIK_RECORD(Item)
    enum Links { L_lines };
    Item();
    explicit Item(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_TO_MANY(Line, lines, L_lines)
};

// A line's return names the order it takes back, one way (as a movement names its sale).
class Line : public Record {
    DRAVIK_RECORD(Line)
    enum Links { L_order, L_item, L_returnOf };
    Line();
    explicit Line(const QString& name);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(double, quantity, setQuantity, 0)
    DRAVIK_TO_ONE(Order, order, setOrder, L_order)
    DRAVIK_TO_ONE(Item, item, setItem, L_item)
    DRAVIK_TO_ONE(Order, returnOf, setReturnOf, L_returnOf)
};

namespace TestEntities {
// Every test record type, in a fixed order.
Schema schema();
}
