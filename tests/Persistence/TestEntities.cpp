#include "Persistence/TestEntities.h"

#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

Parent::Parent() { m_id = newId(); m_createdAt = Clock::now(); }
Parent::Parent(const QString& name) : Parent() { m_name = name; }

const EntityDescriptor& Parent::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Parent>("Parent")
        .attr("id", &Parent::m_id)
        .attr("name", &Parent::m_name)
        .attr("note", &Parent::m_note)
        .attr("amount", &Parent::m_amount, 0.0)
        .attr("rank", &Parent::m_rank, qint64(0))
        .attr("createdAt", &Parent::m_createdAt, Value(), true)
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
    setParent(parent);
}

const EntityDescriptor& Child::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Child>("Child")
        .attr("id", &Child::m_id)
        .attr("name", &Child::m_name)
        .toOne<Parent>("parent", &Child::m_parent, "children")
        .build();
    return e;
}

Pet::Pet() { m_id = newId(); }
Pet::Pet(const QString& name) : Pet() { m_name = name; }

const EntityDescriptor& Pet::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Pet>("Pet")
        .attr("id", &Pet::m_id)
        .attr("name", &Pet::m_name)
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
        .attr("id", &Box::m_id)
        .attr("name", &Box::m_name)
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
        .attr("id", &Tag::m_id)
        .attr("name", &Tag::m_name)
        .toMany<Box>("boxes", &Tag::m_boxes, "tags", DeleteRule::Nullify)
        .build();
    return e;
}

Note::Note() { m_id = newId(); }
Note::Note(const QString& text) : Note() { m_text = text; }

const EntityDescriptor& Note::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Note>("Note")
        .attr("id", &Note::m_id)
        .attr("text", &Note::m_text)
        .toOne<Parent>("about", &Note::m_about)
        .build();
    return e;
}

Sample::Sample() { m_id = newId(); }

const EntityDescriptor& Sample::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Sample>("Sample")
        .attr("id", &Sample::m_id)
        .attr("text", &Sample::m_text)
        .attr("maybeText", &Sample::m_maybeText)
        .attr("number", &Sample::m_number, 0.0)
        .attr("maybeNumber", &Sample::m_maybeNumber)
        .attr("count", &Sample::m_count, qint64(0))
        .attr("flag", &Sample::m_flag, false)
        .attr("bytes", &Sample::m_bytes)
        .attr("maybeBytes", &Sample::m_maybeBytes)
        .attr("when", &Sample::m_when)
        .attr("maybeWhen", &Sample::m_maybeWhen)
        .attr("otherId", &Sample::m_otherId)
        .build();
    return e;
}

Prefs::Prefs() { m_id = newId(); m_since = Clock::now(); }

const EntityDescriptor& Prefs::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Prefs>("Prefs")
        .attr("id", &Prefs::m_id)
        .attr("shopName", &Prefs::m_shopName, QStringLiteral("My Shop"))
        .attr("backfilled", &Prefs::m_backfilled, false)
        .attr("remindMe", &Prefs::m_remindMe, true)
        .attr("greeting", &Prefs::m_greeting, QStringLiteral("Hello"))
        .attr("limit", &Prefs::m_limit, 10.5)
        .attr("keepCount", &Prefs::m_keepCount, qint64(7))
        .attr("lastRun", &Prefs::m_lastRun)
        .attr("since", &Prefs::m_since, Value(), true)
        .build();
    return e;
}

Order::Order() { m_id = newId(); }
Order::Order(const QString& name) : Order() { m_name = name; }

const EntityDescriptor& Order::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Order>("Order")
        .history()
        .attr("id", &Order::m_id)
        .attr("name", &Order::m_name)
        .attr("total", &Order::m_total, 0.0)
        .attr("placedAt", &Order::m_placedAt)
        .indexed()
        .toMany<Line>("lines", &Order::m_lines, "order", DeleteRule::Cascade)
        .build();
    return e;
}

Item::Item() { m_id = newId(); }
Item::Item(const QString& name) : Item() { m_name = name; }

const EntityDescriptor& Item::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Item>("Item")
        .attr("id", &Item::m_id)
        .attr("name", &Item::m_name)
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
        .attr("id", &Line::m_id)
        .attr("name", &Line::m_name)
        .attr("quantity", &Line::m_quantity, 0.0)
        .toOne<Order>("order", &Line::m_order, "lines")
        .toOne<Item>("item", &Line::m_item, "lines")
        .toOne<Order>("returnOf", &Line::m_returnOf)
        .build();
    return e;
}

Schema TestEntities::schema()
{
    return Schema{{&Parent::entityDescriptor(), &Child::entityDescriptor(), &Pet::entityDescriptor(), &Box::entityDescriptor(),
                   &Tag::entityDescriptor(), &Note::entityDescriptor(), &Sample::entityDescriptor(), &Prefs::entityDescriptor(),
                   &Order::entityDescriptor(), &Item::entityDescriptor(), &Line::entityDescriptor()},
                  1, 0, 0};
}
