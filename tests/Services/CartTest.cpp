/*
 * Tests the point-of-sale cart: adding and changing lines, price overrides, discounts, loyalty
 * redemption, staff assignment and discount approvals. The tests check its rounding and refusal
 * rules with worked amounts. Each test builds a fresh Cart and feeds it products and customers
 * from CartFixture, which keeps them alive for the whole test. Where a call must be refused, the
 * test copies the cart first and compares the two afterwards, showing that the refusal changed
 * nothing.
 */
#include "Services/Cart.h"

#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Staff.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

// Products and customers that are never stored: the cart only reads them.
struct CartFixture : ::testing::Test {
    // The cart keeps raw pointers to these, so they must outlive every cart in the test; the
    // fixture owns them until the test ends.
    std::vector<std::unique_ptr<Product>> products;
    std::vector<std::unique_ptr<Customer>> customers;

    Product* product(const QString& name, double price, double rate = 0, SellingUnit unit = SellingUnit::each)
    {
        // Fixed stock figures and no category; only the name, price, rate and selling unit vary.
        products.push_back(std::make_unique<Product>(QString(), QString(), name, nullptr, 0.0, price, rate, 10.0, 5.0, QString(), true,
                                                     ProductType::inventory, unit));
        return products.back().get();
    }
    Customer* customer(const QString& name)
    {
        customers.push_back(std::make_unique<Customer>(name, QString(), QString(), QString(), 500));
        return customers.back().get();
    }
};

TEST_F(CartFixture, AddingTheSameProductAddsToItsLineAndRoundsOnlyThen)
{
    Cart cart;
    Product* rice = product("Rice", 10, 0, SellingUnit::kg);
    ASSERT_TRUE(cart.addOrIncrement(rice, 1.23456));
    EXPECT_DOUBLE_EQ(cart.lines[0].quantity, 1.23456);
    // The first add keeps 1.23456 unrounded; adding 1 gives 2.23456, which the line stores rounded
    // to three places as 2.235.
    ASSERT_TRUE(cart.addOrIncrement(rice, 1));
    ASSERT_EQ(cart.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(cart.lines[0].quantity, 2.235);
    // A different product gets its own line, added after the first one.
    cart.addOrIncrement(product("Oil", 5), 1);
    ASSERT_EQ(cart.lines.size(), 2u);
    EXPECT_EQ(cart.lines[1].product->name(), QStringLiteral("Oil"));
}

TEST_F(CartFixture, UpdatingAQuantityRoundsOrRemovesTheLine)
{
    struct Case {
        double quantity;
        bool kept;
        double expected;
    } cases[] = {{2.00049, true, 2.0}, {2.0006, true, 2.001}, {0, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        Cart cart;
        cart.addOrIncrement(product("Rice", 10, 0, SellingUnit::kg), 1);
        ASSERT_TRUE(cart.updateQuantity(cart.lines[0].id, c.quantity));
        ASSERT_EQ(cart.lines.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_DOUBLE_EQ(cart.lines[0].quantity, c.expected);
        }
    }
}

TEST_F(CartFixture, QuantitiesThatRoundToNothingOrAreNotNumbersAreRefused)
{
    Cart cart;
    Product* rice = product("Rice", 10);
    // 0.0004 rounds to zero at three places, and NaN, infinity and 1e10 are not usable quantities;
    // each add returns false and leaves no line.
    for (double bad : {0.0004, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e10}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cart.addOrIncrement(rice, bad));
    }
    EXPECT_TRUE(cart.lines.empty());
    cart.addOrIncrement(rice, 2);
    // A copy taken before the refused calls; Cart's == then shows that none of them changed
    // anything.
    const Cart before = cart;
    for (double bad : {0.0004, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e10}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cart.updateQuantity(cart.lines[0].id, bad));
    }
    // Discounts and prices are tried with NaN, infinity and 1e13, not with the quantity limits.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e13}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cart.setLineDiscount(cart.lines[0].id, bad));
        EXPECT_FALSE(cart.setPrice(cart.lines[0].id, bad, QString(), QString()));
    }
    EXPECT_EQ(cart, before);
}

TEST_F(CartFixture, PriceChangesNearTheCataloguePriceClearTheOverride)
{
    Cart cart;
    cart.addOrIncrement(product("Rice", 120), 2);
    const QUuid id = cart.lines[0].id;
    // An override of 110 on two bags makes the gross 220 and records who approved it.
    cart.setPrice(id, 110, QStringLiteral("Ama"), QStringLiteral("Damaged bag"));
    EXPECT_EQ(cart.lines[0].priceOverride, 110);
    EXPECT_EQ(cart.lines[0].priceApprovedBy, QStringLiteral("Ama"));
    EXPECT_DOUBLE_EQ(cart.lines[0].grossAmount(), 220);
    // 120.004 rounds to the catalogue's 120.00, so the override, the approver and the reason are
    // all cleared.
    cart.setPrice(id, 120.004, QStringLiteral("Ama"), QStringLiteral("x"));
    EXPECT_FALSE(cart.lines[0].priceOverride.has_value());
    EXPECT_TRUE(cart.lines[0].priceApprovedBy.isEmpty());
    EXPECT_TRUE(cart.lines[0].priceReason.isEmpty());
    // A negative price is kept as an override of 0 rather than refused.
    cart.setPrice(id, -3, QString(), QString());
    EXPECT_EQ(cart.lines[0].priceOverride, 0);
}

TEST_F(CartFixture, APriceIsTheCataloguesWhenTheyAreTheSameCents)
{
    struct Case {
        double catalogue;
        double typed;
        bool overridden;
    } cases[] = {
        // The catalogue's 2.675 shows as 2.68; in binary the two are just over half a cent apart.
        {2.675, 2.68, false},
        {1.005, 1.01, false},
        {1.005, 1.00, true},
        {10.0, 10.004, false},
        {10.0, 10.01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Cart cart;
        // Typed and catalogue prices are compared by cents: 10.004 matches 10.00 and 10.01 does
        // not, and 1.005 counts as 1.01, so typing 1.00 is a change.
        cart.addOrIncrement(product("Rice", c.catalogue), 1);
        ASSERT_TRUE(cart.setPrice(cart.lines[0].id, c.typed, QStringLiteral("Ama"), QString()));
        EXPECT_EQ(cart.lines[0].priceOverride.has_value(), c.overridden);
    }
}

TEST_F(CartFixture, DiscountTotalsIgnoreANegativeSaleDiscountAndCapLineDiscounts)
{
    Cart cart;
    // An empty cart has nothing to discount.
    EXPECT_DOUBLE_EQ(cart.discountableAmount(), 0);
    cart.addOrIncrement(product("Rice", 10), 2);
    cart.addOrIncrement(product("Oil", 5), 1);
    // A negative line discount is stored as 0.
    cart.setLineDiscount(cart.lines[0].id, -4);
    EXPECT_DOUBLE_EQ(cart.lines[0].lineDiscount, 0);
    cart.setLineDiscount(cart.lines[1].id, 8);  // more than the line's 5.00
    cart.saleDiscount = -3;
    // The lines total 20 + 5 = 25; the 8 off the 5.00 line counts as 5 and the negative sale
    // discount as nothing, so the cashier's discounts total 5 and 20 remains discountable.
    EXPECT_DOUBLE_EQ(cart.cashierDiscountTotal(), 5);
    EXPECT_DOUBLE_EQ(cart.discountableAmount(), 20);
    cart.saleDiscount = 2.5;
    // With a 2.5 sale discount: 5 + 2.5 = 7.5 off, leaving 25 − 7.5 = 17.5.
    EXPECT_DOUBLE_EQ(cart.cashierDiscountTotal(), 7.5);
    EXPECT_DOUBLE_EQ(cart.discountableAmount(), 17.5);
}

TEST_F(CartFixture, TheWorkedTablesComeOutOfTheCartToo)
{
    for (bool inclusive : {false, true}) {
        SCOPED_TRACE(inclusive);
        Cart cart;
        cart.addOrIncrement(product("A", 100, 0.15), 1);
        cart.addOrIncrement(product("B", 25, 0.15), 2);
        cart.saleDiscount = 30;
        // 100 + 2 × 25 = 150, less 30 leaves 120. Exclusive: 15% of 120 is 18, for a total of 138.
        // Inclusive: the 120 already holds the tax, 120 − 120 / 1.15 = 15.65, and the total stays
        // 120.
        const CartCalculation r = cart.calculation(inclusive);
        EXPECT_DOUBLE_EQ(r.subtotal, 150);
        EXPECT_DOUBLE_EQ(r.saleDiscount, 30);
        EXPECT_DOUBLE_EQ(r.taxTotal, inclusive ? 15.65 : 18);
        EXPECT_DOUBLE_EQ(r.total, inclusive ? 120 : 138);
    }
}

TEST_F(CartFixture, PointsTakeOnlyWhatTheCashiersDiscountLeaves)
{
    Cart cart;
    cart.addOrIncrement(product("Rice", 10), 1);
    cart.saleDiscount = 8;
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;  // worth 5.00
    // After the 8 discount only 2 of the 10.00 remains, so the 5.00 of points is cut to 2 and the
    // total is 0.
    CartCalculation r = cart.calculation(false);
    EXPECT_DOUBLE_EQ(r.saleDiscount, 8);
    EXPECT_DOUBLE_EQ(r.pointsDiscount, 2);
    EXPECT_DOUBLE_EQ(r.total, 0);
    cart.saleDiscount = 12;
    // A 12 discount is itself capped at the 10.00 subtotal, which leaves no room for points.
    r = cart.calculation(false);
    EXPECT_DOUBLE_EQ(r.saleDiscount, 10);
    EXPECT_DOUBLE_EQ(r.pointsDiscount, 0);
}

TEST_F(CartFixture, ChangingTheCustomerDropsTheRedemption)
{
    Cart cart;
    Customer* kofi = customer("Kofi");
    cart.setCustomer(kofi);
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;
    cart.redemptionApprovedBy = QStringLiteral("Ama");
    // Setting the same customer again keeps the redemption; a different customer, or none, clears
    // the points, the value per point and the approver.
    cart.setCustomer(kofi);
    EXPECT_EQ(cart.pointsToRedeem, 100);
    cart.setCustomer(customer("Esi"));
    EXPECT_EQ(cart.pointsToRedeem, 0);
    EXPECT_DOUBLE_EQ(cart.valuePerPoint, 0);
    EXPECT_TRUE(cart.redemptionApprovedBy.isEmpty());
    cart.pointsToRedeem = 5;
    cart.setCustomer(nullptr);
    EXPECT_EQ(cart.pointsToRedeem, 0);
}

TEST_F(CartFixture, ItemCountCountsPiecesAndOneForEachMeasuredLine)
{
    Cart cart;
    cart.addOrIncrement(product("Soap", 1), 3);
    cart.addOrIncrement(product("Beef", 50, 0, SellingUnit::kg), 0.75);
    // Three soap pieces count as 3 and the 0.75 kg beef line counts as 1, so 4.
    EXPECT_EQ(cart.itemCount(), 4);
    // A line that holds a fraction of a piece (held while its product was sold by weight).
    Cart halves;
    // A 2.5-piece line on a product sold by the piece counts as 3, not 1.
    halves.lines.push_back(CartLine{.product = product("Egg", 1), .quantity = 2.5});
    EXPECT_EQ(halves.itemCount(), 3);
}

TEST_F(CartFixture, StaffLinesAndUnknownIds)
{
    Cart cart;
    Product* cut = product("Haircut", 40);
    cut->setAskForStaff(true);
    cart.addOrIncrement(cut, 1);
    // The product asks for staff, but its line counts as missing staff only when the check is
    // switched on.
    EXPECT_TRUE(cart.linesMissingStaff(false).empty());
    EXPECT_EQ(cart.linesMissingStaff(true).size(), 1u);
    StaffMember esi(QStringLiteral("Esi"), QString(), 0.1, true);
    // Assigning staff copies the member's name and commission rate onto the line.
    cart.setStaff(cart.lines[0].id, &esi);
    EXPECT_EQ(cart.lines[0].staffName, QStringLiteral("Esi"));
    EXPECT_DOUBLE_EQ(cart.lines[0].staffCommissionRate, 0.1);
    EXPECT_TRUE(cart.linesMissingStaff(true).empty());

    const Cart before = cart;
    // A fresh id matches no line; every call made with it must leave the cart equal to the copy.
    const QUuid unknown = QUuid::createUuid();
    cart.updateQuantity(unknown, 5);
    cart.setLineDiscount(unknown, 1);
    cart.setPrice(unknown, 1, QString(), QString());
    cart.setStaff(unknown, nullptr);
    cart.removeLine(unknown);
    EXPECT_EQ(cart, before);
}

TEST_F(CartFixture, AnApprovalCoversTheSameShareOfASmallerSaleOnly)
{
    Cart cart;
    cart.addOrIncrement(product("TV", 150), 1);
    cart.addOrIncrement(product("Radio", 50), 1);
    cart.saleDiscount = 30;
    // Approving 30 off a 200.00 sale covers a 15% share.
    cart.recordDiscountApproval(QStringLiteral("Ama"), QStringLiteral("Loyal customer"));
    EXPECT_DOUBLE_EQ(cart.discountApprovedUpTo, 30);
    EXPECT_DOUBLE_EQ(cart.approvedDiscountCover(), 30);
    cart.removeLine(cart.lines[1].id);  // 200.00 -> 150.00
    // At 150.00 the same 15% covers 22.5.
    EXPECT_DOUBLE_EQ(cart.approvedDiscountCover(), 22.5);
    cart.addOrIncrement(product("Cable", 100), 1);
    // At 250.00, 15% would be 37.5, but the cover never rises above the 30 approved.
    EXPECT_DOUBLE_EQ(cart.approvedDiscountCover(), 30);
}
