#include "Persistence/ContextInternals.h"

// --- relationships ---------------------------------------------------------------------

void ModelContext::pushToCollection(Record* owner, std::vector<Record*>& coll, Record* r)
{
    coll.push_back(r);
    logUndo(
        [&coll, r] {
            for (auto it = coll.end(); it != coll.begin();) {
                --it;
                if (*it == r) {
                    coll.erase(it);
                    return;
                }
            }
        },
        &owner->entity());
    notifyType(owner->entity());
}

void ModelContext::eraseFromCollection(Record* owner, std::vector<Record*>& coll, Record* r)
{
    auto it = std::find(coll.begin(), coll.end(), r);
    if (it == coll.end())
        return;
    // Counted from the end: reading the stored members of a collection later puts them in front.
    const auto fromEnd = std::size_t(coll.end() - it) - 1;
    coll.erase(it);
    logUndo([&coll, r, fromEnd] { coll.insert(coll.end() - std::ptrdiff_t(std::min(fromEnd, coll.size())), r); }, &owner->entity());
    notifyType(owner->entity());
}

void ModelContext::setLink(Record* owner, int linkIndex, Record* target)
{
    resolveLink(owner->entity(), linkIndex);
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    Record*& slot = l.one(*owner);
    Record* old = slot;
    if (old == target)
        return;
    // A record outside this store, or one deleted from it, cannot be linked to.
    if (target && (target->m_context != this || target->isDeleted()))
        target = nullptr;
    if (old == target)
        return;
    if (l.inverse && old)
        eraseFromCollection(old, l.inverse->many(*old), owner);
    slot = target;
    logUndo([&slot, old] { slot = old; }, &owner->entity());
    if (l.inverse && target)
        pushToCollection(target, l.inverse->many(*target), owner);
    markChanged(owner, Record::Changed);
}

void ModelContext::addToMany(Record* owner, int linkIndex, Record* other)
{
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    if (!other || other->m_context != this || other->isDeleted())
        return;
    if (l.isManyToMany()) {
        auto& mine = l.many(*owner);
        if (std::find(mine.begin(), mine.end(), other) != mine.end())
            return;
        pushToCollection(owner, mine, other);
        pushToCollection(other, l.inverse->many(*other), owner);
        markChanged(l.ownsJoinTable ? owner : other, Record::LinksChanged);
        notifyType(owner->entity());
        notifyType(other->entity());
    } else if (l.inverse) {
        setLink(other, l.inverseIndex, owner);
    }
}

void ModelContext::removeFromMany(Record* owner, int linkIndex, Record* other)
{
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    if (!other)
        return;
    if (l.isManyToMany()) {
        auto& mine = l.many(*owner);
        if (std::find(mine.begin(), mine.end(), other) == mine.end())
            return;
        eraseFromCollection(owner, mine, other);
        eraseFromCollection(other, l.inverse->many(*other), owner);
        markChanged(l.ownsJoinTable ? owner : other, Record::LinksChanged);
        notifyType(owner->entity());
        notifyType(other->entity());
    } else if (l.inverse && l.inverse->one(*other) == owner) {
        setLink(other, l.inverseIndex, nullptr);
    }
}
