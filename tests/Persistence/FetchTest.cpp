/*
 * Tests ModelContext fetch, count and first with a FetchDescriptor: where filters, matching
 * predicates, sortedBy with SortField ascending or descending in code-point or localized text
 * order, and limit. Results merge stored rows with unsaved inserts and deletes, and several checks
 * run both before saving and after a reopen, so the in-memory path and the stored path must agree.
 * LocaleScope pins the default locale for the sorts that depend on it.
 */
#include "Persistence/StoreTestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Pins the default locale for the life of the object.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    // A default QLocale copies the current default, and members are set up before the constructor
    // body runs, so this holds the previous locale from before setDefault.
    QLocale m_old;
};

} // namespace

TEST(Fetch, SeesInsertedUnsavedRecordsAndHidesDeletedUnsavedOnes)
{
    TestStore store;
    auto& ctx = store.ctx();
    ctx.create<Pet>(QStringLiteral("A"));
    ctx.create<Pet>(QStringLiteral("B"));
    ctx.save();
    store.reopen();
    auto& c = store.ctx();

    // Without a sort, fetch returns records in insertion order, so index 1 is B.
    Pet* b = c.fetch<Pet>()[1];
    c.create<Pet>(QStringLiteral("C"));
    c.remove(b);
    EXPECT_EQ(names(c.fetch<Pet>()), (QStringList{"A", "C"}));
    EXPECT_EQ(c.count<Pet>(), 2);
    EXPECT_EQ(c.count<Pet>(FetchDescriptor<Pet>{}.where("name", QStringLiteral("B"))), 0);
    EXPECT_EQ(c.count<Pet>(FetchDescriptor<Pet>{}.where("name", QStringLiteral("C"))), 1);
    EXPECT_EQ(c.first<Pet>(FetchDescriptor<Pet>{}.where("name", QStringLiteral("B"))), nullptr);
    // The removed object still exists and reports that it is deleted; it is only hidden from
    // fetches.
    EXPECT_TRUE(b->isDeleted());

    // The rollback brings back the removed B and discards the unsaved C.
    c.rollback();
    EXPECT_EQ(names(c.fetch<Pet>()), (QStringList{"A", "B"}));
    EXPECT_EQ(c.count<Pet>(), 2);
}

TEST(Fetch, FiltersByAFieldEqualToAValueOrToNone)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    mum->setNote(QStringLiteral("x"));
    mum->setAmount(2.5);
    mum->setRank(3);
    auto* dad = ctx.create<Parent>(QStringLiteral("Dad"));
    // Empty text is stored as a value, which is different from Gran's none.
    dad->setNote(QString(""));
    auto* gran = ctx.create<Parent>(QStringLiteral("Gran"));  // no note
    gran->setRank(3);
    ctx.create<Child>(QStringLiteral("c1"), mum);
    ctx.create<Child>(QStringLiteral("c2"), nullptr);
    ctx.create<Child>(QStringLiteral("c3"), dad);
    ctx.create<Child>(QStringLiteral("c4"), mum);

    struct Case {
        const char* field;
        Value value;
        QStringList expected;
    };
    // An amount of 0.0 matches Dad and Gran, whose amounts were never set.
    const std::vector<Case> parentCases{
        {"name", QStringLiteral("Dad"), {"Dad"}},
        {"name", QStringLiteral("dad"), {}},  // letter case counts
        {"note", Value(), {"Gran"}},           // none
        {"note", QString(""), {"Dad"}},        // empty text is a value
        {"note", QStringLiteral("x"), {"Mum"}},
        {"amount", 2.5, {"Mum"}},
        {"amount", 0.0, {"Dad", "Gran"}},
        {"rank", qint64(3), {"Mum", "Gran"}},
        {"id", dad->id(), {"Dad"}},
    };
    // The first pass checks unsaved records; the second makes the same checks after saving and
    // reopening.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "unsaved" : "after reopen");
        ModelContext& c = store.ctx();
        for (const Case& k : parentCases) {
            SCOPED_TRACE(k.field);
            EXPECT_EQ(names(c.fetch<Parent>(FetchDescriptor<Parent>{}.where(k.field, k.value))), k.expected);
            EXPECT_EQ(c.count<Parent>(FetchDescriptor<Parent>{}.where(k.field, k.value)), int(k.expected.size()));
        }
        Parent* m = c.first<Parent>(FetchDescriptor<Parent>{}.where("name", QStringLiteral("Mum")));
        // Filtering a to-one by a record pointer; a Value with none finds the child without a
        // parent.
        EXPECT_EQ(names(c.fetch<Child>(FetchDescriptor<Child>{}.where("parent", Value(static_cast<Record*>(m))))),
                  (QStringList{"c1", "c4"}));
        EXPECT_EQ(names(c.fetch<Child>(FetchDescriptor<Child>{}.where("parent", Value()))), (QStringList{"c2"}));
        // Two filters and a predicate together.
        EXPECT_EQ(names(c.fetch<Parent>(FetchDescriptor<Parent>{}
                                            .where("rank", qint64(3))
                                            .where("note", Value())
                                            .matching([](const Parent& p) { return p.name().startsWith('G'); }))),
                  (QStringList{"Gran"}));
        if (pass == 0) {
            store.ctx().save();
            store.reopen();
        }
    }
}

TEST(Fetch, AFilterOnAnUnknownFieldFails)
{
    TestStore store;
    EXPECT_THROW(store.ctx().fetch<Parent>(FetchDescriptor<Parent>{}.where("nope", qint64(1))), StoreError);
    try {
        store.ctx().fetch<Parent>(FetchDescriptor<Parent>{}.sortedBy(SortField::asc("nope")));
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(Fetch, SortsBySeveralFieldsEachAscendingOrDescending)
{
    TestStore store;
    auto& ctx = store.ctx();
    struct Row {
        const char* name;
        qint64 rank;
        double amount;
        std::optional<QString> note;
    };
    // Worked example for the first case: rank 1 gives b and d, which tie at amount 5 and keep
    // insertion order. Rank 2 sorted by amount descending gives c and e, which tie at 3, then a at
    // 1, for b, d, c, e, a. Sorting by note ascending puts a and d, which have none, first, then
    // "a" for e, "m" for c and "n" for b.
    for (const Row& r : {Row{"a", 2, 1.0, std::nullopt}, Row{"b", 1, 5.0, "n"}, Row{"c", 2, 3.0, "m"}, Row{"d", 1, 5.0, std::nullopt},
                         Row{"e", 2, 3.0, "a"}}) {
        auto* p = ctx.create<Parent>(QString::fromLatin1(r.name));
        p->setRank(r.rank);
        p->setAmount(r.amount);
        p->setNote(r.note);
    }
    struct Case {
        const char* label;
        std::vector<SortField> sort;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"rank asc, amount desc", {SortField::asc("rank"), SortField::desc("amount")}, {"b", "d", "c", "e", "a"}},
        {"rank desc, amount asc, name desc", {SortField::desc("rank"), SortField::asc("amount"), SortField::desc("name")}, {"a", "e", "c", "d", "b"}},
        {"amount desc, ties keep insertion order", {SortField::desc("amount")}, {"b", "d", "c", "e", "a"}},
        {"note asc: none first", {SortField::asc("note")}, {"a", "d", "e", "c", "b"}},
        {"note desc: none last", {SortField::desc("note")}, {"b", "c", "e", "a", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FetchDescriptor<Parent> d;
        d.sortBy = c.sort;
        EXPECT_EQ(names(ctx.fetch<Parent>(d)), c.expected);
        // first with the same sort returns the head of the sorted fetch.
        EXPECT_EQ(ctx.first<Parent>(d)->name(), c.expected.front());
    }
}

TEST(Fetch, TextSortsInCodePointOrderOrInLocalizedOrder)
{
    const LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    TestStore store;
    auto& ctx = store.ctx();
    for (const char* n : {"b", "Zeta", "f", "B", "item 10", "é", "apple", "item 2", "Émile", "😀", "ž"})
        ctx.create<Pet>(QString::fromUtf8(n));

    // In code-point order, capitals come before lowercase, and "item 10" comes before "item 2"
    // because '1' is lower than '2'.
    EXPECT_EQ(names(ctx.fetch<Pet>(FetchDescriptor<Pet>{}.sortedBy(SortField::asc("name")))),
              (QStringList{"B", "Zeta", "apple", "b", "f", "item 10", "item 2", "É" "mile", "é", "ž", "😀"}));
    // Localized: letter case and accents do not decide before the letters do, digits sort by number.
    // "b" and "B" tie and keep their insertion order.
    EXPECT_EQ(names(ctx.fetch<Pet>(FetchDescriptor<Pet>{}.sortedBy(SortField::asc("name", TextOrder::Localized)))),
              (QStringList{"😀", "apple", "b", "B", "é", "Émile", "f", "item 2", "item 10", "ž", "Zeta"}));
    // Descending localized order starts from the last name in the ascending list.
    EXPECT_EQ(ctx.fetch<Pet>(FetchDescriptor<Pet>{}.sortedBy(SortField::desc("name", TextOrder::Localized))).front()->name(),
              QStringLiteral("Zeta"));
}

TEST(Fetch, LocalizedOrderIsStillLocalizedUnderTheCLocale)
{
    const LocaleScope locale{QLocale(QLocale::C)};
    TestStore store;
    for (const char* n : {"b", "A", "é", "f"})
        store.ctx().create<Pet>(QString::fromUtf8(n));
    // Code-point order would put "é" after "f"; localized order puts it before, even under the C
    // locale.
    EXPECT_EQ(names(store.ctx().fetch<Pet>(FetchDescriptor<Pet>{}.sortedBy(SortField::asc("name", TextOrder::Localized)))),
              (QStringList{"A", "b", "é", "f"}));
}

TEST(Fetch, UnsortedFirstIsTheOldestRecord)
{
    TestStore store;
    auto& ctx = store.ctx();
    for (const char* n : {"old", "middle", "new"})
        ctx.create<Pet>(QString::fromLatin1(n));
    // Without a sort, first is the earliest record inserted.
    EXPECT_EQ(ctx.first<Pet>()->name(), QStringLiteral("old"));
    ctx.save();
    ctx.first<Pet>()->setName(QStringLiteral("old, renamed"));
    ctx.create<Pet>(QStringLiteral("newest"));
    // A rename does not move a record; the record created last comes last.
    EXPECT_EQ(names(ctx.fetch<Pet>()), (QStringList{"old, renamed", "middle", "new", "newest"}));
    ctx.save();
    store.reopen();
    EXPECT_EQ(store.ctx().first<Pet>()->name(), QStringLiteral("old, renamed"));
    // With a predicate, first returns the oldest match, so "new" wins over "newest".
    EXPECT_EQ(store.ctx().first<Pet>(FetchDescriptor<Pet>{}.matching([](const Pet& p) { return p.name().startsWith('n'); }))->name(),
              QStringLiteral("new"));
}

TEST(Fetch, SortsByAToOneFieldWithNoneFirst)
{
    TestStore store;
    auto& ctx = store.ctx();
    auto* older = ctx.create<Parent>(QStringLiteral("older"));
    auto* newer = ctx.create<Parent>(QStringLiteral("newer"));
    ctx.create<Child>(QStringLiteral("of newer"), newer);
    ctx.create<Child>(QStringLiteral("orphan"), nullptr);
    ctx.create<Child>(QStringLiteral("of older"), older);
    // Sorting by a to-one puts the child with no parent first, then orders by the parents'
    // creation order: older before newer.
    EXPECT_EQ(names(ctx.fetch<Child>(FetchDescriptor<Child>{}.sortedBy(SortField::asc("parent")))),
              (QStringList{"orphan", "of older", "of newer"}));
}

TEST(Fetch, ALimitOfZeroFindsNothing)
{
    TestStore store;
    auto& ctx = store.ctx();
    for (const char* n : {"a", "b"})
        ctx.create<Pet>(QString::fromLatin1(n));
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        FetchDescriptor<Pet> d;
        // A limit of zero means no results, not "no limit", whether or not a sort is set.
        d.limit = 0;
        if (sorted)
            d.sortedBy(SortField::asc(QStringLiteral("name")));
        EXPECT_TRUE(ctx.fetch<Pet>(d).empty());
    }
}
