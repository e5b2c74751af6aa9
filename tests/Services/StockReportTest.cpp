/*
 * Checks the stock valuation and low-stock reports over products kept in a fresh store. The
 * product helper always creates an inventory product and then overwrites its raw type text, so
 * tests can try service, nonInventory and unknown types that the enum cannot express. names
 * reduces report rows to product names, so each test can compare which products appear and in what
 * order.
 */
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Persistence/ModelContainer.h"
#include "Services/ReportCalculator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

class StockReportTest : public ::testing::Test {
protected:
    Product* product(const QString& name, double stock, double cost, double reorder = 5, const QString& typeRaw = "inventory",
                     bool active = true)
    {
        // The SKU is built from the name, which the valuation test reads back as "SKU-Rice".
        auto* p = ctx.create<Product>("SKU-" + name, "", name, nullptr, cost, 1.0, 0.0, stock, reorder, "", active, ProductType::inventory,
                                      SellingUnit::each);
        p->setProductTypeRaw(typeRaw);
        return p;
    }

    // A template, because valuation rows and low-stock rows are different types that both carry
    // productName.
    template <class Row> static QStringList names(const std::vector<Row>& rows)
    {
        QStringList out;
        for (const Row& r : rows)
            out << r.productName;
        return out;
    }

    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
};

TEST_F(StockReportTest, OnlyStockedProductsTakePart)
{
    // Empty input gives empty reports.
    EXPECT_TRUE(ReportCalculator::stockValuation({}).empty());
    EXPECT_TRUE(ReportCalculator::lowStock({}).empty());
    // Service and nonInventory products hold no stock and appear in neither report.
    std::vector<Product*> products{product("Cut", 0, 1, 5, "service"), product("Bag", 0, 1, 5, "nonInventory")};
    EXPECT_TRUE(ReportCalculator::stockValuation(products).empty());
    EXPECT_TRUE(ReportCalculator::lowStock(products).empty());

    // An unknown raw type is not excluded: the product appears in both reports as stocked.
    products.push_back(product("Odd", 1, 1, 5, "gadget"));
    EXPECT_EQ(names(ReportCalculator::stockValuation(products)), QStringList{"Odd"});
    EXPECT_EQ(names(ReportCalculator::lowStock(products)), QStringList{"Odd"});
}

TEST_F(StockReportTest, ValuationRowsCopyTheProductMostValuableFirst)
{
    Product* rice = product("Rice", 12.5, 4.00);
    rice->setSellingUnitRaw("kg");
    Product* odd = product("Odd", 1, 1);
    odd->setSellingUnitRaw("bushel");
    std::vector<Product*> products{product("Zero", 0, 3),   product("A80", 20, 4),  rice,
                                   product("Minus", -2, 1), product("B80", 40, 2), product("Idle", 3, 1, 5, "inventory", false), odd};
    const auto rows = ReportCalculator::stockValuation(products);
    // Rows run by value, largest first: A80 20×4 = 80, B80 40×2 = 80, Rice 12.5×4 = 50, Idle 3,
    // Odd 1, Zero 0, Minus −2. The inactive product is still valued.
    EXPECT_EQ(names(rows), QStringList({"A80", "B80", "Rice", "Idle", "Odd", "Zero", "Minus"}));

    const StockValuationRow& r = rows[2];
    EXPECT_EQ(r.id, rice->id());
    EXPECT_EQ(r.sku, "SKU-Rice");
    EXPECT_EQ(r.sellingUnit, SellingUnit::kg);
    EXPECT_EQ(r.quantity, 12.5);
    EXPECT_EQ(r.costPrice, 4.0);
    EXPECT_EQ(r.value, 50.0);
    // The unrecognised unit "bushel" reads back as each.
    EXPECT_EQ(rows[4].sellingUnit, SellingUnit::each);
    // Negative stock gives a negative value, −2 × 1, and sorts last.
    EXPECT_EQ(rows[6].value, -2.0);
}

TEST_F(StockReportTest, LowStockIsActiveAtOrBelowReorderEmptiestFirst)
{
    Product* idle = product("Idle", 3, 1, 5, "inventory", false);
    std::vector<Product*> products{product("Equal", 5, 1, 5),   product("Above", 5.001, 1, 5), idle,
                                   product("ZeroLevel", 0, 1, 0), product("NegLevel0", -1, 1, 0), product("Positive", 1, 1, 0),
                                   product("AlsoEqual", 5, 1, 8)};
    auto rows = ReportCalculator::lowStock(products);
    // A product is included at or below its reorder level: Equal is 5 ≤ 5, ZeroLevel 0 ≤ 0 and
    // AlsoEqual 5 ≤ 8, while Above (5.001) and Positive (1 > 0) are left out. Rows run from lowest
    // stock up, −1 first.
    EXPECT_EQ(names(rows), QStringList({"NegLevel0", "ZeroLevel", "Equal", "AlsoEqual"}));
    EXPECT_EQ(rows[2].reorderLevel, 5);
    EXPECT_EQ(rows[3].reorderLevel, 8);

    idle->setIsActive(true);
    // Once active, Idle at 3 of 5 takes its place by stock, between 0 and 5.
    EXPECT_EQ(names(ReportCalculator::lowStock(products)), QStringList({"NegLevel0", "ZeroLevel", "Idle", "Equal", "AlsoEqual"}));
}
