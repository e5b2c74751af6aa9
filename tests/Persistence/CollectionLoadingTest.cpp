/*
 * Covers reading a to-many collection from a store where nothing has been read yet. The Family
 * fixture saves two parents with interleaved children, then reopens so that nothing is in memory.
 * isLoaded tells whether the whole Child type has been read. Across the tests this checks that the
 * type stays unread after one collection is read, that the same objects come back on later reads
 * and on a full fetch, that unsaved members are added at the end, that edits, deletes and
 * rollbacks work on members read this way, and that a delete still cascades. Many-to-many
 * collections and walking every parent's collection both end with the whole type read.
 */
#include "Persistence/StoreTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

// Reading one record's to-many collection before its members' type is loaded reads just those
// members; the store then behaves exactly as if the whole type had been read.
namespace {

// Mum with three children, Dad with two; reopened with nothing read.
struct Family {
    TestStore store;

    // Children are created interleaved as m1, d1, m2, d2, m3, so each parent's order differs from
    // the order in which the type is stored.
    Family()
    {
        ModelContext& ctx = store.ctx();
        auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
        auto* dad = ctx.create<Parent>(QStringLiteral("Dad"));
        ctx.create<Child>(QStringLiteral("m1"), mum);
        ctx.create<Child>(QStringLiteral("d1"), dad);
        ctx.create<Child>(QStringLiteral("m2"), mum);
        ctx.create<Child>(QStringLiteral("d2"), dad);
        ctx.create<Child>(QStringLiteral("m3"), mum);
        ctx.save();
        // Reopening drops everything held in memory, so each test starts with no type read.
        store.reopen();
    }

    ModelContext& ctx() { return store.ctx(); }
    // Finds a parent through a name filter, which reads Parent records and not their children.
    Parent* parent(const QString& name) { return ctx().first(FetchDescriptor<Parent>{}.where(QStringLiteral("name"), Value(name))); }
    bool childrenLoaded() { return ctx().isLoaded(Child::entityDescriptor()); }
};

} // namespace

TEST(CollectionLoading, OneRecordsCollectionIsReadWithoutTheWholeType)
{
    Family f;
    Parent* mum = f.parent(QStringLiteral("Mum"));
    EXPECT_EQ(names(mum->children()), (QStringList{"m1", "m2", "m3"}));
    EXPECT_FALSE(f.childrenLoaded());
    for (Child* c : mum->children())
        EXPECT_EQ(c->parent(), mum);
    // Read again: the same objects.
    const auto first = mum->children().toVector();
    // Comparing pointers shows the second read returns the very same objects, not new copies.
    EXPECT_EQ(mum->children().toVector(), first);
    EXPECT_FALSE(f.childrenLoaded());

    // Loading the whole type later keeps those objects and adds each other record once.
    const auto all = f.ctx().fetch<Child>();
    EXPECT_TRUE(f.childrenLoaded());
    EXPECT_EQ(names(all), (QStringList{"m1", "d1", "m2", "d2", "m3"}));
    for (Child* c : first)
        EXPECT_EQ(std::count(all.begin(), all.end(), c), 1);
    EXPECT_EQ(mum->children().toVector(), first);
    EXPECT_EQ(names(f.parent(QStringLiteral("Dad"))->children()), (QStringList{"d1", "d2"}));
    // A filtered fetch returns the same object that was read before as m2.
    EXPECT_EQ(f.ctx().first(FetchDescriptor<Child>{}.where(QStringLiteral("name"), Value(QStringLiteral("m2")))), first[1]);
}

TEST(CollectionLoading, ManyToManyCollectionsStillReadTheWholeType)
{
    TestStore store;
    auto* box = store.ctx().create<Box>(QStringLiteral("b"));
    box->addTag(store.ctx().create<Tag>(QStringLiteral("t")));
    store.ctx().save();
    store.reopen();
    Box* again = store.ctx().first<Box>();
    EXPECT_EQ(names(again->tags()), QStringList{"t"});
    // Unlike a to-one owned collection, reading the tags read the whole Tag type.
    EXPECT_TRUE(store.ctx().isLoaded(Tag::entityDescriptor()));
}

TEST(CollectionLoading, MembersAddedInMemoryComeAfterTheStoredOnes)
{
    // In both cases the new members come after the three stored ones, whether or not they were
    // saved before the collection is first read.
    for (bool savedFirst : {false, true}) {
        SCOPED_TRACE(savedFirst ? "saved before the collection is read" : "unsaved");
        Family f;
        Parent* mum = f.parent(QStringLiteral("Mum"));
        f.ctx().create<Child>(QStringLiteral("new1"), mum);
        f.ctx().create<Child>(QStringLiteral("new2"), mum);
        if (savedFirst)
            f.ctx().save();
        EXPECT_EQ(names(mum->children()), (QStringList{"m1", "m2", "m3", "new1", "new2"}));
        EXPECT_FALSE(f.childrenLoaded());
        // Five stored children plus the two new ones give 7.
        EXPECT_EQ(f.ctx().count<Child>(), 7);
        EXPECT_EQ(names(mum->children()), (QStringList{"m1", "m2", "m3", "new1", "new2"}));
    }
}

TEST(CollectionLoading, ChangesToMembersReadThisWayAreSavedAndUndone)
{
    struct Case {
        const char* name;
        std::function<void(Family&)> change;
        QStringList mum;
        QStringList dad;
        QStringList dadReopened;  // stored members come back in the order they were first stored
    };
    // Each case runs twice. The first time the change is rolled back; the second time, in a fresh
    // Family, it is saved and then reopened. In the move case, m1 goes to the end of Dad's list in
    // memory, but comes first after reopening because it was stored before d1 and d2.
    const std::vector<Case> cases{
        {"renamed", [](Family& f) { f.parent(QStringLiteral("Mum"))->children()[1]->setName(QStringLiteral("m2b")); },
         {"m1", "m2b", "m3"}, {"d1", "d2"}, {"d1", "d2"}},
        {"moved to a parent whose children were not read",
         [](Family& f) { f.parent(QStringLiteral("Mum"))->children()[0]->setParent(f.parent(QStringLiteral("Dad"))); },
         {"m2", "m3"}, {"d1", "d2", "m1"}, {"m1", "d1", "d2"}},
        {"deleted", [](Family& f) { f.ctx().remove(f.parent(QStringLiteral("Mum"))->children()[2]); }, {"m1", "m2"}, {"d1", "d2"}, {"d1", "d2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Family f;
            c.change(f);
            EXPECT_EQ(names(f.parent(QStringLiteral("Mum"))->children()), c.mum);
            EXPECT_EQ(names(f.parent(QStringLiteral("Dad"))->children()), c.dad);
            f.ctx().rollback();
            EXPECT_EQ(names(f.parent(QStringLiteral("Mum"))->children()), (QStringList{"m1", "m2", "m3"}));
            EXPECT_EQ(names(f.parent(QStringLiteral("Dad"))->children()), (QStringList{"d1", "d2"}));
        }
        Family f;
        c.change(f);
        f.ctx().save();
        f.store.reopen();
        EXPECT_EQ(names(f.parent(QStringLiteral("Mum"))->children()), c.mum);
        EXPECT_EQ(names(f.parent(QStringLiteral("Dad"))->children()), c.dadReopened);
        // The child count shows that a delete lasted: it is 5 after a rename or a move, and 4
        // after a delete.
        EXPECT_EQ(f.ctx().count<Child>(), int(c.mum.size() + c.dad.size()));
    }
}

TEST(CollectionLoading, DeletingTheOwnerStillCascadesToEveryMember)
{
    for (bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "children read first" : "children not read");
        Family f;
        Parent* mum = f.parent(QStringLiteral("Mum"));
        if (readFirst) {
            // In this case Mum's children are already in memory when she is removed.
            ASSERT_EQ(mum->children().size(), 3u);
        }
        f.ctx().remove(mum);
        EXPECT_FALSE(f.childrenLoaded());  // the rule needs Mum's children only
        // Mum's three children went with her, so only Dad's remain.
        EXPECT_EQ(names(f.ctx().fetch<Child>()), (QStringList{"d1", "d2"}));
        f.ctx().save();
        f.store.reopen();
        EXPECT_EQ(names(f.ctx().fetch<Child>()), (QStringList{"d1", "d2"}));
    }
}

TEST(CollectionLoading, WalkingTheCollectionsOfManyRecordsEndsUpReadingTheWholeTypeOnce)
{
    TestStore store;
    constexpr int kParents = 300;
    // 300 parents with two children each, 600 children in all, so reading every collection goes
    // through the whole Child type.
    for (int i = 0; i < kParents; ++i) {
        auto* p = store.ctx().create<Parent>(QString::number(i));
        store.ctx().create<Child>(QStringLiteral("a%1").arg(i), p);
        store.ctx().create<Child>(QStringLiteral("b%1").arg(i), p);
    }
    store.ctx().save();
    store.reopen();
    ModelContext& ctx = store.ctx();
    const auto parents = ctx.fetch<Parent>();
    std::vector<Child*> seen;
    for (Parent* p : parents) {
        ASSERT_EQ(names(p->children()), (QStringList{QStringLiteral("a") + p->name(), QStringLiteral("b") + p->name()}));
        for (Child* c : p->children())
            seen.push_back(c);
    }
    EXPECT_TRUE(ctx.isLoaded(Child::entityDescriptor()));
    const auto all = ctx.fetch<Child>();
    EXPECT_EQ(all.size(), std::size_t(2 * kParents));
    std::sort(seen.begin(), seen.end());
    // No pointer appears twice, so each child record was given a single object across all 300
    // collections.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // one object per record
    // Every object in the full fetch was already seen through a collection, so loading the whole
    // type reused them instead of making new ones.
    for (Child* c : all)
        EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), c));
}
