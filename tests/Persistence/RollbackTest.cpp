/*
 * Tests UnitOfWork and the context's full rollback. A unit marks a point in the context's pending
 * changes: its rollback() undoes only what happened after that point, restoring fields, inserts,
 * deletes, relationships and collection order, and its commit() saves, rolling back the unit and
 * rethrowing if the save throws. ModelContext::rollback() instead discards every change since the
 * last save. memorySnapshot and fileSnapshot compare whole states in memory and on disk.
 */
#include "Persistence/StoreTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The saved records that the tests go on to change directly.
struct Saved {
    Parent* mum;
    Parent* dad;
    Box* box;
};

// Builds and saves a graph with every relationship kind: three children of Mum, Rex owned by Dad,
// a box with tags t1 to t3, and a note about Dad.
Saved buildSaved(ModelContext& ctx)
{
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    auto* dad = ctx.create<Parent>(QStringLiteral("Dad"));
    for (const char* n : {"c1", "c2", "c3"})
        ctx.create<Child>(QString::fromLatin1(n), mum);
    auto* rex = ctx.create<Pet>(QStringLiteral("Rex"));
    rex->setOwner(dad);
    auto* box = ctx.create<Box>(QStringLiteral("box"));
    for (const char* n : {"t1", "t2", "t3"})
        box->addTag(ctx.create<Tag>(QString::fromLatin1(n)));
    ctx.create<Note>(QStringLiteral("n"))->setAbout(dad);
    ctx.save();
    return {mum, dad, box};
}

// Changes of every kind: inserts, field changes, deletes, relationship changes and reordering.
void changeEverything(ModelContext& ctx, const Saved& s)
{
    auto* gran = ctx.create<Parent>(QStringLiteral("Gran"));
    ctx.create<Child>(QStringLiteral("new child"), gran);
    s.mum->setName(QStringLiteral("Mother"));
    s.mum->setNote(QStringLiteral("note"));
    s.mum->setAmount(12.25);
    // children()[1] is c2; after its removal children()[0] is still c1, which then moves to Gran.
    ctx.remove(s.mum->children()[1]);          // from the middle
    s.mum->children()[0]->setParent(gran);     // moves c1
    // Rex is the only saved pet, so fetch()[0] is Rex; it moves from Dad to Mum before Dad is
    // deleted.
    ctx.fetch<Pet>()[0]->setOwner(s.mum);
    // In the saved order tags[0] is t1 and tags[1] is t2.
    auto tags = s.box->tags().toVector();
    s.box->removeTag(tags[0]);
    s.box->addTag(tags[0]);                    // t1 now last
    ctx.remove(tags[1]);                       // many-to-many delete
    ctx.remove(s.dad);                         // nullifies Rex (already moved) and the note's target reads none
    ctx.create<Pet>(QStringLiteral("Tom"))->setOwner(gran);
}

} // namespace

TEST(Rollback, UnitOfWorkUndoesExactlyItsOwnChanges)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    const Saved s = buildSaved(ctx);

    // Edits made before the unit began stay pending.
    s.mum->setRank(5);
    auto* early = ctx.create<Pet>(QStringLiteral("early"));
    s.box->removeTag(s.box->tags()[2]);
    const QStringList before = memorySnapshot(ctx);

    UnitOfWork unit(ctx);
    changeEverything(ctx, s);
    // early was inserted before the unit but renamed inside it; rollback keeps the record and
    // undoes only the rename.
    early->setName(QStringLiteral("early, renamed"));
    ASSERT_NE(memorySnapshot(ctx), before);
    unit.rollback();

    EXPECT_EQ(memorySnapshot(ctx), before);
    EXPECT_EQ(s.mum->rank(), 5);
    EXPECT_EQ(early->name(), QStringLiteral("early"));
    // The edits made before the unit are still pending, so the context still has changes.
    EXPECT_TRUE(ctx.hasChanges());

    // Saving the restored state and reopening shows the file ends up matching memory, with nothing
    // of the undone changes written.
    ctx.save();
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), before);
}

TEST(Rollback, UnitOfWorkRestoresCollectionOrder)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    const Saved s = buildSaved(ctx);
    auto childNames = [&] {
        QStringList out;
        for (Child* c : s.mum->children())
            out << c->name();
        return out;
    };
    auto tagNames = [&] {
        QStringList out;
        for (Tag* t : s.box->tags())
            out << t->name();
        return out;
    };
    UnitOfWork unit(ctx);
    // Removes c1, moves c2 to Dad and then back, so it is now last: Mum's list reads c3, c2.
    ctx.remove(s.mum->children()[0]);
    s.mum->children()[0]->setParent(s.dad);
    EXPECT_EQ(childNames(), (QStringList{"c3"}));
    s.dad->children()[0]->setParent(s.mum);  // c2 returns, now last
    // tags()[1] is t2, and fetch<Tag>()[1] is t2 again, so adding it back puts it last: t1, t3,
    // t2.
    s.box->removeTag(s.box->tags()[1]);
    s.box->addTag(ctx.fetch<Tag>()[1]);
    EXPECT_EQ(childNames(), (QStringList{"c3", "c2"}));
    EXPECT_EQ(tagNames(), (QStringList{"t1", "t3", "t2"}));
    // Rollback restores each collection's original order, not just its members.
    unit.rollback();
    EXPECT_EQ(childNames(), (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(tagNames(), (QStringList{"t1", "t2", "t3"}));
}

TEST(Rollback, AFailedCommitRollsBackTheUnitAndRethrows)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    const Saved s = buildSaved(ctx);
    s.dad->setName(QStringLiteral("Father"));  // another screen's pending edit
    const QStringList before = memorySnapshot(ctx);
    const QStringList fileBefore = fileSnapshot(store.path());

    UnitOfWork unit(ctx);
    changeEverything(ctx, s);
    // Makes the save fail at its third statement, partway through writing, so the commit must undo
    // both the file transaction and the unit's changes in memory.
    ctx.failNextSaveAtStatement(3);
    EXPECT_THROW(unit.commit(), StoreError);
    EXPECT_EQ(memorySnapshot(ctx), before);
    // Neither memory nor file changed; Father, edited before the unit, is still pending and is
    // saved below.
    EXPECT_EQ(fileSnapshot(store.path()), fileBefore);

    ctx.save();
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), before);
    EXPECT_EQ(store.ctx().count<Parent>(FetchDescriptor<Parent>{}.where("name", QStringLiteral("Father"))), 1);
}

TEST(Rollback, ACommittedUnitIsSavedAndALaterRollbackLeavesIt)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    const Saved s = buildSaved(ctx);
    UnitOfWork unit(ctx);
    changeEverything(ctx, s);
    unit.commit();
    const QStringList committed = memorySnapshot(ctx, MemberOrder::ByKey);
    EXPECT_FALSE(ctx.hasChanges());
    // Once committed, neither the unit's rollback nor the context's has anything to undo.
    unit.rollback();
    ctx.rollback();
    EXPECT_EQ(memorySnapshot(ctx, MemberOrder::ByKey), committed);
    // A child moved to another parent reads back by age there, so compare members regardless of order.
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx(), MemberOrder::ByKey), committed);
}

TEST(Rollback, FullRollbackDiscardsEveryPendingChange)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    const Saved s = buildSaved(ctx);
    const QStringList saved = memorySnapshot(ctx);
    const QStringList fileBefore = fileSnapshot(store.path());

    // With no unit, rollback discards this rank change as well as every edit of changeEverything.
    s.mum->setRank(9);
    changeEverything(ctx, s);
    auto* gran = ctx.first<Parent>(FetchDescriptor<Parent>{}.where("name", QStringLiteral("Gran")));
    ASSERT_NE(gran, nullptr);
    ctx.rollback();

    EXPECT_EQ(memorySnapshot(ctx), saved);
    EXPECT_FALSE(ctx.hasChanges());
    // Gran, inserted since the save, leaves the context, and Dad, deleted since then, comes back.
    EXPECT_FALSE(gran->isInserted());
    EXPECT_FALSE(s.dad->isDeleted());
    // Saving after a full rollback writes nothing new: the file matches the earlier snapshot.
    ctx.save();
    EXPECT_EQ(fileSnapshot(store.path()), fileBefore);
}

TEST(Rollback, UnsavedRecordsAndChangesOfANeverSavedStoreRollBack)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    // Created before the unit and never saved; the unit's rollback must undo the rename and the
    // removal, child included, while keeping these unsaved inserts.
    auto* p = ctx.create<Parent>(QStringLiteral("P"));
    ctx.create<Child>(QStringLiteral("c"), p);
    UnitOfWork unit(ctx);
    p->setName(QStringLiteral("Q"));
    ctx.remove(p);
    unit.rollback();
    EXPECT_EQ(ctx.count<Child>(), 1);
    EXPECT_EQ(p->name(), QStringLiteral("P"));
    EXPECT_EQ(p->children().size(), 1u);
    // A full rollback with no earlier save drops the inserts themselves, leaving nothing to write.
    ctx.rollback();
    EXPECT_EQ(ctx.count<Parent>(), 0);
    EXPECT_EQ(ctx.count<Child>(), 0);
    ctx.save();
    store.reopen();
    EXPECT_EQ(store.ctx().count<Parent>(), 0);
}

TEST(Rollback, AUnitStillUndoesItsOwnChangesAfterEverythingWasRolledBackMeanwhile)
{
    // Cases: what else happens inside the unit before its own later changes.
    struct Case {
        const char* name;
        std::function<void(ModelContext&)> meanwhile;
    };
    const std::vector<Case> cases{
        {"rollback of everything", [](ModelContext& ctx) { ctx.rollback(); }},
        {"save", [](ModelContext& ctx) { ctx.save(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestStore store;
        ModelContext& ctx = store.ctx();
        ctx.create<Pet>(QStringLiteral("kept"));
        ctx.save();
        ctx.create<Pet>(QStringLiteral("pending before the unit"));  // another screen's edit

        UnitOfWork unit(ctx);
        // Whatever this step does, before is taken after it, so the unit's rollback must return
        // exactly to that point.
        c.meanwhile(ctx);
        const QStringList before = memorySnapshot(ctx);
        Pet* mine = ctx.create<Pet>(QStringLiteral("mine"));
        mine->setName(QStringLiteral("mine, renamed"));
        ctx.first<Pet>()->setName(QStringLiteral("kept, renamed"));
        unit.rollback();

        EXPECT_EQ(memorySnapshot(ctx), before);
        // After either step nothing was pending, so undoing the unit's own changes leaves no
        // changes at all.
        EXPECT_FALSE(ctx.hasChanges());
    }
}
