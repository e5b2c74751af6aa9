/*
 * Tests for the readings a product derives from its fields: low stock, stock value, margin, type
 * and unit texts, and the tax components it reports. Most cases use free-standing products from
 * makeProduct. Tests that need category or tax-group links create records inside a ModelTestStore
 * instead. A FixedClock pins the time so creation and update stamps can be compared exactly.
 */
#include "Models/Category.h"
#include "Models/ModelTestStore.h"
#include "Models/Product.h"
#include "Models/Tax.h"
#include "Utilities/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a product outside any store, with no category, no supplier, active and sold each. The
// parameters follow the constructor's order: cost, price, tax rate, stock, then reorder level.
std::unique_ptr<Product> makeProduct(ProductType type = ProductType::inventory, double stock = 0, double reorder = 5, double cost = 0,
                                     double price = 0, double taxRate = 0)
{
    return std::make_unique<Product>("SKU", "BAR", "Item", nullptr, cost, price, taxRate, stock, reorder, "", true, type, SellingUnit::each);
}

// Used to show that comparisons with not-a-number count as not low and yield no tax component.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Only inventory products can be low. They are low when stock ≤ reorder level, so 5 against 5 is
// low while 5.001 is not, and −3 against 0 is low. A NaN on either side makes the comparison
// false, so the product reads as not low.
TEST(ProductStock, LowStockReading)
{
    struct Case {
        ProductType type;
        double stock;
        double reorder;
        bool low;
    };
    const std::vector<Case> cases{
        {ProductType::inventory, 5, 5, true},
        {ProductType::inventory, 5.001, 5, false},
        {ProductType::inventory, 0, 5, true},
        {ProductType::inventory, -3, 0, true},
        {ProductType::inventory, 1, 0, false},
        {ProductType::nonInventory, 0, 5, false},
        {ProductType::service, 0, 5, false},
        {ProductType::inventory, kNaN, 5, false},
        {ProductType::inventory, 1, kNaN, false},
    };
    for (const Case& c : cases) {
        auto p = makeProduct(c.type, c.stock, c.reorder);
        EXPECT_EQ(p->isLowStock(), c.low) << Enums::rawValue(c.type).toStdString() << " stock " << c.stock << " reorder " << c.reorder;
    }
}

// Stock value is stock × cost for inventory and 0 for other types, so −2 × 3 gives −6. Margin is
// price − cost whatever the type and may be negative: 8 − 10 = −2.
TEST(ProductStock, StockValueAndMargin)
{
    struct Case {
        ProductType type;
        double stock;
        double cost;
        double price;
        double value;
        double margin;
    };
    const std::vector<Case> cases{
        {ProductType::inventory, 10, 2.5, 4, 25, 1.5},
        {ProductType::inventory, -2, 3, 5, -6, 2},
        {ProductType::inventory, 0, 3, 8, 0, 5},
        {ProductType::service, 10, 2.5, 8, 0, 5.5},
        {ProductType::nonInventory, 7, 3, 8, 0, 5},
        {ProductType::inventory, 4, 10, 8, 40, -2},
    };
    for (const Case& c : cases) {
        auto p = makeProduct(c.type, c.stock, 5, c.cost, c.price);
        EXPECT_DOUBLE_EQ(p->stockValue(), c.value) << Enums::rawValue(c.type).toStdString();
        EXPECT_DOUBLE_EQ(p->marginPerUnit(), c.margin) << Enums::rawValue(c.type).toStdString();
    }
}

// Switching away from inventory only hides the stock from the readings. The quantity of 2 at cost
// 3 is kept and counts again as 6 once the type is inventory again.
TEST(ProductStock, TypeChangeKeepsStockAndCountsItAgainLater)
{
    auto p = makeProduct(ProductType::inventory, 2, 5, 3);
    EXPECT_TRUE(p->isLowStock());
    p->setProductType(ProductType::nonInventory);
    EXPECT_FALSE(p->tracksStock());
    EXPECT_FALSE(p->isLowStock());
    EXPECT_EQ(p->stockValue(), 0);
    EXPECT_EQ(p->stockQuantity(), 2);
    p->setProductType(ProductType::inventory);
    EXPECT_TRUE(p->isLowStock());
    EXPECT_EQ(p->stockValue(), 6);
}

// Only exact case names are recognised; anything else reads as inventory for the type and as each
// for the unit. The product starts as a service so that falling back to inventory shows up as a
// change.
TEST(ProductReadings, TypeAndUnitTextsThatNameNoCaseFallBack)
{
    struct TypeCase {
        const char* raw;
        ProductType type;
    };
    for (const TypeCase& c : std::vector<TypeCase>{{"inventory", ProductType::inventory},
                                                   {"nonInventory", ProductType::nonInventory},
                                                   {"service", ProductType::service},
                                                   {"Inventory", ProductType::inventory},
                                                   {"", ProductType::inventory},
                                                   {"Service", ProductType::inventory},
                                                   {"noninventory", ProductType::inventory}}) {
        auto p = makeProduct(ProductType::service);
        p->setProductTypeRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(p->productType(), c.type) << '"' << c.raw << '"';
        // Stock tracking follows the type as read, so an unrecognised text makes the product track
        // stock.
        EXPECT_EQ(p->tracksStock(), c.type == ProductType::inventory) << '"' << c.raw << '"';
    }
    struct UnitCase {
        const char* raw;
        SellingUnit unit;
    };
    for (const UnitCase& c : std::vector<UnitCase>{{"kg", SellingUnit::kg},
                                                   {"hour", SellingUnit::hour},
                                                   {"kg ", SellingUnit::each},
                                                   {"KG", SellingUnit::each},
                                                   {"", SellingUnit::each},
                                                   {"litres", SellingUnit::each}}) {
        auto p = makeProduct();
        p->setSellingUnitRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(p->sellingUnit(), c.unit) << '"' << c.raw << '"';
    }
}

TEST(ProductReadings, SettingTypeOrUnitWritesOnlyTheStoredText)
{
    // The clock is moved an hour on before the setters run, so an unchanged update time proves
    // that setting the type or unit does not stamp it.
    FixedClock clock(QDateTime(QDate(2024, 1, 2), QTime(8, 0), Qt::UTC));
    auto p = makeProduct(ProductType::inventory, 7);
    const QDateTime updated = p->updatedAt();
    clock.advanceSeconds(3600);
    p->setProductType(ProductType::nonInventory);
    EXPECT_EQ(p->productTypeRaw(), QStringLiteral("nonInventory"));
    EXPECT_EQ(p->stockQuantity(), 7);
    EXPECT_EQ(p->updatedAt(), updated);
    p->setSellingUnit(SellingUnit::litre);
    EXPECT_EQ(p->sellingUnitRaw(), QStringLiteral("litre"));
    EXPECT_EQ(p->updatedAt(), updated);
}

// With the clock pinned, both creation and update times equal the pinned instant. The product
// counts as taxable by default even though a rate was passed, and its relation lists start empty.
TEST(ProductRecord, InitialiserSetsArgumentsAndLeavesTheRestAtDefaults)
{
    const QDateTime now(QDate(2024, 5, 6), QTime(12, 0), Qt::UTC);
    FixedClock clock(now);
    ModelTestStore store;
    Category* cat = store.ctx.create<Category>("Drinks", "#8E8E93", 0);
    Product* p = store.ctx.create<Product>("S1", "B1", "Cola", cat, 2.0, 5.0, 0.15, 12.0, 4.0, "Acme", false, ProductType::service,
                                           SellingUnit::hour);
    EXPECT_EQ(p->sku(), QStringLiteral("S1"));
    EXPECT_EQ(p->barcode(), QStringLiteral("B1"));
    EXPECT_EQ(p->name(), QStringLiteral("Cola"));
    EXPECT_EQ(p->category(), cat);
    EXPECT_EQ(p->costPrice(), 2.0);
    EXPECT_EQ(p->sellingPrice(), 5.0);
    EXPECT_EQ(p->taxRate(), 0.15);
    EXPECT_EQ(p->stockQuantity(), 12.0);
    EXPECT_EQ(p->reorderLevel(), 4.0);
    EXPECT_EQ(p->supplier(), QStringLiteral("Acme"));
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->productTypeRaw(), QStringLiteral("service"));
    EXPECT_EQ(p->sellingUnitRaw(), QStringLiteral("hour"));
    EXPECT_EQ(p->createdAt(), now);
    EXPECT_EQ(p->updatedAt(), now);
    EXPECT_TRUE(p->isTaxable());
    EXPECT_EQ(p->taxGroup(), nullptr);
    EXPECT_FALSE(p->askForStaff());
    EXPECT_FALSE(p->commissionRate().has_value());
    EXPECT_TRUE(p->saleItems().empty());
    EXPECT_TRUE(p->movements().empty());
    EXPECT_TRUE(p->purchaseOrderLines().empty());
    // Creating the product with a category inside the store also puts it in that category's list.
    ASSERT_EQ(cat->products().size(), 1u);
    EXPECT_EQ(cat->products()[0], p);
}

TEST(CategoryRecord, ImportedCategoryDefaults)
{
    Category c("Imported", "#8E8E93", 0);
    EXPECT_EQ(c.colorHex(), QStringLiteral("#8E8E93"));
    EXPECT_EQ(c.sortOrder(), 0);
    EXPECT_FALSE(c.id().isNull());
    EXPECT_TRUE(c.products().empty());
}

// No components unless the product is taxable. With a group, the components come from the group's
// taxes and the product's own rate is ignored, even when it is 0. The expected order is not the
// order the taxes were passed to the group. An empty group yields nothing. Without a group, a
// positive rate gives one "Tax (n%)" entry with the percentage rounded to two places: 0.12345 →
// "12.35%". Zero, negative or NaN rates give none.
TEST(ProductTaxMix, TaxMixFollowsTaxableGroupAndRate)
{
    ModelTestStore store;
    Tax* nhil = store.ctx.create<Tax>("NHIL", 0.025, false, 0);
    Tax* vat = store.ctx.create<Tax>("VAT", 0.15, false, 2);
    TaxGroup* standard = store.ctx.create<TaxGroup>("Standard", std::vector<Tax*>{vat, nhil}, 0);
    TaxGroup* empty = store.ctx.create<TaxGroup>("Empty", std::vector<Tax*>{}, 1);

    struct Case {
        const char* what;
        bool taxable;
        TaxGroup* group;
        double rate;
        std::vector<TaxComponent> expected;
    };
    const std::vector<Case> cases{
        {"not taxable, group and rate", false, standard, 0.175, {}},
        {"not taxable, rate only", false, nullptr, 0.15, {}},
        {"group", true, standard, 0.175, {{"NHIL (2.5%)", 0.025}, {"VAT (15%)", 0.15}}},
        {"group rate ignored", true, standard, 0.0, {{"NHIL (2.5%)", 0.025}, {"VAT (15%)", 0.15}}},
        {"empty group", true, empty, 0.15, {}},
        {"rate 0.15", true, nullptr, 0.15, {{"Tax (15%)", 0.15}}},
        {"rate 0.025", true, nullptr, 0.025, {{"Tax (2.5%)", 0.025}}},
        {"rate 0.12345", true, nullptr, 0.12345, {{"Tax (12.35%)", 0.12345}}},
        {"rate 0", true, nullptr, 0.0, {}},
        {"negative rate", true, nullptr, -0.05, {}},
        {"rate not a number", true, nullptr, kNaN, {}},
    };
    for (const Case& c : cases) {
        // Every case adds a new product to the same store, sharing the taxes and groups created
        // above.
        Product* p = store.ctx.insert(makeProduct());
        p->setIsTaxable(c.taxable);
        p->setTaxGroup(c.group);
        p->setTaxRate(c.rate);
        EXPECT_EQ(p->taxComponents(), c.expected) << c.what;
    }
}
