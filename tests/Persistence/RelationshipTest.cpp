/*
 * Checks that both ends of each relationship stay in step in memory, before saving, after saving
 * and after reopening: the to-one and collection sides of parent and child and of owner and pet,
 * the many-to-many between boxes and tags, and a note's one-way reference. Deleting a record
 * applies its delete rule, cascading to children, nullifying pets' owners and dropping links on
 * the other side, and a deleted record cannot be linked to.
 */
#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>

TEST(Relationships, SettingTheToOneSideShowsInTheCollectionBeforeSaving)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    auto* dad = ctx.create<Parent>(QStringLiteral("Dad"));

    // Set before insertion, through the initialiser.
    auto* ama = ctx.create<Child>(QStringLiteral("Ama"), mum);
    // Set after insertion.
    auto* kofi = ctx.create<Child>(QStringLiteral("Kofi"), nullptr);
    // Setting the to-one side after insertion shows in mum's collection at once, with no save, and
    // Kofi comes after Ama.
    kofi->setParent(mum);
    EXPECT_EQ(names(mum->children()), (QStringList{"Ama", "Kofi"}));
    EXPECT_EQ(ama->parent(), mum);

    // Moving Ama to Dad takes her out of Mum's collection and adds her to Dad's, so the change
    // shows on both parents.
    ama->setParent(dad);
    EXPECT_EQ(names(mum->children()), (QStringList{"Kofi"}));
    EXPECT_EQ(names(dad->children()), (QStringList{"Ama"}));

    // Clearing the parent takes Kofi out of the collection but keeps the child itself, so the
    // count stays 2.
    kofi->setParent(nullptr);
    EXPECT_TRUE(mum->children().empty());
    EXPECT_EQ(ctx.count<Child>(), 2);
}

TEST(Relationships, ChangingTheCollectionUpdatesTheToOneSide)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* a = ctx.create<Parent>(QStringLiteral("A"));
    auto* b = ctx.create<Parent>(QStringLiteral("B"));
    auto* rex = ctx.create<Pet>(QStringLiteral("Rex"));

    // Adding to a collection sets the pet's owner; adding it to b then moves it, leaving a's pets
    // empty.
    a->addPet(rex);
    EXPECT_EQ(rex->owner(), a);
    b->addPet(rex);
    EXPECT_EQ(rex->owner(), b);
    EXPECT_TRUE(a->pets().empty());
    // Removing from the collection clears the owner to null.
    b->removePet(rex);
    EXPECT_EQ(rex->owner(), nullptr);
    EXPECT_TRUE(b->pets().empty());
}

TEST(Relationships, DeletingTheCollectionSideAppliesItsDeleteRule)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* doomed = ctx.create<Parent>(QStringLiteral("Doomed"));
    auto* other = ctx.create<Parent>(QStringLiteral("Other"));
    ctx.create<Child>(QStringLiteral("c1"), doomed);
    ctx.create<Child>(QStringLiteral("c2"), doomed);
    ctx.create<Child>(QStringLiteral("keep"), other);
    auto* rex = ctx.create<Pet>(QStringLiteral("Rex"));
    auto* tom = ctx.create<Pet>(QStringLiteral("Tom"));
    rex->setOwner(doomed);
    tom->setOwner(doomed);
    // Saving first puts everything in the file, so the deletion below is checked against stored
    // rows as well.
    ctx.save();

    // Removing Doomed cascades to c1 and c2 but only clears Rex's and Tom's owner.
    ctx.remove(doomed);
    // The same checks run on the pending state, after saving and after reopening, so memory and
    // file must agree at every stage.
    auto check = [&](ModelContext& c) {
        // Cascade: the children went with their parent; the other parent's child stays.
        EXPECT_EQ(names(c.fetch<Child>()), (QStringList{"keep"}));
        // Nullify: the pets stay, with no owner.
        auto pets = c.fetch<Pet>();
        EXPECT_EQ(names(pets), (QStringList{"Rex", "Tom"}));
        for (Pet* p : pets)
            EXPECT_EQ(p->owner(), nullptr);
        EXPECT_EQ(names(c.fetch<Parent>()), (QStringList{"Other"}));
        // A null Value filters for pets with no owner; both Rex and Tom must match.
        EXPECT_EQ(c.count<Pet>(FetchDescriptor<Pet>{}.where("owner", Value())), 2);
    };
    check(ctx);
    ctx.save();
    check(ctx);
    store.reopen();
    check(store.ctx());
    // The one parent left is Other, whose collection holds only keep.
    EXPECT_EQ(names(store.ctx().first<Parent>()->children()), (QStringList{"keep"}));
}

TEST(Relationships, DeletingTheToOneSideRemovesItFromTheCollection)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    ctx.create<Child>(QStringLiteral("a"), mum);
    auto* b = ctx.create<Child>(QStringLiteral("b"), mum);
    ctx.create<Child>(QStringLiteral("c"), mum);
    ctx.save();

    ctx.remove(b);
    EXPECT_EQ(names(mum->children()), (QStringList{"a", "c"}));
    ctx.save();
    store.reopen();
    EXPECT_EQ(names(store.ctx().first<Parent>()->children()), (QStringList{"a", "c"}));
}

TEST(Relationships, DeletingEitherSideOfManyToManyRemovesItFromTheOtherOnly)
{
    // Both cases build the same graph and delete from one side; the other side loses just that
    // link and every other record and link remains.
    struct Case {
        const char* label;
        bool deleteTag;  // else delete a box
    };
    for (const Case& c : {Case{"delete a tag", true}, Case{"delete a box", false}}) {
        SCOPED_TRACE(c.label);
        TestStore store;
        auto& ctx = store.ctx();
        auto* b1 = ctx.create<Box>(QStringLiteral("b1"));
        auto* b2 = ctx.create<Box>(QStringLiteral("b2"));
        auto* t1 = ctx.create<Tag>(QStringLiteral("t1"));
        auto* t2 = ctx.create<Tag>(QStringLiteral("t2"));
        b1->addTag(t1);
        b1->addTag(t2);
        t1->addBox(b2);  // from the side that does not store the pairs
        // Linking from the tag's side shows on both ends: t1 lists b1 and b2, and b2 lists t1.
        EXPECT_EQ(names(t1->boxes()), (QStringList{"b1", "b2"}));
        EXPECT_EQ(names(b2->tags()), (QStringList{"t1"}));
        ctx.save();

        if (c.deleteTag) {
            // Deleting t1 keeps both boxes; b1 keeps t2, and b2, whose only tag was t1, ends with
            // none.
            ctx.remove(t1);
            auto check = [](ModelContext& x) {
                EXPECT_EQ(names(x.fetch<Box>()), (QStringList{"b1", "b2"}));
                EXPECT_EQ(names(x.fetch<Tag>()), (QStringList{"t2"}));
                auto boxes = x.fetch<Box>();
                EXPECT_EQ(names(boxes[0]->tags()), (QStringList{"t2"}));
                EXPECT_TRUE(boxes[1]->tags().empty());
            };
            check(ctx);
            ctx.save();
            store.reopen();
            check(store.ctx());
        } else {
            // Deleting b1 keeps both tags; t1 keeps b2, and t2, linked only to b1, ends with none.
            ctx.remove(b1);
            auto check = [](ModelContext& x) {
                EXPECT_EQ(names(x.fetch<Box>()), (QStringList{"b2"}));
                auto tags = x.fetch<Tag>();
                EXPECT_EQ(names(tags), (QStringList{"t1", "t2"}));
                EXPECT_EQ(names(tags[0]->boxes()), (QStringList{"b2"}));
                EXPECT_TRUE(tags[1]->boxes().empty());
            };
            check(ctx);
            ctx.save();
            store.reopen();
            check(store.ctx());
        }
    }
}

TEST(Relationships, OneWayReferenceToADeletedRecordReadsAsNone)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* p = ctx.create<Parent>(QStringLiteral("P"));
    auto* n = ctx.create<Note>(QStringLiteral("about P"));
    n->setAbout(p);
    ctx.save();

    // Deleting the target turns the reference null at once, before any save, and a null filter
    // finds the note.
    ctx.remove(p);
    EXPECT_EQ(n->about(), nullptr);
    EXPECT_EQ(ctx.count<Note>(FetchDescriptor<Note>{}.where("about", Value())), 1);
    EXPECT_EQ(ctx.count<Note>(), 1);  // deleting the target deletes nothing else
    ctx.save();
    EXPECT_EQ(n->about(), nullptr);

    // After reopening, the note is still there with its text and no target.
    store.reopen();
    Note* again = store.ctx().first<Note>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->about(), nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("about P"));
}

TEST(Relationships, OneWayReferenceIsKeptAcrossReopen)
{
    TestStore store;
    auto* p = store.ctx().create<Parent>(QStringLiteral("P"));
    // The reference is set before saving; after reopening it resolves to the very object
    // first<Parent>() returns.
    store.ctx().create<Note>(QStringLiteral("n"))->setAbout(p);
    store.ctx().save();
    store.reopen();
    Note* n = store.ctx().first<Note>();
    ASSERT_NE(n->about(), nullptr);
    EXPECT_EQ(n->about()->name(), QStringLiteral("P"));
    EXPECT_EQ(n->about(), store.ctx().first<Parent>());
}

TEST(Relationships, ADeletedRecordCannotBeLinkedTo)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    auto* kofi = ctx.create<Child>(QStringLiteral("Kofi"), nullptr);
    // Mum is removed before Kofi is linked to her; the link does not take, so Kofi's parent stays
    // null and Mum's collection empty, also after saving.
    ctx.remove(mum);

    kofi->setParent(mum);
    EXPECT_EQ(kofi->parent(), nullptr);
    EXPECT_TRUE(mum->children().empty());
    ctx.save();
    EXPECT_EQ(kofi->parent(), nullptr);
}
