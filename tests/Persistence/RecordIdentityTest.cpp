/*
 * Checks how records are told apart: each new record gets a fresh random id, a context gives back
 * one object per stored record however it is fetched, and records whose fields, even their ids,
 * are equal stay distinct objects and distinct rows. Identity is the object itself, so pointer
 * hashes agree for repeated fetches, and a record joins a context only through insert.
 */
#include "Persistence/StoreTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>
#include <unordered_set>

TEST(RecordIdentity, RecordsCreatedOneAfterAnotherHaveDistinctIds)
{
    QSet<QUuid> ids;
    // 50 rounds of four records give 200 ids; any repeat, even across record types, would leave
    // the set smaller than 200.
    for (int i = 0; i < 50; ++i) {
        ids.insert(Parent().id());
        ids.insert(Parent().id());
        ids.insert(Child().id());
        ids.insert(Tag().id());
    }
    EXPECT_EQ(ids.size(), 200);
    EXPECT_FALSE(ids.contains(QUuid()));
    // QUuid::Random is version 4, so the ids come from random bits rather than time or a name.
    EXPECT_EQ(Parent().id().version(), QUuid::Random);
}

TEST(RecordIdentity, SeparateFetchesOfOneRecordGiveTheSameObject)
{
    TestStore store;
    auto* p = store.ctx().create<Parent>(QStringLiteral("Ama"));
    EXPECT_EQ(store.ctx().first<Parent>(), p);
    store.ctx().save();
    EXPECT_EQ(store.ctx().fetch<Parent>().front(), p);

    // After reopening, the records are read from the file; a plain first() and a filtered fetch
    // must both resolve to the one loaded object, so pointers and both hash functions agree.
    store.reopen();
    Parent* a = store.ctx().first<Parent>();
    Parent* b = store.ctx().fetch<Parent>(FetchDescriptor<Parent>{}.where("name", QStringLiteral("Ama"))).front();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Record*>{}(a), std::hash<Record*>{}(b));
    EXPECT_EQ(qHash(static_cast<Record*>(a)), qHash(static_cast<Record*>(b)));
}

TEST(RecordIdentity, RecordsWithAllFieldsEqualAreDifferentRecords)
{
    TestStore store;
    auto* a = store.ctx().create<Parent>(QStringLiteral("Same"));
    auto* b = store.ctx().create<Parent>(QStringLiteral("Same"));
    // Copying the id and creation time makes the two equal in every field, yet they must stay two
    // records, told apart by object and not by value.
    b->setId(a->id());
    b->setCreatedAt(a->createdAt());
    EXPECT_NE(a, b);
    std::unordered_set<Record*> set{a, b};
    EXPECT_EQ(set.size(), 2u);
    const QUuid id = a->id();
    store.ctx().save();

    store.reopen();
    // The id is not a unique key in the file: filtering on it finds both rows, which differ in
    // their storage keys.
    auto found = store.ctx().fetch<Parent>(FetchDescriptor<Parent>{}.where("id", id));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0], found[1]);
    EXPECT_NE(found[0]->storageKey(), found[1]->storageKey());
}

TEST(RecordIdentity, TwoRecordsWithTheSameNameAreBothKept)
{
    TestStore store;
    store.ctx().create<Pet>(QStringLiteral("Rex"));
    store.ctx().create<Pet>(QStringLiteral("Rex"));
    store.ctx().save();
    store.reopen();
    EXPECT_EQ(store.ctx().count<Pet>(FetchDescriptor<Pet>{}.where("name", QStringLiteral("Rex"))), 2);
}

TEST(RecordIdentity, ARecordBelongsToAContextOnlyOnceInserted)
{
    TestStore store;
    auto owned = std::make_unique<Pet>(QStringLiteral("Tom"));
    Pet* raw = owned.get();
    EXPECT_FALSE(raw->isInserted());
    EXPECT_EQ(raw->modelContext(), nullptr);
    // insert takes ownership and returns the same pointer; only after it does the record report a
    // context.
    EXPECT_EQ(store.ctx().insert(std::move(owned)), raw);
    EXPECT_TRUE(raw->isInserted());
    EXPECT_EQ(raw->modelContext(), &store.ctx());
}
