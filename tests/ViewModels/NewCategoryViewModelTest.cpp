/*
 * Tests NewCategoryViewModel::create over a CatalogueTestStore context. create returns the saved
 * category, or nullptr with errorMessage set. Blank names are refused, names are trimmed, repeated
 * names are allowed, colours are written as hex, and a failed save leaves nothing behind.
 */
#include "Models/Category.h"
#include "ViewModels/NewCategoryViewModel.h"
#include "ViewModels/CatalogueTestStore.h"

#include <gtest/gtest.h>

TEST(NewCategoryViewModel, RefusesBlankNamesAndCreatesNothing)
{
    CatalogueTestStore store;
    NewCategoryViewModel vm(store.ctx);
    // A null string, spaces, and mixed tabs and newlines all count as blank.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" \t\n ")}) {
        vm.setName(name);
        EXPECT_EQ(vm.create(), nullptr);
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a category name."));
    }
    EXPECT_EQ(store.ctx.count<Category>(), 0);
}

TEST(NewCategoryViewModel, CreatesTrimmedNameWithColourTextAndSortOrderZeroAndSaves)
{
    CatalogueTestStore store;
    NewCategoryViewModel vm(store.ctx);
    vm.setName(QStringLiteral("  Drinks \n"));
    Category* c = vm.create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), QStringLiteral("Drinks"));
    EXPECT_EQ(c->colorHex(), QStringLiteral("#007AFF")) << "untouched colour is the system blue, not the record default";
    EXPECT_EQ(c->sortOrder(), 0);
    // create saves the new category itself, so no changes are left pending.
    EXPECT_FALSE(store.ctx.hasChanges());

    vm.setColor(QColor(0x12, 0xab, 0x0f));
    vm.setName(QStringLiteral("Drinks"));
    Category* second = vm.create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, c) << "a repeated name makes a second category";
    // QColor(0x12, 0xab, 0x0f) is stored as upper-case hex with a leading #.
    EXPECT_EQ(second->colorHex(), QStringLiteral("#12AB0F"));
    EXPECT_EQ(store.ctx.count<Category>(), 2);
}

TEST(NewCategoryViewModel, FailedSaveIsReportedAndLeavesNoCategory)
{
    CatalogueTestStore store;
    NewCategoryViewModel vm(store.ctx);
    vm.setName(QStringLiteral("Snacks"));
    // The next save fails. create reports it, and the category is gone afterwards along with any
    // pending change.
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_EQ(vm.create(), nullptr);
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(store.ctx.count<Category>(), 0);
    EXPECT_FALSE(store.ctx.hasChanges());
}
