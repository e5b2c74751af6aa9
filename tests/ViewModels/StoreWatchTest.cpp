#include "Models/ModelTestStore.h"

#include "Models/Customer.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "ViewModels/StoreWatch.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

struct StoreWatchFixture {
    ModelTestStore store;
    std::unique_ptr<QObject> viewModel = std::make_unique<QObject>();
    QList<QStringList> refreshes;
    StoreWatch* watch = new StoreWatch(&store.ctx, {Supplier::entityDescriptor().name, StaffMember::entityDescriptor().name},
                                       [this](const QStringList& changed) { refreshes << changed; }, viewModel.get());

    Supplier* supplier(const char* name)
    {
        return store.ctx.create<Supplier>(QString::fromLatin1(name), QString(), QString(), QString(), QString(), true);
    }
};

} // namespace

TEST(StoreWatch, ChangesOfOneTurnMakeOneRefreshNamingTheWatchedTypesThatChanged)
{
    StoreWatchFixture f;
    Supplier* acme = f.supplier("Acme");
    // The store announces twice in this turn (a save flushes, say); the view model hears once.
    f.store.ctx.flushChangeNotifications();
    acme->setPhone(QStringLiteral("0244"));
    f.store.ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    f.store.ctx.save();
    f.store.ctx.flushChangeNotifications();
    EXPECT_TRUE(f.watch->isPending());
    EXPECT_TRUE(f.refreshes.isEmpty());  // not in the middle of the turn that changed it
    nextTurns();
    ASSERT_EQ(f.refreshes.size(), 1);
    EXPECT_EQ(f.refreshes[0], QStringList{QStringLiteral("Supplier")});
    EXPECT_FALSE(f.watch->isPending());

    f.store.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
    f.supplier("Beta");
    nextTurns();
    ASSERT_EQ(f.refreshes.size(), 2);
    EXPECT_EQ(f.refreshes[1], (QStringList{StaffMember::entityDescriptor().name, QStringLiteral("Supplier")}));
}

TEST(StoreWatch, TypesItDoesNotNameMakeNoRefresh)
{
    StoreWatchFixture f;
    f.store.ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    f.store.ctx.save();
    nextTurns();
    EXPECT_TRUE(f.refreshes.isEmpty());
    EXPECT_FALSE(f.watch->isPending());
    EXPECT_EQ(f.watch->typeNames(), (QStringList{QStringLiteral("Supplier"), StaffMember::entityDescriptor().name}));
}

TEST(StoreWatch, GoesWithItsViewModelAndOutlivesTheStore)
{
    StoreWatchFixture f;
    QPointer<StoreWatch> watch = f.watch;
    f.supplier("Acme");
    f.store.ctx.flushChangeNotifications();
    ASSERT_TRUE(f.watch->isPending());
    // The view model goes while its refresh waits: nothing is called afterwards.
    f.viewModel.reset();
    EXPECT_TRUE(watch.isNull());
    f.supplier("Beta");
    nextTurns();
    EXPECT_TRUE(f.refreshes.isEmpty());

    // A store closed under a living watch only stops the announcements.
    QObject owner;
    int calls = 0;
    auto* survivor = new StoreWatch(&f.store.ctx, {Supplier::entityDescriptor().name}, [&](const QStringList&) { ++calls; }, &owner);
    f.store.container.reset();
    nextTurns();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(survivor->isPending());

    // Without a store it watches nothing.
    StoreWatch none(nullptr, {Supplier::entityDescriptor().name}, [&](const QStringList&) { ++calls; }, nullptr);
    EXPECT_FALSE(none.isPending());
}
