#include "Persistence/StoreTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(ChangeNotification, ChangesAreAnnouncedOncePerEventLoopTurnWithTheirTypes)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    QSignalSpy spy(&ctx, &ModelContext::didChange);
    QCoreApplication::processEvents();
    spy.clear();

    auto* p = ctx.create<Parent>(QStringLiteral("P"));
    p->setName(QStringLiteral("Q"));
    p->setAmount(3);
    ctx.create<Pet>(QStringLiteral("Rex"));
    EXPECT_EQ(spy.count(), 0);  // not before the turn ends
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), (QStringList{"Parent", "Pet"}));

    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);  // nothing changed since

    p->setName(QStringLiteral("Q"));  // the same value is no change
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST(ChangeNotification, EveryKindOfChangeNamesTheTypesItTouches)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    auto* p = ctx.create<Parent>(QStringLiteral("P"));
    auto* c = ctx.create<Child>(QStringLiteral("c"), nullptr);
    auto* box = ctx.create<Box>(QStringLiteral("b"));
    auto* tag = ctx.create<Tag>(QStringLiteral("t"));
    auto* note = ctx.create<Note>(QStringLiteral("n"));
    ctx.save();
    QSignalSpy spy(&ctx, &ModelContext::didChange);
    ctx.flushChangeNotifications();
    spy.clear();

    struct Case {
        const char* label;
        std::function<void()> change;
        QStringList types;
    };
    const std::vector<Case> cases{
        {"field", [&] { c->setName(QStringLiteral("d")); }, {"Child"}},
        {"to-one with inverse", [&] { c->setParent(p); }, {"Child", "Parent"}},
        {"one-way to-one", [&] { note->setAbout(p); }, {"Note"}},
        {"many-to-many", [&] { box->addTag(tag); }, {"Box", "Tag"}},
        {"delete with cascade", [&] { ctx.remove(p); }, {"Child", "Parent"}},
        {"rollback", [&] { ctx.rollback(); }, {"Box", "Child", "Note", "Parent", "Tag"}},
        {"insert", [&] { ctx.create<Pet>(QStringLiteral("x")); }, {"Pet"}},
        {"save announces nothing new", [&] { ctx.save(); }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        k.change();
        ctx.flushChangeNotifications();
        if (k.types.isEmpty()) {
            EXPECT_EQ(spy.count(), 0);
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.first().at(0).toStringList(), k.types);
        }
        spy.clear();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);  // the flush left nothing for the turn's end
}
