/*
 * Checks that a StoreWatch gathers one turn's store changes into a single call of its callback.
 * That call lists only the watched entity names that changed. The test also checks that the watch
 * is deleted with its parent object and stays quiet once the store is gone. The fixture's watch
 * names Supplier and StaffMember and appends each list it receives to refreshes. Tests change the
 * store and then call nextTurns so that queued announcements are delivered.
 */
#include "Models/ModelTestStore.h"

#include "Models/Customer.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "ViewModels/StoreWatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so store and viewModel already exist when the watch's
// initializer takes their addresses.
struct StoreWatchFixture {
    ModelTestStore store;
    std::unique_ptr<QObject> viewModel = std::make_unique<QObject>();
    QList<QStringList> refreshes;
    // The watch is made with new and given viewModel as its parent, so resetting viewModel deletes
    // it, as the third test checks through a QPointer.
    StoreWatch* watch = new StoreWatch(&store.ctx, {Supplier::entityDescriptor().name, StaffMember::entityDescriptor().name},
                                       [this](const QStringList& changed) { refreshes << changed; }, viewModel.get());

    Supplier* supplier(const char* name)
    {
        // Only the name is given. The supplier is created but not saved, which is still enough to
        // reach the watch.
        return store.ctx.create<Supplier>(QString::fromLatin1(name), QString(), QString(), QString(), QString(), true);
    }
};

} // namespace

TEST(StoreWatch, ChangesOfOneTurnMakeOneRefreshNamingTheWatchedTypesThatChanged)
{
    StoreWatchFixture f;
    Supplier* acme = f.supplier("Acme");
    // Several changes and a save in one turn: the view model hears once.
    acme->setPhone(QStringLiteral("0244"));
    f.store.ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    f.store.ctx.save();
    EXPECT_TRUE(f.refreshes.isEmpty());  // not in the middle of the turn that changed it
    nextTurns();
    ASSERT_EQ(f.refreshes.size(), 1);
    // The Customer creation in the same turn is left out because Customer is not one of the
    // watched names.
    EXPECT_EQ(f.refreshes[0], QStringList{QStringLiteral("Supplier")});

    f.store.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
    f.supplier("Beta");
    nextTurns();
    ASSERT_EQ(f.refreshes.size(), 2);
    // Two unsaved creations in one turn give one call naming both types, with StaffMember before
    // Supplier. This differs from the order the watch was given.
    EXPECT_EQ(f.refreshes[1], (QStringList{StaffMember::entityDescriptor().name, QStringLiteral("Supplier")}));
}

TEST(StoreWatch, TypesItDoesNotNameMakeNoRefresh)
{
    StoreWatchFixture f;
    f.store.ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    f.store.ctx.save();
    nextTurns();
    EXPECT_TRUE(f.refreshes.isEmpty());
    // typeNames keeps the order passed to the constructor.
    EXPECT_EQ(f.watch->typeNames(), (QStringList{QStringLiteral("Supplier"), StaffMember::entityDescriptor().name}));
}

TEST(StoreWatch, GoesWithItsViewModelAndOutlivesTheStore)
{
    StoreWatchFixture f;
    QPointer<StoreWatch> watch = f.watch;
    f.supplier("Acme");
    // The view model goes while the store's announcement waits: nothing is called afterwards.
    f.viewModel.reset();
    EXPECT_TRUE(watch.isNull());
    f.supplier("Beta");
    nextTurns();
    EXPECT_TRUE(f.refreshes.isEmpty());

    // A store closed under a living watch only stops the announcements.
    QObject owner;
    int calls = 0;
    auto* survivor = new StoreWatch(&f.store.ctx, {Supplier::entityDescriptor().name}, [&](const QStringList&) { ++calls; }, &owner);
    f.supplier("Gamma");
    // The store closes while the announcement for Gamma is still pending, so nextTurns delivers
    // nothing, yet the watch keeps its names.
    f.store.container.reset();
    nextTurns();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(survivor->typeNames(), QStringList{QStringLiteral("Supplier")});

    // Without a store it watches nothing.
    StoreWatch none(nullptr, {Supplier::entityDescriptor().name}, [&](const QStringList&) { ++calls; }, nullptr);
    nextTurns();
    EXPECT_EQ(calls, 0);
}
