#include "Services/CheckoutTestStore.h"

#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AccountingExportService.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptSending.h"
#include "Services/ReportCalculator.h"
#include "Services/SaleMoney.h"
#include "Services/TaxSetup.h"
#include "Utilities/Currency.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::int64_t centsOf(double money) { return Rounding::cents(money); }

// Everything a receipt says adds up: its lines to its total, subtotal − discounts − points
// (+ tax on top) to its total, its levy rows to its tax; and its plain-text form says the same.
void expectReceiptAddsUp(const ReceiptData& r, bool included)
{
    std::int64_t lines = 0;
    for (const ReceiptData::Line& l : r.lines)
        lines += centsOf(l.lineTotal);
    EXPECT_EQ(lines, centsOf(r.total));
    EXPECT_EQ(centsOf(r.subtotal) - centsOf(r.discountTotal) - centsOf(r.pointsDiscount) + (included ? 0 : centsOf(r.taxTotal)),
              centsOf(r.total));
    std::int64_t levies = 0;
    for (const ReceiptData::TaxLine& t : r.taxLines)
        levies += centsOf(t.amount);
    if (!r.taxLines.empty()) {
        EXPECT_EQ(levies, centsOf(r.taxTotal));
    }
    const QString text = ReceiptSending::text(r);
    for (const ReceiptData::Line& l : r.lines)
        EXPECT_TRUE(text.contains(Currency::format(l.lineTotal, r.currencySymbol))) << text.toStdString();
}

} // namespace

// The baskets found at the counter, rung up through the checkout: the cart shows each line as its
// receipt does, and the receipt adds up every way.
TEST(SharedMoney, TheCartAndTheReceiptShowTheSameWholePesewas)
{
    struct Bought {
        const char* name;
        double quantity;
        double price;
        bool taxed;
        SellingUnit unit = SellingUnit::each;
        double lineOff = 0;
    };
    struct Basket {
        const char* what;
        std::vector<Bought> lines;
        bool included;
        std::vector<std::int64_t> amounts;  // none: not pinned
        double saleOff = 0;
        qint64 points = 0;
        std::int64_t total = -1;      // -1: not pinned
        std::int64_t discounts = -1;  // line and sale discounts as the cart and receipt show them
    };
    std::vector<Bought> pennies(20, Bought{"Sweet", 1, 0.03, true});
    for (int i = 0; i < 20; ++i)
        pennies[std::size_t(i)].name = i % 2 ? "Sweet A" : "Sweet B";
    // Twenty lines of one product would be one line: twenty products, then.
    std::vector<std::int64_t> pennyAmounts(12, 4);
    pennyAmounts.insert(pennyAmounts.end(), 8, 3);
    pennyAmounts.push_back(1);
    const std::vector<Basket> baskets{
        {"two at 1.63, tax on top", {{"Tin", 2, 1.63, true}}, false, {391}},
        {"one and one at 1.63", {{"Tin", 1, 1.63, true}, {"Can", 1, 1.63, true}}, false, {196, 195}},
        {"three at 1.99 each a line", {{"A", 1, 1.99, true}, {"B", 1, 1.99, true}, {"C", 1, 1.99, true}}, false, {239, 239, 238}},
        {"a free weighed line beside a taxed one", {{"Yam", 1.48, 26.99, false, SellingUnit::kg, 39.95}, {"Soap", 1, 5.33, true}}, false, {0, 640}},
        {"tax included, a sale discount", {{"Rice", 0.333, 7.77, true, SellingUnit::kg}, {"Milk", 1, 10.00, true}}, true, {}, 0.50},
        {"points and a line discount", {{"Rice", 0.333, 7.77, true, SellingUnit::kg, 0.05}, {"Milk", 1, 10.00, true}}, false, {}, 0, 100},
        // An exact half pesewa (0.700 × 12.65 = 8.855) rounds up in the subtotal and the total
        // alike, and the discount typed stays as typed.
        {"a weighed half pesewa beside discounted tins",
         {{"Onions", 0.7, 12.65, false, SellingUnit::kg}, {"Tins", 3, 21.43, false, SellingUnit::each, 7.12}},
         false, {886, 5717}, 0, 0, 6603, 712},
        {"a weighed half pesewa inside tax-inclusive prices",
         {{"Onions", 0.286, 12.50, true, SellingUnit::kg}, {"Tins", 3, 9.60, true, SellingUnit::each, 10.85}},
         true, {358, 1795}, 0, 0, 2153, 1085},
    };
    for (const Basket& b : baskets) {
        SCOPED_TRACE(b.what);
        LeviedStore store(b.included);
        Cart cart;
        int n = 0;
        for (const Bought& l : b.lines) {
            Product* p = store.product(QString::fromUtf8(l.name) + QString::number(++n), l.price, l.taxed, l.unit);
            ASSERT_TRUE(cart.addOrIncrement(p, l.quantity));
            if (l.lineOff > 0)
                cart.setLineDiscount(cart.lines.back().id, l.lineOff);
        }
        cart.saleDiscount = b.saleOff;
        if (b.points > 0) {
            cart.setCustomer(store.s.customer(QStringLiteral("Esi"), 1000));
            cart.pointsToRedeem = b.points;
            cart.valuePerPoint = store.s.settings->loyaltyValuePerPoint();
        }
        const CartCalculation shown = cart.calculation(b.included);
        Sale* sale = store.s.sell(cart);
        ASSERT_NE(sale, nullptr);
        const ReceiptData receipt = ReceiptData::from(*sale, *store.s.settings);
        ASSERT_EQ(receipt.lines.size(), shown.lines.size());
        std::vector<std::int64_t> amounts;
        for (std::size_t i = 0; i < receipt.lines.size(); ++i) {
            EXPECT_EQ(centsOf(receipt.lines[i].lineTotal), centsOf(shown.lines[i].lineTotal)) << "line " << i << " as rung up";
            amounts.push_back(centsOf(receipt.lines[i].lineTotal));
        }
        if (!b.amounts.empty()) {
            EXPECT_EQ(amounts, b.amounts);
        }
        EXPECT_EQ(centsOf(receipt.total), centsOf(shown.total));
        if (b.total >= 0) {
            EXPECT_EQ(centsOf(shown.total), b.total);
            EXPECT_EQ(centsOf(receipt.total), b.total);
        }
        if (b.discounts >= 0) {
            EXPECT_EQ(centsOf(shown.lineDiscountTotal + shown.saleDiscount), b.discounts);
            EXPECT_EQ(centsOf(receipt.discountTotal), b.discounts);
        }
        expectReceiptAddsUp(receipt, b.included);
        // The share kept with the lines is the one a sale recorded before lines kept it gets when read.
        const SaleMoney stored = SaleMoney::of(*sale);
        for (SaleItem* line : sale->items())
            line->setSharedGoods(std::nullopt);
        const SaleMoney read = SaleMoney::of(*sale);
        EXPECT_EQ(read.figures().total, stored.figures().total);
        std::int64_t readLines = 0;
        for (const PesewaShares::Line& l : read.lines())
            readLines += l.amount;
        EXPECT_EQ(readLines, read.figures().total);
        store.s.ctx.rollback();
    }
}

// A sale paid wholly with points gives its points back with the goods they paid for.
TEST(SharedMoney, PointsComeBackWithTheGoodsTheyPaidFor)
{
    // 2 × 2.50 for 100 points worth 0.05 each: nothing to pay.
    LeviedStore store(false);
    store.s.settings->setLoyaltyRedeemValue(5);
    store.s.ctx.save();
    Product* soap = store.product(QStringLiteral("Soap"), 2.50, false);
    Customer* esi = store.s.customer(QStringLiteral("Esi"), 100);
    Cart cart;
    cart.addOrIncrement(soap, 2);
    cart.setCustomer(esi);
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = store.s.settings->loyaltyValuePerPoint();
    Sale* sale = store.s.sales().checkout(cart, {CheckoutTestStore::cash(0, 0)}, store.s.cashier, store.s.shift, store.s.settings);
    ASSERT_NE(sale, nullptr);
    ASSERT_EQ(centsOf(sale->total()), 0);
    ASSERT_EQ(sale->pointsRedeemed(), 100);
    ASSERT_EQ(esi->loyaltyPoints(), 0);
    for (const qint64 after : {50, 100}) {
        Sale* back = store.s.sales().refund(*sale, {{sale->items()[0], 1}}, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash,
                                            *store.s.settings);
        EXPECT_EQ(back->pointsRedeemed(), -50);
        EXPECT_EQ(esi->loyaltyPoints(), after);
    }
}

// A day of random sales, some refunded in parts: every report adds up to the pesewa.
TEST(SharedMoney, ADaysReportsAddUpToThePesewa)
{
    for (bool included : {false, true}) {
        SCOPED_TRACE(included ? "tax included" : "tax on top");
        std::mt19937 random(included ? 11 : 7);
        LeviedStore store(included);
        std::vector<Product*> shelf;
        for (int i = 0; i < 8; ++i)
            shelf.push_back(store.product(QStringLiteral("Item %1").arg(i), double(1 + random() % 3000) / 100, i % 3 != 0,
                                          i % 2 ? SellingUnit::kg : SellingUnit::each));
        std::vector<Sale*> day;
        for (int k = 0; k < 25; ++k) {
            Cart cart;
            const int lines = 1 + int(random() % 4);
            for (int i = 0; i < lines; ++i) {
                Product* p = shelf[random() % shelf.size()];
                const double q = p->sellingUnit() == SellingUnit::kg ? double(1 + random() % 3000) / 1000 : double(1 + random() % 3);
                cart.addOrIncrement(p, q);
            }
            if (random() % 3 == 0)
                cart.setLineDiscount(cart.lines[0].id, double(random() % 100) / 100);
            if (random() % 4 == 0)
                cart.saleDiscount = double(random() % 200) / 100;
            Sale* sale = store.s.sell(cart);
            ASSERT_NE(sale, nullptr);
            day.push_back(sale);
            if (random() % 2 == 0) {
                SaleItem* line = sale->items()[0];
                const double back = line->sellingUnitRaw() == QLatin1String("kg") ? Rounding::quantity(line->quantity() / 2) : 1;
                day.push_back(store.s.sales().refund(*sale, {{line, back}}, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash,
                                                     *store.s.settings));
            }
        }
        const DailySalesSummary summary = ReportCalculator::dailySales(day, day.front()->timestamp());
        EXPECT_EQ(centsOf(summary.grossSales) - centsOf(summary.discounts) + (included ? 0 : centsOf(summary.tax)), centsOf(summary.netTotal));
        std::int64_t levies = 0;
        double charged = 0;
        for (const TaxByTaxRow& row : ReportCalculator::taxByTax(day, &charged))
            levies += centsOf(row.tax);
        EXPECT_EQ(levies, centsOf(ReportCalculator::taxReport(day).taxCollected));
        EXPECT_EQ(levies, centsOf(summary.tax));
        EXPECT_EQ(centsOf(charged), centsOf(summary.netTotal) - centsOf(summary.tax));
        std::int64_t byProduct = 0;
        for (const ProductSalesRow& row : ReportCalculator::salesByProduct(day))
            byProduct += centsOf(row.revenue);
        EXPECT_EQ(byProduct, centsOf(charged));
        const Journal j = AccountingExportService::journal(day.front()->timestamp().toLocalTime().date(), day, {});
        EXPECT_TRUE(j.isBalanced());
        EXPECT_EQ(j.roundingAdjustment, 0) << "no rounding entry";
        EXPECT_FALSE(j.hasPaymentMismatch());
        for (Sale* s : day)
            expectReceiptAddsUp(ReceiptData::from(*s, *store.s.settings), included);
    }
}
