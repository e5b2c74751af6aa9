/*
 * Checks the order in which records come back when a type has not yet been read from a reopened
 * store. Records created or saved before that load follow the stored ones, and saved ones are
 * never read twice. To-many collections list members in the order they were attached while in
 * memory, but by creation after a reopen. Many-to-many pairs keep the order they were added from
 * either side. Storage keys only grow, even after deletes, reopens and rollbacks.
 */
#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>

TEST(LoadOrder, RecordsInsertedBeforeTheirTypeIsLoadedComeAfterTheStoredOnes)
{
    TestStore store;
    for (const char* n : {"s1", "s2", "s3"})
        store.ctx().create<Pet>(QString::fromLatin1(n));
    store.ctx().save();
    store.reopen();
    ModelContext& ctx = store.ctx();

    // After a reopen the Pet type is not loaded, and creating records does not load it either.
    ASSERT_FALSE(ctx.isLoaded(Pet::entityDescriptor()));
    ctx.create<Pet>(QStringLiteral("new1"));
    ctx.create<Pet>(QStringLiteral("new2"));
    EXPECT_FALSE(ctx.isLoaded(Pet::entityDescriptor()));
    // The fetch loads the type: the stored s1, s2, s3 come first, then the unsaved records in
    // creation order.
    EXPECT_EQ(names(ctx.fetch<Pet>()), (QStringList{"s1", "s2", "s3", "new1", "new2"}));
}

TEST(LoadOrder, RecordsSavedBeforeTheirTypeIsLoadedAreNotReadTwice)
{
    TestStore store;
    store.ctx().create<Pet>(QStringLiteral("stored"));
    store.ctx().save();
    store.reopen();
    ModelContext& ctx = store.ctx();

    Pet* fresh = ctx.create<Pet>(QStringLiteral("fresh"));
    // fresh is saved while Pet is still unloaded. Its row is already in the file, so the load must
    // match it to the existing object instead of adding a copy. That is why the last element is
    // the same pointer and the count is 2.
    ctx.save();
    ASSERT_FALSE(ctx.isLoaded(Pet::entityDescriptor()));
    auto pets = ctx.fetch<Pet>();
    EXPECT_EQ(names(pets), (QStringList{"stored", "fresh"}));
    EXPECT_EQ(pets.back(), fresh);
    EXPECT_EQ(ctx.count<Pet>(), 2);
}

TEST(LoadOrder, ChildrenAddedBeforeTheirTypeIsLoadedJoinTheStoredChildren)
{
    TestStore store;
    auto* mum = store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().create<Child>(QStringLiteral("old1"), mum);
    store.ctx().create<Child>(QStringLiteral("old2"), mum);
    store.ctx().save();
    store.reopen();
    ModelContext& ctx = store.ctx();

    Parent* m = ctx.first<Parent>();
    ASSERT_FALSE(ctx.isLoaded(Child::entityDescriptor()));
    // older is created before new but attached to the parent after it. In memory the order follows
    // attachment (new, older). After save and reopen it follows creation (older, new).
    auto* older = ctx.create<Child>(QStringLiteral("older"), nullptr);
    ctx.create<Child>(QStringLiteral("new"), m);
    older->setParent(m);  // added after "new"
    ASSERT_FALSE(ctx.isLoaded(Child::entityDescriptor()));
    EXPECT_EQ(names(m->children()), (QStringList{"old1", "old2", "new", "older"}));
    ctx.save();
    store.reopen();
    EXPECT_EQ(names(store.ctx().first<Parent>()->children()), (QStringList{"old1", "old2", "older", "new"}));
}

TEST(LoadOrder, CollectionsKeepTheirOrderAcrossSaveAndReopen)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    ctx.create<Parent>(QStringLiteral("Dad"));
    for (const char* n : {"line 1", "line 2", "line 3", "line 4", "line 5"})
        ctx.create<Child>(QString::fromLatin1(n), mum);
    std::vector<Tag*> tags;
    for (const char* n : {"t1", "t2", "t3", "t4"})
        tags.push_back(ctx.create<Tag>(QString::fromLatin1(n)));
    auto* b1 = ctx.create<Box>(QStringLiteral("b1"));
    auto* b2 = ctx.create<Box>(QStringLiteral("b2"));
    // The side that stores the pairs keeps the order they were added in.
    for (int i : {3, 0, 2, 1})
        b1->addTag(tags[std::size_t(i)]);
    b2->addTag(tags[1]);

    // The snapshot is taken before saving, so the comparison after reopen covers every record and
    // collection order at once.
    const QStringList inMemory = memorySnapshot(ctx);
    EXPECT_EQ(names(mum->children()), (QStringList{"line 1", "line 2", "line 3", "line 4", "line 5"}));
    // Tags are added in index order 3, 0, 2, 1, which is t4, t1, t3, t2.
    EXPECT_EQ(names(b1->tags()), (QStringList{"t4", "t1", "t3", "t2"}));
    EXPECT_EQ(names(tags[1]->boxes()), (QStringList{"b1", "b2"}));
    ctx.save();
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), inMemory);
    // Reading from the other side first gives the same order.
    store.reopen();
    // This second reopen leaves both types unloaded, and Tag is read first. fetch<Tag>()[1] is t2,
    // whose boxes are b1 then b2.
    Tag* t2 = store.ctx().fetch<Tag>()[1];
    EXPECT_EQ(names(t2->boxes()), (QStringList{"b1", "b2"}));
    EXPECT_EQ(names(store.ctx().fetch<Box>()[0]->tags()), (QStringList{"t4", "t1", "t3", "t2"}));
}

TEST(LoadOrder, AMemberAddedLaterComesLastUntilReopenedThenByAge)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    auto* dad = ctx.create<Parent>(QStringLiteral("Dad"));
    auto* early = ctx.create<Child>(QStringLiteral("early"), dad);
    ctx.create<Child>(QStringLiteral("late"), mum);
    // early is created before late but moves to mum after late was attached. So mum lists late
    // first until the reopen puts early, the older record, first.
    early->setParent(mum);
    EXPECT_EQ(names(mum->children()), (QStringList{"late", "early"}));
    ctx.save();
    store.reopen();
    EXPECT_EQ(names(store.ctx().first<Parent>()->children()), (QStringList{"early", "late"}));
}

TEST(LoadOrder, StorageKeysAreNeverReused)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    ctx.create<Pet>(QStringLiteral("a"));
    Pet* last = ctx.create<Pet>(QStringLiteral("b"));
    ctx.save();
    // highest is the key of b, the last record saved.
    const qint64 highest = last->storageKey();
    ctx.remove(last);
    ctx.save();
    store.reopen();
    Pet* next = store.ctx().create<Pet>(QStringLiteral("c"));
    // Deleting b and reopening does not free its key: c gets a larger one.
    EXPECT_GT(next->storageKey(), highest);
    store.ctx().save();
    store.reopen();
    // Only a and c remain, so back() is c, whose key is exactly one above b's.
    EXPECT_EQ(store.ctx().fetch<Pet>().back()->storageKey(), highest + 1);

    // Keys handed out to records whose insertion was rolled back are not handed out again either.
    Pet* dropped = store.ctx().create<Pet>(QStringLiteral("dropped"));
    // The key was handed out at creation, before any save, and rolling back the insert does not
    // make it available again.
    const qint64 droppedKey = dropped->storageKey();
    store.ctx().rollback();
    EXPECT_GT(store.ctx().create<Pet>(QStringLiteral("d"))->storageKey(), droppedKey);
}
