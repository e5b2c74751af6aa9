/*
 * Implements Record's undo and change hooks, field reading and relationship access. Once the
 * record is in a context, every link read or change goes through that context's resolveLink,
 * ensureCollection, setLink, addToMany or removeFromMany. Before insertion, the members are read
 * and edited directly through the entity's LinkDescriptor.
 */
#include "Persistence/ContextInternals.h"

// --- Record ------------------------------------------------------------------------------

void Record::recordUndo(std::function<void()> undo) { m_context->logUndo(std::move(undo), &entity()); }

void Record::markChanged() { m_context->markChanged(this, Changed); }

Value Record::valueOf(const QString& field) const
{
    const EntityDescriptor& e = entity();
    if (const AttributeDescriptor* a = e.attribute(field))
        return a->get(*this);
    // A to-one relationship reads as its linked record. An unknown name or a to-many relationship
    // gives an empty Value.
    if (const LinkDescriptor* l = e.link(field); l && l->kind == LinkDescriptor::ToOne)
        return Value(linkedRecord(e.linkIndex(field)));
    return Value();
}

int Record::checkedLinkIndex(const EntityDescriptor& e, const char* name, int declared)
{
    const int i = e.linkIndex(QString::fromLatin1(name));
    // A mismatch stops the program, since every later access by that index would reach the wrong
    // relationship.
    if (i != declared)
        qFatal("%s.%s is declared as relationship %d but registered as %d", qPrintable(e.name), name, declared, i);
    return i;
}

Record* Record::linkedRecord(int link) const
{
    // The context first fills the link if it is not in memory yet, so the raw member read next is
    // current.
    if (m_context)
        m_context->resolveLink(const_cast<Record*>(this), link);
    const LinkDescriptor& l = entity().links[std::size_t(link)];
    Record* t = l.one(const_cast<Record&>(*this));
    if (t && t->isDeleted())
        return nullptr;  // a one-way reference to a deleted record reads as none
    if (t && m_context && t->m_context != m_context)
        return nullptr;  // its insertion was rolled back
    return t;
}

void Record::setLinkedRecord(int link, Record* target)
{
    if (m_context) {
        m_context->setLink(this, link, target);
        return;
    }
    entity().links[std::size_t(link)].one(*this) = target;
}

const std::vector<Record*>& Record::linkedRecords(int link) const
{
    const LinkDescriptor& l = entity().links[std::size_t(link)];
    // The context makes sure the collection is filled before its vector is returned.
    if (m_context)
        m_context->ensureCollection(const_cast<Record*>(this), link);
    return l.many(const_cast<Record&>(*this));
}

void Record::addLinkedRecord(int link, Record* other)
{
    if (!other)
        return;
    if (m_context) {
        m_context->addToMany(this, link, other);
        return;
    }
    const LinkDescriptor& l = entity().links[std::size_t(link)];
    auto& mine = l.many(*this);
    // Adding a record already in the collection leaves it unchanged.
    if (std::find(mine.begin(), mine.end(), other) == mine.end())
        mine.push_back(other);
    // For records outside any context, the inverse to-one is set here so both sides agree. An
    // inserted `other` is left as it is.
    if (l.inverse && l.inverse->kind == LinkDescriptor::ToOne && !other->m_context)
        l.inverse->one(*other) = this;
}

void Record::removeLinkedRecord(int link, Record* other)
{
    if (m_context) {
        m_context->removeFromMany(this, link, other);
        return;
    }
    auto& mine = entity().links[std::size_t(link)].many(*this);
    // Removes every occurrence of `other`. The inverse side is not touched here.
    mine.erase(std::remove(mine.begin(), mine.end(), other), mine.end());
}
