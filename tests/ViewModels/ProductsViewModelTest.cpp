/*
 * Checks how ProductsViewModel narrows a product list and how it builds new product drafts, using
 * products stored in a throwaway on-disk store. The filters fixture opens a container over a
 * temporary folder with the full schema, and its helper creates products with every price at zero.
 * Most tests run a table of cases, with a fresh view model for each case, and compare the product
 * names that survive. The drafts fixture adds a fixed clock, so a draft's creation time can be
 * compared with Clock::now(). It also checks which tax group and rate a draft takes from the
 * store's settings and groups.
 */
#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Tax.h"
#include "Persistence/ModelContainer.h"
#include "ViewModels/ProductsViewModel.h"
#include "Utilities/Clock.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

class ProductsFilters : public ::testing::Test {
protected:
    // The container is built from dir.path(), so this relies on dir being declared before
    // container: members are constructed in declaration order, whatever order the initializer list
    // is written in.
    ProductsFilters() : container(ModelContainer::open(dir.path(), POSSchema::all())) {}
    ModelContext& ctx() { return container->mainContext(); }

    Product* product(const QString& name, const QString& sku = {}, const QString& barcode = {}, ProductType type = ProductType::inventory,
                     double stock = 10, double reorder = 5, bool active = true, Category* category = nullptr)
    {
        // Cost and the other two price-like arguments are fixed at zero, and the empty QString()
        // fills the supplier slot, so filter tests turn only on name, codes, stock, reorder level,
        // activity, type and category.
        return ctx().create<Product>(sku, barcode, name, category, 0.0, 0.0, 0.0, stock, reorder, QString(), active, type,
                                     SellingUnit::each);
    }

    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container;
};

TEST_F(ProductsFilters, AllOffReturnsInputUnchanged)
{
    ProductsViewModel vm;
    std::vector<Product*> all{product("Zed", {}, {}, ProductType::service), product("Inactive", {}, {}, ProductType::inventory, 0, 5, false),
                              product("Apple")};
    // With no filter set, the result is the input exactly, in the input's order, with no sorting.
    // The inactive product and the service are both kept.
    EXPECT_EQ(vm.filtered(all), all);
}

TEST_F(ProductsFilters, LowStockAndInactive)
{
    // Stock 5 against reorder level 5 counts as low, but 5.001 does not. The service and
    // non-inventory items have zero stock but are never low.
    std::vector<Product*> all{
        product("At level", {}, {}, ProductType::inventory, 5, 5),
        product("Just above", {}, {}, ProductType::inventory, 5.001, 5),
        product("Service", {}, {}, ProductType::service, 0, 5),
        product("Misc", {}, {}, ProductType::nonInventory, 0, 5),
        product("Low inactive", {}, {}, ProductType::inventory, 1, 5, false),
        product("High inactive", {}, {}, ProductType::inventory, 50, 5, false),
    };
    struct Case {
        bool low, inactive;
        QStringList expected;
    };
    // Each flag works alone. Low stock by itself still keeps the inactive product, and setting
    // both flags keeps only products that pass both.
    const std::vector<Case> cases{
        {true, false, {"At level", "Low inactive"}},
        {false, true, {"Low inactive", "High inactive"}},
        {true, true, {"Low inactive"}},
    };
    for (const Case& c : cases) {
        ProductsViewModel vm;
        vm.setShowOnlyLowStock(c.low);
        vm.setShowOnlyInactive(c.inactive);
        EXPECT_EQ(names(vm.filtered(all)), c.expected);
    }
}

TEST_F(ProductsFilters, TypeAndCategory)
{
    auto* drinks = ctx().create<Category>("Drinks", "#FF0000", 0);
    auto* odd = product("Odd", {}, {}, ProductType::inventory, 10, 5, true, drinks);
    // An unrecognised raw type string is filtered as inventory, as the first case below shows.
    odd->setProductTypeRaw("gadget");
    std::vector<Product*> all{odd, product("Cut", {}, {}, ProductType::service), product("Bag", {}, {}, ProductType::nonInventory),
                              product("Juice", {}, {}, ProductType::inventory, 10, 5, true, drinks)};
    struct Case {
        std::optional<ProductType> type;
        std::optional<QUuid> category;
        QStringList expected;
    };
    // The type and the category filter combine, so service plus the drinks category matches
    // nothing. An id with no category behind it also yields an empty list rather than everything.
    const std::vector<Case> cases{
        {ProductType::inventory, std::nullopt, {"Odd", "Juice"}},
        {ProductType::service, std::nullopt, {"Cut"}},
        {ProductType::nonInventory, std::nullopt, {"Bag"}},
        {std::nullopt, drinks->id(), {"Odd", "Juice"}},
        {ProductType::service, drinks->id(), {}},
        {std::nullopt, QUuid::createUuid(), {}},
    };
    for (const Case& c : cases) {
        ProductsViewModel vm;
        vm.setTypeFilter(c.type);
        vm.setSelectedCategoryID(c.category);
        EXPECT_EQ(names(vm.filtered(all)), c.expected);
    }
}

TEST_F(ProductsFilters, SearchIgnoresLetterCaseInTheNameSkuAndBarcode)
{
    std::vector<Product*> all{product("Coca-Cola"), product("Water", "COLA-1"), product("Scanner A", {}, "ab12"),
                              product("Scanner B", {}, "AB12"), product("Two words")};
    struct Case {
        QString query;
        QStringList expected;
    };
    // The search is a case-insensitive substring match on each of the three fields. For example,
    // "b1" is found inside the barcode "ab12". A single space matches only names that contain a
    // space.
    const std::vector<Case> cases{
        {"cola", {"Coca-Cola", "Water"}},
        {"COLA", {"Coca-Cola", "Water"}},
        {"ab", {"Scanner A", "Scanner B"}},
        {"AB", {"Scanner A", "Scanner B"}},
        {"AB12", {"Scanner A", "Scanner B"}},
        {"b1", {"Scanner A", "Scanner B"}},
        {" ", {"Scanner A", "Scanner B", "Two words"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        ProductsViewModel vm;
        vm.setSearchText(c.query);
        EXPECT_EQ(names(vm.filtered(all)), c.expected) << c.query.toStdString();
    }
}

TEST_F(ProductsFilters, SearchUsesFullUnicodeLowerCasing)
{
    // These cases go beyond ASCII case folding: each query uses a different lower-case or
    // decomposed spelling of a stored name.
    std::vector<Product*> all{product("STRASSE"), product("Ärger"), product("ΟΔΟΣ")};
    ProductsViewModel vm;
    vm.setSearchText(QStringLiteral("ärg"));
    EXPECT_EQ(names(vm.filtered(all)), QStringList{"Ärger"});
    vm.setSearchText(QStringLiteral("Strasse"));
    EXPECT_EQ(names(vm.filtered(all)), QStringList{"STRASSE"});
    // A capital sigma ending a word lower-cases to the final form.
    vm.setSearchText(QStringLiteral("οδος"));
    EXPECT_EQ(names(vm.filtered(all)), QStringList{"ΟΔΟΣ"});
    // A decomposed "ä" finds the composed one.
    vm.setSearchText(QStringLiteral("a\u0308rg"));
    EXPECT_EQ(names(vm.filtered(all)), QStringList{"Ärger"});
}

TEST_F(ProductsFilters, SettersAnnounceOnlyRealChanges)
{
    ProductsViewModel vm;
    // filtersChanged counts changes to any filter, while the other two spies count only their own
    // property.
    QSignalSpy any(&vm, &ProductsViewModel::filtersChanged);
    QSignalSpy search(&vm, &ProductsViewModel::searchTextChanged);
    QSignalSpy category(&vm, &ProductsViewModel::selectedCategoryIDChanged);
    const QUuid id = QUuid::createUuid();

    // Every value here equals the default, so nothing should be announced.
    vm.setSearchText(QString());
    vm.setSelectedCategoryID(std::nullopt);
    vm.setShowOnlyLowStock(false);
    vm.setShowOnlyInactive(false);
    vm.setTypeFilter(std::nullopt);
    EXPECT_EQ(any.count(), 0);

    vm.setSearchText("a");
    vm.setSearchText("a");
    vm.setSelectedCategoryID(id);
    // This is an equal id rebuilt from its text, so it is not a change. The totals below are
    // search 1 ("a" once) and category 2 (set, then cleared). Adding type 1 and low stock 1 gives
    // filtersChanged 5.
    vm.setSelectedCategoryID(QUuid(id.toString()));
    vm.setSelectedCategoryID(std::nullopt);
    vm.setTypeFilter(ProductType::service);
    vm.setTypeFilter(ProductType::service);
    vm.setShowOnlyLowStock(true);
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(category.count(), 2);
    EXPECT_EQ(any.count(), 5);
}

class ProductDrafts : public ProductsFilters {
protected:
    // The clock is pinned so createdAt can be checked for exact equality with Clock::now().
    ProductDrafts() : clock(QDateTime(QDate(2025, 2, 1), QTime(10, 0), Qt::UTC)) {}
    FixedClock clock;
};

TEST_F(ProductDrafts, FollowsTheTypeAndTheStoreDefaults)
{
    auto* settings = ctx().create<AppSettings>();
    settings->setLowStockDefaultThreshold(10);
    auto* cat = ctx().create<Category>("Drinks", "#FF0000", 0);
    ctx().save();

    struct Case {
        std::optional<ProductType> type;
        QString defaultRaw;
        QString name;
        QString typeRaw;
        double reorder;
        bool askForStaff;
    };
    // An explicit type beats the settings' default type. The default raw type must match exactly,
    // so "Service" falls back to inventory. Only inventory takes the reorder level from the
    // store's threshold (10). Services get reorder level 0 and are the only type that asks for
    // staff.
    const std::vector<Case> cases{
        {std::nullopt, "inventory", "New Product", "inventory", 10, false},
        {std::nullopt, "service", "New Service", "service", 0, true},
        {std::nullopt, "nonInventory", "New Non-Inventory Item", "nonInventory", 0, false},
        {std::nullopt, "Service", "New Product", "inventory", 10, false},
        {ProductType::nonInventory, "service", "New Non-Inventory Item", "nonInventory", 0, false},
        {ProductType::service, "inventory", "New Service", "service", 0, true},
    };
    for (const Case& c : cases) {
        settings->setDefaultProductTypeRaw(c.defaultRaw);
        Product* p = ProductsViewModel::createDraft(ctx(), cat, settings, c.type);
        EXPECT_EQ(p->name(), c.name);
        EXPECT_EQ(p->productTypeRaw(), c.typeRaw);
        EXPECT_EQ(p->reorderLevel(), c.reorder) << c.name.toStdString();
        EXPECT_EQ(p->askForStaff(), c.askForStaff);
        EXPECT_EQ(p->category(), cat);
        EXPECT_EQ(p->sku(), QString());
        EXPECT_EQ(p->barcode(), QString());
        EXPECT_EQ(p->costPrice(), 0);
        EXPECT_EQ(p->sellingPrice(), 0);
        EXPECT_EQ(p->stockQuantity(), 0);
        EXPECT_EQ(p->supplier(), QString());
        EXPECT_TRUE(p->isActive());
        EXPECT_EQ(p->sellingUnitRaw(), QStringLiteral("each"));
        EXPECT_EQ(p->createdAt(), Clock::now());
        EXPECT_FALSE(p->commissionRate().has_value());
    }
}

TEST_F(ProductDrafts, WithoutSettingsGetsTheDefaultTaxesFirstGroup)
{
    // With no settings, the draft uses reorder level 5 and the store's seeded default tax group.
    // That group's rate is 0.2.
    Product* p = ProductsViewModel::createDraft(ctx(), nullptr, nullptr);
    EXPECT_EQ(p->name(), QStringLiteral("New Product"));
    EXPECT_EQ(p->productType(), ProductType::inventory);
    EXPECT_EQ(p->reorderLevel(), 5);
    EXPECT_EQ(p->category(), nullptr);
    EXPECT_TRUE(p->isTaxable());
    ASSERT_NE(p->taxGroup(), nullptr);
    EXPECT_EQ(p->taxGroup()->name(), QStringLiteral("Standard (VAT + NHIL + GETFund)"));
    EXPECT_DOUBLE_EQ(p->taxRate(), 0.2);
    // The default taxes make one group; the draft's own rate asks for none.
    EXPECT_EQ(ctx().count<TaxGroup>(), 1);
    EXPECT_EQ(ctx().count<Product>(), 1);
}

TEST_F(ProductDrafts, MissingDefaultGroupFallsBackToTheFirstGroup)
{
    // "A group" is created after "B group" with the same trailing argument. Below it is still the
    // group chosen when the settings name an id that matches no group.
    auto* tax = ctx().create<Tax>("VAT", 0.15, false, 0);
    auto* second = ctx().create<TaxGroup>("B group", std::vector<Tax*>{tax}, 1);
    auto* first = ctx().create<TaxGroup>("A group", std::vector<Tax*>{}, 1);
    auto* settings = ctx().create<AppSettings>();
    settings->setDefaultTaxGroupID(QUuid::createUuid());
    ctx().save();

    Product* p = ProductsViewModel::createDraft(ctx(), nullptr, settings);
    EXPECT_EQ(p->taxGroup(), first);
    // The draft's rate is the sum of its group's taxes, so the empty group gives 0 and the
    // VAT-only group gives 0.15.
    EXPECT_EQ(p->taxRate(), 0);

    settings->setDefaultTaxGroupID(second->id());
    Product* q = ProductsViewModel::createDraft(ctx(), nullptr, settings);
    EXPECT_EQ(q->taxGroup(), second);
    EXPECT_DOUBLE_EQ(q->taxRate(), 0.15);
}

TEST_F(ProductDrafts, StoreWithoutAnyGroupKeepsTheSettingsRate)
{
    // A tax but no group: nothing is seeded and there is no group to join.
    ctx().create<Tax>("VAT", 0.15, false, 0);
    auto* settings = ctx().create<AppSettings>();
    settings->setDefaultTaxRate(0.125);
    ctx().save();
    // With taxes present but no group, no default group is seeded. The draft stays taxable with no
    // group and takes the settings' default rate of 0.125.
    Product* p = ProductsViewModel::createDraft(ctx(), nullptr, settings);
    EXPECT_TRUE(p->isTaxable());
    EXPECT_EQ(p->taxGroup(), nullptr);
    EXPECT_EQ(p->taxRate(), 0.125);
}
