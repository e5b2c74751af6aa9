/*
 * Keeps both ends of a link between records in step in memory. setLink changes a to-one slot and
 * moves the owner from the old target's inverse collection to the new one. addToMany and
 * removeFromMany either edit both many-to-many collections or hand off to setLink on the other
 * record. Each edit logs an undo closure that restores the slot, the collection position and the
 * per-link m_moved and m_unplaced bits. A record with an m_unplaced bit is not yet in its target's
 * collection, and placeUnplaced later inserts it among the stored members, which stay sorted by
 * key ahead of members linked in memory.
 */
#include "Persistence/ContextInternals.h"

// --- relationships ---------------------------------------------------------------------

void ModelContext::placeStoredMember(std::vector<Record*>& coll, Record* r, int memberLink)
{
    const quint8 bit = quint8(1u << memberLink);
    // Stored members come first, by key; members that joined in memory follow them.
    auto before = [bit](const Record* x, const Record* y) { return !(x->m_moved & bit) && x->m_key < y->m_key; };
    if (coll.empty() || before(coll.back(), r)) {
        coll.push_back(r);
        return;
    }
    // Moved members never count as before r, so r lands after the last stored member with a
    // smaller key. Example: with stored keys 3 and 7 followed by a moved member, inserting stored
    // key 5 gives index 1, and key 9 gives index 2, ahead of the moved one.
    coll.insert(std::lower_bound(coll.begin(), coll.end(), r, before), r);
}

void ModelContext::placeUnplaced(Record* r, Filing filing, const Record* owner)
{
    if (!r->m_unplaced || r->m_context != this || r->isDeleted())
        return;  // a deleted one comes back by a rollback as it was: still left out
    const EntityDescriptor& e = r->entity();
    const bool allRead = store(e).loaded;
    // m_unplaced is one byte, so only the first eight links can carry a deferred placement.
    for (std::size_t i = 0; i < e.links.size() && i < 8; ++i) {
        const quint8 bit = quint8(1u << i);
        if (!(r->m_unplaced & bit))
            continue;
        const LinkDescriptor& l = e.links[i];
        Record* t = l.one(*r);
        // A deferred member is placed when it has no target or inverse, or when the filing mode
        // allows it. Under Complete, that means the whole type has been read or the target's
        // inverse collection is marked complete; otherwise its bit stays set for a later call.
        const bool place = !t || !l.inverse || filing == Filing::All || (filing == Filing::Owner && t == owner)
                           || (filing == Filing::Complete && (allRead || (t->m_complete & (1u << l.inverseIndex))));
        if (!place)
            continue;
        r->m_unplaced &= quint8(~bit);
        if (t && l.inverse)
            placeStoredMember(l.inverse->many(*t), r, int(i));
    }
}

void ModelContext::leaveUnplaced(Record* owner)
{
    // old's collection never held owner, so nothing is erased; old is still touched and its type
    // notified.
    logUndo([] {}, &owner->entity());
    touch(owner);
    notifyType(owner->entity());
}

void ModelContext::pushToCollection(Record* owner, std::vector<Record*>& coll, Record* r, int memberLink)
{
    Q_UNUSED(memberLink);
    coll.push_back(r);
    logUndo(
        [&coll, r] {
            // Scanning back from the end removes the last occurrence, the one this push appended.
            for (auto it = coll.end(); it != coll.begin();) {
                --it;
                if (*it == r) {
                    coll.erase(it);
                    return;
                }
            }
        },
        &owner->entity());
    touch(owner);
    notifyType(owner->entity());
}

void ModelContext::eraseFromCollection(Record* owner, std::vector<Record*>& coll, Record* r, int memberLink)
{
    auto it = std::find(coll.begin(), coll.end(), r);
    if (it == coll.end())
        return;
    // A member that joined in memory goes back to its place counted from the end (members read
    // from the file meanwhile go before it); a stored member goes back among the stored ones.
    const auto fromEnd = std::size_t(coll.end() - it) - 1;
    coll.erase(it);
    logUndo(
        [&coll, r, fromEnd, memberLink] {
            // A negative memberLink always restores by position from the end.
            if (memberLink >= 0 && !(r->m_moved & (1u << memberLink)))
                placeStoredMember(coll, r, memberLink);
            else
                coll.insert(coll.end() - std::ptrdiff_t(std::min(fromEnd, coll.size())), r);
        },
        &owner->entity());
    touch(owner);
    notifyType(owner->entity());
}

void ModelContext::setLink(Record* owner, int linkIndex, Record* target)
{
    // Resolving first means old reflects any waiting reference rather than an unresolved slot.
    resolveLink(owner, linkIndex);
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
    if (l.inverse && old) {
        // An unplaced owner was never added to old's collection.
        if (owner->m_unplaced & (1u << linkIndex)) {
            leaveUnplaced(old);
        } else {
            eraseFromCollection(old, l.inverse->many(*old), owner, linkIndex);
        }
    }
    slot = target;
    const quint8 moved = owner->m_moved;
    const quint8 bit = quint8(1u << linkIndex);
    const quint8 wasUnplaced = owner->m_unplaced & bit;
    if (l.inverse) {
        owner->m_moved |= quint8(1u << linkIndex);  // from now on it comes after the stored members
        owner->m_unplaced &= quint8(~bit);
    }
    logUndo(
        [this, &slot, old, owner, moved, bit, wasUnplaced] {
            slot = old;
            owner->m_moved = moved;
            // Only this link's: another may have been placed meanwhile.
            owner->m_unplaced = quint8((owner->m_unplaced & ~bit) | wasUnplaced);
            // The restored unplaced bit may now be placeable, so placement is retried.
            placeUnplaced(owner, Filing::Complete);
        },
        &owner->entity());
    if (l.inverse && target)
        pushToCollection(target, l.inverse->many(*target), owner, linkIndex);
    markChanged(owner, Record::Changed);
}

void ModelContext::addToMany(Record* owner, int linkIndex, Record* other)
{
    const LinkDescriptor& l = owner->entity().links[std::size_t(linkIndex)];
    if (!other || other->m_context != this || other->isDeleted())
        return;
    if (l.isManyToMany()) {
        auto& mine = l.many(*owner);
        // Only the owner's side is checked for a duplicate; both sides are then pushed.
        if (std::find(mine.begin(), mine.end(), other) != mine.end())
            return;
        pushToCollection(owner, mine, other);
        pushToCollection(other, l.inverse->many(*other), owner);
        // The LinksChanged flag goes on whichever record owns the join table.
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
