/*
 * Tests that a store reopened with nothing read can load notes without loading parents, and that a
 * note's one-way reference to a parent still gives the stored record. NotesAboutParents saves two
 * parents and three notes, then reopens the store. It offers lookups by text or name, and
 * parentsLoaded asks whether the Parent type is in memory. The table-driven cases each get a fresh
 * fixture, read or change the reference one way, and compare the outcome as a name through
 * aboutName. The last test removes a parent row behind the store's back to show that a dangling
 * reference reads as none.
 */
#include "Persistence/StoreTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

// Reading a type whose one-way references point at a type not read yet leaves that type on disk;
// every way of reading or writing such a reference still sees the stored record.
namespace {

// Owns a TestStore; once constructed, the file holds the saved records and the context is freshly
// reopened, so no type has been read yet.
struct NotesAboutParents {
    TestStore store;

    // Two parents, a note about each (in that order) and a note about nobody; reopened with nothing read.
    NotesAboutParents()
    {
        ModelContext& ctx = store.ctx();
        auto* ann = ctx.create<Parent>(QStringLiteral("Ann"));
        auto* bob = ctx.create<Parent>(QStringLiteral("Bob"));
        // Bob's note is created first, so after the reopen it is the first stored note, which
        // first<Note>() returns in the write tests.
        ctx.create<Note>(QStringLiteral("about Bob"))->setAbout(bob);
        ctx.create<Note>(QStringLiteral("about Ann"))->setAbout(ann);
        ctx.create<Note>(QStringLiteral("about nobody"));
        // Saving and then reopening drops every in-memory object; this is what leaves Parent
        // unread when each test starts.
        ctx.save();
        store.reopen();
    }

    ModelContext& ctx() { return store.ctx(); }
    Note* note(const QString& text)
    {
        return ctx().first(FetchDescriptor<Note>{}.where(QStringLiteral("text"), Value(text)));
    }
    Parent* parent(const QString& name)
    {
        // Fetches Parent records, so the tests call it only after the checks that need Parent
        // unread.
        return ctx().first(FetchDescriptor<Parent>{}.where(QStringLiteral("name"), Value(name)));
    }
    bool parentsLoaded() { return ctx().isLoaded(Parent::entityDescriptor()); }
};

QString aboutName(Note* n)
{
    // A missing note or an empty reference becomes "-", so a cleared reference and a name compare
    // as strings.
    return n && n->about() ? n->about()->name() : QStringLiteral("-");
}

} // namespace

TEST(OneWayReferenceLoading, ReadingTheReferringTypeLeavesTheTargetTypeUnread)
{
    NotesAboutParents s;
    EXPECT_EQ(s.ctx().count<Note>(), 3);
    EXPECT_TRUE(s.ctx().isLoaded(Note::entityDescriptor()));
    EXPECT_FALSE(s.parentsLoaded());
}

TEST(OneWayReferenceLoading, EveryWayOfReadingTheReferenceSeesTheStoredRecord)
{
    struct Case {
        const char* name;
        std::function<void(NotesAboutParents&)> check;
    };
    const std::vector<Case> cases{
        {"getter",
         [](NotesAboutParents& s) {
             Note* n = s.note(QStringLiteral("about Bob"));
             // An ASSERT failure inside the lambda returns from the lambda only, and the loop goes
             // on to the next case.
             ASSERT_FALSE(s.parentsLoaded());
             ASSERT_NE(n->about(), nullptr);
             EXPECT_EQ(n->about(), s.parent(QStringLiteral("Bob")));  // one object per record
             EXPECT_EQ(s.note(QStringLiteral("about nobody"))->about(), nullptr);
         }},
        {"field value",
         [](NotesAboutParents& s) {
             Note* n = s.note(QStringLiteral("about Ann"));
             EXPECT_EQ(std::get<Record*>(n->valueOf(QStringLiteral("about"))), s.parent(QStringLiteral("Ann")));
         }},
        {"filter",
         [](NotesAboutParents& s) {
             s.ctx().fetch<Note>();
             Parent* ann = s.parent(QStringLiteral("Ann"));
             auto found = s.ctx().fetch(FetchDescriptor<Note>{}.where(QStringLiteral("about"), Value(static_cast<Record*>(ann))));
             ASSERT_EQ(found.size(), 1u);
             EXPECT_EQ(found.front()->text(), QStringLiteral("about Ann"));
             // An empty Value as a reference filter matches notes with no reference; only "about
             // nobody" has none, so the count is 1.
             EXPECT_EQ(s.ctx().count(FetchDescriptor<Note>{}.where(QStringLiteral("about"), Value())), 1);
         }},
        {"sort",
         [](NotesAboutParents& s) {
             QStringList order;
             // Sorting on a reference orders by the related parent's storage key, not by its name.
             for (Note* n : s.ctx().fetch(FetchDescriptor<Note>{}.sortedBy(SortField::asc(QStringLiteral("about")))))
                 order << n->text();
             // None first, then by the parents' keys (Ann was stored first).
             EXPECT_EQ(order, (QStringList{"about nobody", "about Ann", "about Bob"}));
         }},
        {"target read later",
         [](NotesAboutParents& s) {
             Note* n = s.note(QStringLiteral("about Bob"));
             EXPECT_EQ(s.ctx().count<Parent>(), 2);
             EXPECT_EQ(aboutName(n), QStringLiteral("Bob"));
         }},
    };
    // Each case gets a fresh fixture, since a case that reads Parent would otherwise leave that
    // type loaded for the next one; SCOPED_TRACE adds the case name to any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesAboutParents s;
        c.check(s);
    }
}

TEST(OneWayReferenceLoading, WritesKeepOrReplaceTheStoredReference)
{
    struct Case {
        const char* name;
        std::function<void(NotesAboutParents&)> change;
        QString expectedAbout;
    };
    const std::vector<Case> cases{
        // The row is written whole without the reference having been read.
        {"text changed",
         [](NotesAboutParents& s) {
             Note* n = s.note(QStringLiteral("about Bob"));
             n->setText(QStringLiteral("renamed"));
             ASSERT_FALSE(s.parentsLoaded());
         },
         "Bob"},
        {"reference replaced", [](NotesAboutParents& s) { s.note(QStringLiteral("about Bob"))->setAbout(s.parent(QStringLiteral("Ann"))); }, "Ann"},
        {"reference cleared", [](NotesAboutParents& s) { s.note(QStringLiteral("about Bob"))->setAbout(nullptr); }, "-"},
        {"reference replaced, then rolled back",
         [](NotesAboutParents& s) {
             Note* n = s.note(QStringLiteral("about Bob"));
             UnitOfWork unit(s.ctx());
             n->setAbout(nullptr);
             unit.rollback();
             EXPECT_EQ(aboutName(n), QStringLiteral("Bob"));
         },
         "Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesAboutParents s;
        c.change(s);
        s.ctx().save();
        s.store.reopen();
        Note* n = s.ctx().first<Note>();  // the first note stays the first, whatever its text
        // Expected per case: Bob, Ann, "-" for the cleared reference, and Bob again after the
        // rollback.
        EXPECT_EQ(aboutName(n), c.expectedAbout);
    }
}

TEST(OneWayReferenceLoading, AReferenceToARecordGoneFromTheFileReadsAsNone)
{
    NotesAboutParents s;
    // Deletes Bob's row through a separate SQL connection, so the note's stored reference points
    // at a row that no longer exists; the reopen then drops every object that could still hold
    // Bob.
    execSql(s.store.path(), QStringLiteral("DELETE FROM \"Parent\" WHERE name = 'Bob'"));
    s.store.reopen();
    Note* n = s.note(QStringLiteral("about Bob"));
    EXPECT_FALSE(s.parentsLoaded());
    // The dangling reference reads as none, and reading it does not load Parent.
    EXPECT_EQ(n->about(), nullptr);
    EXPECT_EQ(aboutName(s.note(QStringLiteral("about Ann"))), QStringLiteral("Ann"));
}
