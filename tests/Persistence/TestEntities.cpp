/*
 * Builds the entity descriptor of each test record type and lists them all in
 * TestEntities::schema. Each builder chain names the type, adds its fields, then adds its links.
 * The links are declared in the same order as the type's Links enum, whose values the add and
 * remove helpers pass to addLinkedRecord and removeLinkedRecord. A link declared with an inverse
 * name pairs with the matching link on the other type; one without an inverse name is one-way.
 */
#include "Persistence/TestEntities.h"

#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

// Every constructor assigns a fresh id. Parent and Prefs also stamp a time from Clock.
Parent::Parent() { m_id = newId(); m_createdAt = Clock::now(); }
// Delegates to the default constructor, so the named form also gets an id and a creation time.
Parent::Parent(const QString& name) : Parent() { m_name = name; }

const EntityDescriptor& Parent::entityDescriptor()
{
    // A function-local static, built on the first call; later calls return the same descriptor.
    static const EntityDescriptor e = EntityBuilder<Parent>("Parent")
        .fields()
        .toMany<Child>("children", &Parent::m_children, "parent", DeleteRule::Cascade)
        .toMany<Pet>("pets", &Parent::m_pets, "owner", DeleteRule::Nullify)
        .build();
    return e;
}

void Parent::addPet(Pet* p) { addLinkedRecord(L_pets, p); }
void Parent::removePet(Pet* p) { removeLinkedRecord(L_pets, p); }

Child::Child() { m_id = newId(); }
Child::Child(const QString& name, Parent* parent) : Child()
{
    m_name = name;
    // The parent is set through the setter, like every other link here, not by writing the field
    // directly.
    setParent(parent);
}

const EntityDescriptor& Child::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Child>("Child")
        .fields()
        .toOne<Parent>("parent", &Child::m_parent, "children")
        .build();
    return e;
}

Pet::Pet() { m_id = newId(); }
Pet::Pet(const QString& name) : Pet() { m_name = name; }

const EntityDescriptor& Pet::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Pet>("Pet")
        .fields()
        .toOne<Parent>("owner", &Pet::m_owner, "pets")
        .toOne<Child>("sitter", &Pet::m_sitter)
        .build();
    return e;
}

Box::Box() { m_id = newId(); }
Box::Box(const QString& name) : Box() { m_name = name; }
void Box::addTag(Tag* t) { addLinkedRecord(L_tags, t); }
void Box::removeTag(Tag* t) { removeLinkedRecord(L_tags, t); }

const EntityDescriptor& Box::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Box>("Box")
        .fields()
        .toMany<Tag>("tags", &Box::m_tags, "boxes", DeleteRule::Nullify, true)
        .build();
    return e;
}

Tag::Tag() { m_id = newId(); }
Tag::Tag(const QString& name) : Tag() { m_name = name; }
void Tag::addBox(Box* b) { addLinkedRecord(L_boxes, b); }
void Tag::removeBox(Box* b) { removeLinkedRecord(L_boxes, b); }

const EntityDescriptor& Tag::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Tag>("Tag")
        .fields()
        .toMany<Box>("boxes", &Tag::m_boxes, "tags", DeleteRule::Nullify)
        .build();
    return e;
}

Note::Note() { m_id = newId(); }
Note::Note(const QString& text) : Note() { m_text = text; }

const EntityDescriptor& Note::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Note>("Note")
        .fields()
        .toOne<Parent>("about", &Note::m_about)
        .build();
    return e;
}

Sample::Sample() { m_id = newId(); }

const EntityDescriptor& Sample::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Sample>("Sample")
        .fields()
        .build();
    return e;
}

Prefs::Prefs() { m_id = newId(); m_since = Clock::now(); }

const EntityDescriptor& Prefs::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Prefs>("Prefs")
        .fields()
        .build();
    return e;
}

Order::Order() { m_id = newId(); }
Order::Order(const QString& name) : Order() { m_name = name; }

const EntityDescriptor& Order::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Order>("Order")
        .history()
        .fields()
        .toMany<Line>("lines", &Order::m_lines, "order", DeleteRule::Cascade)
        .build();
    return e;
}

Item::Item() { m_id = newId(); }
Item::Item(const QString& name) : Item() { m_name = name; }

const EntityDescriptor& Item::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Item>("Item")
        .fields()
        .toMany<Line>("lines", &Item::m_lines, "item", DeleteRule::Nullify)
        .build();
    return e;
}

Line::Line() { m_id = newId(); }
Line::Line(const QString& name) : Line() { m_name = name; }

const EntityDescriptor& Line::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Line>("Line")
        .history()
        .fields()
        .toOne<Order>("order", &Line::m_order, "lines")
        .toOne<Item>("item", &Line::m_item, "lines")
        .toOne<Order>("returnOf", &Line::m_returnOf)
        .build();
    return e;
}

Schema TestEntities::schema()
{
    // memorySnapshot walks the entities in this order, so snapshot line order depends on it.
    return Schema{{&Parent::entityDescriptor(), &Child::entityDescriptor(), &Pet::entityDescriptor(), &Box::entityDescriptor(),
                   &Tag::entityDescriptor(), &Note::entityDescriptor(), &Sample::entityDescriptor(), &Prefs::entityDescriptor(),
                   &Order::entityDescriptor(), &Item::entityDescriptor(), &Line::entityDescriptor()},
                  1, 0, 0};
}
