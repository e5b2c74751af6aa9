/*
 * Tests NewSupplierViewModel::create over a CatalogueTestStore. Blank names are refused. A new
 * supplier is active, with a trimmed name and empty details, and is saved at once. Repeated names
 * are allowed. A failed save is reported and leaves no supplier.
 */
#include "Models/PurchaseOrder.h"
#include "Models/Supplier.h"
#include "ViewModels/CatalogueTestStore.h"
#include "ViewModels/NewSupplierViewModel.h"

#include <gtest/gtest.h>

TEST(NewSupplierViewModel, RefusesBlankNames)
{
    CatalogueTestStore store;
    NewSupplierViewModel vm(store.ctx);
    // A null string, spaces, and tab-return-newline all count as blank.
    for (const QString& name : {QString(), QStringLiteral("    "), QStringLiteral("\t\r\n")}) {
        vm.setName(name);
        EXPECT_EQ(vm.create(), nullptr);
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a supplier name."));
    }
    EXPECT_EQ(store.ctx.count<Supplier>(), 0);
}

TEST(NewSupplierViewModel, CreatesActiveSupplierWithTrimmedNameAndNoDetails)
{
    CatalogueTestStore store;
    NewSupplierViewModel vm(store.ctx);
    vm.setName(QStringLiteral("  Acme Traders  "));
    Supplier* s = vm.create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), QStringLiteral("Acme Traders"));
    EXPECT_TRUE(s->isActive());
    EXPECT_TRUE(s->phone().isEmpty());
    EXPECT_TRUE(s->email().isEmpty());
    EXPECT_TRUE(s->address().isEmpty());
    EXPECT_TRUE(s->notes().isEmpty());
    EXPECT_EQ(s->purchaseOrders().toVector().size(), 0u);
    // Compared for equality with Clock::now(), so this relies on the clock not moving between
    // create and this line.
    EXPECT_EQ(s->createdAt(), Clock::now());
    EXPECT_FALSE(store.ctx.hasChanges());

    vm.setName(QStringLiteral("Acme Traders"));
    // A second supplier with the same name is created, not refused.
    ASSERT_NE(vm.create(), nullptr);
    EXPECT_EQ(store.ctx.count<Supplier>(), 2);
}

TEST(NewSupplierViewModel, FailedSaveIsReportedAndLeavesNoSupplier)
{
    CatalogueTestStore store;
    NewSupplierViewModel vm(store.ctx);
    vm.setName(QStringLiteral("Acme"));
    // The next save fails; create returns nullptr with a message and no supplier remains.
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_EQ(vm.create(), nullptr);
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(store.ctx.count<Supplier>(), 0);
}
