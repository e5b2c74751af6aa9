/*
 * Checks the rows ReportCalculator derives from sales before any formatting: per product,
 * category, type, cashier, tax, payment method, till shift and cost change. Each test records
 * sales, refunds and voids through ReportTestStore and then compares the calculator's numeric or
 * text fields. Together the tests pin down how refunds net against sales and that voided sales are
 * dropped. They also cover where lines with deleted products or shared category names are grouped,
 * the order of tied rows, and rounding to whole pesewas.
 */
#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/Tax.h"
#include "Services/ReportCalculator.h"
#include "Services/ReportTestStore.h"

#include <gtest/gtest.h>

class SalesBreakdownTest : public ::testing::Test {
protected:
    ReportTestStore store;

    // A line taxed by VAT 15 %, NHIL 2.5 % and GETFund 2.5 % on a net of `net`.
    SaleItem* addGhanaLine(Sale* sale, Product* p, double net)
    {
        // A rate of 0.20 is the sum of the three components 0.15 + 0.025 + 0.025, so a net of 100
        // carries 20 of tax, split into 15, 2.5 and 2.5.
        SaleItem* line = store.addLine(sale, p, 1, net, 0, 0.20);
        line->setTaxComponentsRaw(TaxComponent::encode({{QStringLiteral("VAT (15%)"), 0.15},
                                                        {QStringLiteral("NHIL (2.5%)"), 0.025},
                                                        {QStringLiteral("GETFund Levy (2.5%)"), 0.025}}));
        return line;
    }
};

TEST_F(SalesBreakdownTest, ARefundTakesBackItsShareOfTheProductRow)
{
    Product* tea = store.addProduct(QStringLiteral("Tea"), 1.5);
    Sale* sale = store.addSale(reportMarch(3), 8);
    store.addLine(sale, tea, 2, 4, 1.5);
    Sale* refund = store.addRefund(sale, reportMarch(4), 4);
    // A refund line of −1 tea leaves the row at 2 − 1 = 1 sold, revenue 8 − 4 = 4, cost 3 − 1.5 =
    // 1.5 and profit 2.5.
    store.addLine(refund, tea, -1, 4, 1.5);
    Sale* voided = store.addSale(reportMarch(4), 40);
    store.addLine(voided, tea, 10, 4, 1.5);
    // The voided sale's 10 teas add nothing to the row.
    store.voidSale(voided, reportMarch(4));

    const auto rows = ReportCalculator::salesByProduct(store.sales);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].productName, "Tea");
    EXPECT_DOUBLE_EQ(rows[0].quantitySold, 1);
    EXPECT_DOUBLE_EQ(rows[0].revenue, 4);
    EXPECT_DOUBLE_EQ(rows[0].cost, 1.5);
    EXPECT_DOUBLE_EQ(rows[0].profit, 2.5);
}

TEST_F(SalesBreakdownTest, DeletedProductsAndCategoriesFallWhereTheirLinesSay)
{
    Category* drinks = store.addCategory(QStringLiteral("Drinks"));
    // Two categories share the name Drinks, and their revenues join in one row: cola 5 + juice 2 ×
    // 3 = 11.
    Category* drinksAgain = store.addCategory(QStringLiteral("Drinks"));
    // A category actually named Uncategorized joins the row for products with no category.
    Category* named = store.addCategory(QStringLiteral("Uncategorized"));
    Product* cola = store.addProduct(QStringLiteral("Cola"), 0, drinks);
    Product* juice = store.addProduct(QStringLiteral("Juice"), 0, drinksAgain);
    Product* loose = store.addProduct(QStringLiteral("Loose"), 0, named);
    Product* bare = store.addProduct(QStringLiteral("Bare"));
    Product* cut = store.addProduct(QStringLiteral("Haircut"), 0, nullptr, ProductType::service, SellingUnit::hour);
    Sale* s = store.addSale(reportMarch(3), 0);
    store.addLine(s, cola, 1, 5);
    store.addLine(s, juice, 2, 3);
    store.addLine(s, loose, 1, 1);
    store.addLine(s, bare, 1, 2);
    // A line with no product is left out of salesByProduct. It is still counted in Uncategorized
    // and, with its unknown recorded type, in inventory.
    SaleItem* gone = store.addLine(s, nullptr, 1, 7);
    gone->setProductTypeRaw(QStringLiteral("odd"));
    SaleItem* svc = store.addLine(s, cut, 0.5, 20);
    svc->setProductTypeRaw(QStringLiteral("service"));

    const auto products = ReportCalculator::salesByProduct(store.sales);
    EXPECT_EQ(products.size(), 5u); // the line without a product is not there
    EXPECT_EQ(products[0].productName, "Haircut"); // 10.00, then Juice 6.00
    EXPECT_EQ(products[0].sellingUnit, SellingUnit::hour);
    EXPECT_EQ(products[1].productName, "Juice");

    const auto categories = ReportCalculator::salesByCategory(store.sales);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].categoryName, "Uncategorized"); // loose 1 + bare 2 + gone 7 + haircut 10
    EXPECT_DOUBLE_EQ(categories[0].revenue, 20);
    // Quantities for Uncategorized are loose 1 + bare 1 + gone 1 + haircut 0.5 = 3.5.
    EXPECT_DOUBLE_EQ(categories[0].quantitySold, 3.5);
    EXPECT_EQ(categories[1].categoryName, "Drinks");
    EXPECT_DOUBLE_EQ(categories[1].revenue, 11);

    const auto types = ReportCalculator::salesByType(store.sales);
    ASSERT_EQ(types.size(), 2u); // no non-inventory row at all
    EXPECT_EQ(types[0].productType, ProductType::inventory);
    // Inventory revenue is cola 5 + juice 6 + loose 1 + bare 2 + gone 7 = 21.
    EXPECT_DOUBLE_EQ(types[0].revenue, 21); // an unknown recorded type counts as inventory
    EXPECT_EQ(types[1].productType, ProductType::service);
    EXPECT_DOUBLE_EQ(types[1].quantitySold, 0.5);
}

// Alpha and Beta each bring in 5. Alpha comes first even though Beta was created and sold first,
// so these ties are ordered by name.
TEST_F(SalesBreakdownTest, EqualRevenuesComeInAFixedOrder)
{
    Product* b = store.addProduct(QStringLiteral("Beta"));
    Product* a = store.addProduct(QStringLiteral("Alpha"));
    Sale* s1 = store.addSale(reportMarch(3), 0);
    store.addLine(s1, b, 1, 5);
    store.addLine(s1, a, 1, 5);
    const auto forward = ReportCalculator::salesByProduct(store.sales);
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward[0].productName, "Alpha");
    EXPECT_EQ(forward[1].productName, "Beta");
}

TEST_F(SalesBreakdownTest, CashiersCountTheirSalesNotTheirRefunds)
{
    User* ama = store.addUser(QStringLiteral("Ama"));
    User* kofi = store.addUser(QStringLiteral("Kofi"));
    Sale* sale = store.addSale(reportMarch(3), 10, ama);
    store.addRefund(sale, reportMarch(3), 10); // Ama keeps her sale in full
    Sale* other = store.addSale(reportMarch(2), 5, kofi);
    store.addRefund(other, reportMarch(3), 5);
    store.addSale(reportMarch(3), 99); // no cashier
    // The period holds Ama's sale and refund, Kofi's refund and the sale with no cashier, but not
    // Kofi's sale from the 2nd.
    const auto inPeriod = std::vector<Sale*>{store.sales[0], store.sales[1], store.sales[3], store.sales[4]};

    const auto rows = ReportCalculator::salesByCashier(inPeriod);
    ASSERT_EQ(rows.size(), 1u); // Kofi's only sale in the period is a refund
    EXPECT_EQ(rows[0].cashierName, "Ama");
    EXPECT_EQ(rows[0].transactionCount, 1);
    // The total stays 10 because the refund does not reduce it.
    EXPECT_DOUBLE_EQ(rows[0].total, 10);
}

TEST_F(SalesBreakdownTest, EachTaxOfALineIsChargedOnItsWholeNet)
{
    Product* p = store.addProduct(QStringLiteral("Radio"));
    Sale* s = store.addSale(reportMarch(3), 120);
    s->setTaxTotal(20);
    addGhanaLine(s, p, 100);
    Sale* s2 = store.addSale(reportMarch(3), 10);
    store.addLine(s2, p, 1, 10); // untaxed

    const auto rows = ReportCalculator::taxByTax(store.sales);
    // There are three component rows and one Not taxable row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, "VAT (15%)");
    EXPECT_DOUBLE_EQ(rows[0].taxable, 100);
    EXPECT_DOUBLE_EQ(rows[0].tax, 15);
    EXPECT_EQ(rows[1].label, "NHIL (2.5%)");
    EXPECT_DOUBLE_EQ(rows[1].tax, 2.5);
    EXPECT_DOUBLE_EQ(rows[2].taxable, 100);
    EXPECT_EQ(rows[3].label, "Not taxable");
    EXPECT_DOUBLE_EQ(rows[3].taxable, 10);
    EXPECT_DOUBLE_EQ(rows[3].tax, 0);
    // taxCollected is 20, the tax of the one line added by addGhanaLine.
    EXPECT_DOUBLE_EQ(ReportCalculator::taxReport(store.sales).taxCollected, 20);
}

TEST_F(SalesBreakdownTest, TaxSumsAddWholePesewasAndTinyUntaxedRemaindersVanish)
{
    // Each case records one untaxed line with no product. Rounded to the cent, 0.004 becomes 0 and
    // leaves no row, while 0.006 and −0.006 become ±0.01.
    struct Case {
        double untaxedNet;
        bool hasRow;
        double taxable;
    };
    for (const Case& c : {Case{0.004, false, 0}, Case{0.006, true, 0.01}, Case{-0.006, true, -0.01}}) {
        // A fresh store for each case stops sales from earlier cases adding up.
        ReportTestStore local;
        Sale* s = local.addSale(reportMarch(3), c.untaxedNet);
        local.addLine(s, nullptr, 1, c.untaxedNet);
        const auto rows = ReportCalculator::taxByTax(local.sales);
        ASSERT_EQ(rows.size(), c.hasRow ? 1u : 0u) << c.untaxedNet;
        if (c.hasRow) {
            EXPECT_DOUBLE_EQ(rows[0].taxable, c.taxable);
        }
    }
    // Each sale's tax is whole pesewas as it was shared; the report adds them up.
    Product* p = store.addProduct(QStringLiteral("Tin"));
    // Three sales of 1.63 at 20% each carry 0.326 of tax, held as 0.33. The report adds 3 × 0.33 =
    // 0.99 rather than rounding 0.978 to 0.98.
    for (int i = 0; i < 3; ++i)
        store.addLine(store.addSale(reportMarch(3), 0), p, 1, 1.63, 0, 0.2);
    EXPECT_DOUBLE_EQ(ReportCalculator::taxReport(store.sales).taxCollected, 0.99);
}

TEST_F(SalesBreakdownTest, PaymentsAddUpByMethodWithRefundsNetted)
{
    Sale* cash = store.addSale(reportMarch(3), 50);
    // The refund of 20 is paid back in cash, which nets against the 50 cash sale.
    store.addRefund(cash, reportMarch(3), 20);
    Sale* split = store.addSale(reportMarch(3), 30, nullptr, QString());
    store.addPayment(split, QStringLiteral("card"), 15);
    store.addPayment(split, QStringLiteral("bitcoin"), 15); // an unknown method counts as cash
    Sale* voided = store.addSale(reportMarch(3), 100, nullptr, QStringLiteral("mobileMoney"));
    // The voided sale's mobile money payment is dropped, so no row appears for that method.
    store.voidSale(voided, reportMarch(3));

    const auto rows = ReportCalculator::paymentMethodTotals(store.sales);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].method, "Cash");
    // Cash counts three payments, 50, −20 and the unknown-method 15, for a total of 45.
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_DOUBLE_EQ(rows[0].total, 45);
    EXPECT_EQ(rows[1].method, "Card");
    EXPECT_EQ(rows[1].count, 1);
}

TEST_F(SalesBreakdownTest, ShiftsAreListedNewestFirstAsStored)
{
    User* ama = store.addUser(QStringLiteral("Ama"));
    TillShift* old = store.ctx.create<TillShift>(ama, 100.0);
    old->setOpenedAt(reportMarch(2, 8));
    old->setClosedAt(reportMarch(2, 18));
    old->setExpectedCash(250);
    old->setCountedCash(245.5);
    old->setVariance(-4.5);
    // An open shift with no cashier, opened at the same moment as the next shift.
    TillShift* open = store.ctx.create<TillShift>(nullptr, 50.0);
    open->setOpenedAt(reportMarch(3, 8));
    TillShift* same = store.ctx.create<TillShift>(ama, 20.0);
    same->setOpenedAt(reportMarch(3, 8));

    // Rows come newest opening first. The two shifts opened at 08:00 on the 3rd stay in the order
    // given, and the older closed shift comes last.
    const auto rows = ReportCalculator::shiftReport({old, open, same});
    ASSERT_EQ(rows.size(), 3u);
    // A shift without a cashier shows a dash and, being open, has no close time or variance.
    EXPECT_EQ(rows[0].cashierName, "—");
    EXPECT_FALSE(rows[0].closedAt.has_value());
    EXPECT_FALSE(rows[0].variance.has_value());
    EXPECT_DOUBLE_EQ(rows[1].openingFloat, 20);
    EXPECT_EQ(rows[2].cashierName, "Ama");
    EXPECT_DOUBLE_EQ(*rows[2].variance, -4.5);
}

TEST_F(SalesBreakdownTest, CostChangesListDeliveriesAndEditsOfTheDays)
{
    User* ama = store.addUser(QStringLiteral("Ama"));
    Product* tea = store.addProduct(QStringLiteral("Tea"));
    Product* rice = store.addProduct(QStringLiteral("Rice"), 0, nullptr, ProductType::inventory, SellingUnit::kg);
    // Each movement is a supplier delivery by Ama, and its timestamp, unit cost and costs before
    // and after are set afterwards.
    auto movement = [&](Product* p, const QDateTime& at, double qty, std::optional<double> unitCost, const QString& supplier,
                        const QString& reason, std::optional<double> before, std::optional<double> after) {
        auto* m = store.ctx.create<InventoryMovement>(p, InventoryMovementType::supplierDelivery, qty, 0.0, reason, supplier, nullptr, ama);
        m->setTimestamp(at);
        m->setUnitCost(unitCost);
        m->setCostBefore(before);
        m->setCostAfter(after);
        return m;
    };
    std::vector<InventoryMovement*> ms{
        movement(tea, reportMarch(3, 0, 0), 24, 1.5, QStringLiteral("Kumasi Traders"), QString(), 1.4, 1.45),
        movement(rice, reportMarch(3, 23, 59, 59), 2.5, 4, QString(), QString(), std::nullopt, 4),
        movement(tea, reportMarch(3, 12), 0, std::nullopt, QString(), QStringLiteral("Edited in Products"), 1.45, 1.6),
        movement(tea, reportMarch(3, 13), 0, std::nullopt, QString(), QString(), 1.6, 1.7),
        movement(tea, reportMarch(3, 14), 5, std::nullopt, QString(), QString(), std::nullopt, std::nullopt), // no cost after
        movement(tea, reportMarch(4, 0, 0), 1, 2, QString(), QString(), 1.7, 1.8),                          // the next day
    };
    // Clearing the product and the performer makes both show as dashes and leaves the SKU empty.
    ms[3]->setPerformedBy(nullptr);
    ms[3]->setProduct(nullptr);

    // Only rows for the 3rd are kept, newest first: 23:59, 13:00, 12:00, 00:00. The 14:00 movement
    // with no cost after and the one on the 4th are left out.
    const auto rows = ReportCalculator::costChanges(ms, QDate(2025, 3, 3), QDate(2025, 3, 3));
    ASSERT_EQ(rows.size(), 4u);
    // With no cost before, the rice delivery shows ₵0.00 there. Its quantity carries kg and its
    // time is cut to minutes.
    EXPECT_EQ(rows[0], (QStringList{"2025-03-03 23:59", "Rice", "SKU-Rice", "Delivery", "2.5 kg", "₵4.00", "₵0.00", "₵4.00", "Ama"}));
    // A movement of quantity 0 with no unit cost reads Cost edited, with quantity and unit cost
    // left blank.
    EXPECT_EQ(rows[1], (QStringList{"2025-03-03 13:00", "—", "", "Cost edited", "", "", "₵1.60", "₵1.70", "—"}));
    // A recorded reason takes the place of the Cost edited label.
    EXPECT_EQ(rows[2][3], "Edited in Products");
    // A supplier name is appended to Delivery.
    EXPECT_EQ(rows[3], (QStringList{"2025-03-03 00:00", "Tea", "SKU-Tea", "Delivery — Kumasi Traders", "24", "₵1.50", "₵1.40", "₵1.45",
                                    "Ama"}));
    // A start date after the end date gives no rows.
    EXPECT_TRUE(ReportCalculator::costChanges(ms, QDate(2025, 3, 4), QDate(2025, 3, 3)).empty());
}
