#include "Services/CheckoutTestStore.h"

#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/ReportCalculator.h"
#include "Services/TaxSetup.h"
#include "Services/TillService.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// How the money came off the sale.
enum class Off { saleDiscount, points, lineDiscount };
// How the line was taxed: not at all, the default taxes (VAT, NHIL, GETFund: 20 %) on top of the
// price or inside it, or a flat 15 % on top.
enum class Taxed { none, onTop, included, flatOnTop };

struct Sold {
    const char* what;
    double quantity;
    double price;
    double off;
    Off how;
};

// Sells `quantity` of one product by the cashier at the open till for cash, with the money off
// as asked; loyalty points are worth 0.01 each.
Sale* sell(CheckoutTestStore& s, const Sold& c, Taxed taxed)
{
    s.settings->setApproveDiscounts(false);
    s.settings->setLoyaltyRedeemPoints(100);
    s.settings->setLoyaltyRedeemValue(1);
    s.settings->setLoyaltyMinimumRedeem(1);
    s.settings->setTaxInclusivePricing(taxed == Taxed::included);
    s.ctx.save();
    if (taxed == Taxed::onTop || taxed == Taxed::included)
        TaxSetup::ensure(s.ctx, s.settings);
    Product* product = s.product(QStringLiteral("Milo"), c.price, 1000, taxed == Taxed::flatOnTop ? 0.15 : 0.0);
    if (taxed == Taxed::onTop || taxed == Taxed::included) {
        TaxSetup::applyDefault(*product, s.ctx, s.settings);
        s.ctx.save();
    }
    Cart cart;
    cart.addOrIncrement(product, c.quantity);
    switch (c.how) {
    case Off::saleDiscount:
        cart.saleDiscount = c.off;
        break;
    case Off::lineDiscount:
        cart.setLineDiscount(cart.lines[0].id, c.off);
        break;
    case Off::points:
        cart.setCustomer(s.customer(QStringLiteral("Esi"), 10000));
        cart.pointsToRedeem = qint64(std::llround(c.off * 100));
        cart.valuePerPoint = s.settings->loyaltyValuePerPoint();
        break;
    }
    return s.sell(cart);
}

} // namespace

// The refunds of a line, one unit at a time, one and then the rest, or all at once, give back exactly what
// was paid for it, tax included; the screen's figure is what is recorded; the till and the
// reports come back to where they were before the sale.
TEST(ExactRefunds, ALineRefundedHoweverSplitGivesBackExactlyWhatWasPaid)
{
    const std::vector<Sold> sold{
        {"3 x 3.33, 1.00 off the sale", 3, 3.33, 1.00, Off::saleDiscount},
        {"7 x 1.43, 0.05 off the sale", 7, 1.43, 0.05, Off::saleDiscount},
        {"9 x 2.22, 1.01 off the sale", 9, 2.22, 1.01, Off::saleDiscount},
        {"3 x 10.00, 0.10 off the sale", 3, 10.00, 0.10, Off::saleDiscount},
        {"3 x 3.33, 0.01 off the line", 3, 3.33, 0.01, Off::lineDiscount},
        {"3 x 3.33, 1.00 in points", 3, 3.33, 1.00, Off::points},
        {"7 x 1.43, 0.05 in points", 7, 1.43, 0.05, Off::points},
        {"9 x 2.22, 1.01 in points", 9, 2.22, 1.01, Off::points},
    };
    const std::vector<std::pair<const char*, Taxed>> taxes{{"untaxed", Taxed::none},
                                                                  {"default taxes on top", Taxed::onTop},
                                                                  {"default taxes included", Taxed::included},
                                                                  {"15 % on top", Taxed::flatOnTop}};
    struct Split {
        const char* what;
        std::vector<double> (*returns)(double quantity);
    };
    const std::vector<Split> splits{
        {"unit by unit", [](double q) { return std::vector<double>(std::size_t(q), 1.0); }},
        {"one, then the rest", [](double q) { return std::vector<double>{1.0, q - 1}; }},
        {"all at once", [](double q) { return std::vector<double>{q}; }},
    };

    for (const Sold& c : sold) {
        for (const auto& [taxName, taxed] : taxes) {
            for (const Split& split : splits) {
                SCOPED_TRACE(std::string(c.what) + " · " + taxName + " · " + split.what);
                CheckoutTestStore s;
                Sale* sale = sell(s, c, taxed);
                const std::int64_t paid = Rounding::cents(sale->total());
                const std::int64_t saleTax = Rounding::cents(sale->taxTotal());
                SaleItem* line = sale->items()[0];
                if (taxed == Taxed::onTop || taxed == Taxed::included) {
                    ASSERT_DOUBLE_EQ(line->taxRateSnapshot(), 0.2);
                }
                // The pesewa by which the sale's own receipt may not add up (its figures are each
                // rounded on their own); every refund's receipt adds up, so that pesewa stays in
                // gross sales once the sale is wholly refunded.
                const std::int64_t beforeTax = Rounding::cents(sale->total()) - (taxed == Taxed::included ? 0 : saleTax);
                const std::int64_t ownRounding = beforeTax - (Rounding::cents(sale->subtotal()) - Rounding::cents(sale->discountTotal()));

                std::int64_t back = 0, taxBack = 0;
                std::vector<Sale*> all{sale};
                for (double q : split.returns(c.quantity)) {
                    const double shown = SalesService::refundAmount({{line, q}});
                    Sale* r = s.sales().refund(*sale, {{line, q}}, QString(), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
                    all.push_back(r);
                    EXPECT_EQ(Rounding::cents(-r->total()), Rounding::cents(shown)) << "the screen shows what is recorded";
                    EXPECT_EQ(Rounding::cents(r->payments()[0]->amount()), Rounding::cents(r->total()));
                    back -= Rounding::cents(r->total());
                    taxBack -= Rounding::cents(r->taxTotal());
                    EXPECT_LE(back, paid) << "no refund goes past what was paid";
                    EXPECT_LE(taxBack, saleTax);
                }
                EXPECT_EQ(back, paid);
                EXPECT_EQ(taxBack, saleTax);
                EXPECT_EQ(sale->statusRaw(), QStringLiteral("refunded"));

                // The drawer holds its float again; money and tax net to nothing.
                EXPECT_EQ(Rounding::cents(s.env.tillService().expectedCash(*s.shift)), 20000);
                const DailySalesSummary day = ReportCalculator::dailySales(all, sale->timestamp());
                EXPECT_EQ(Rounding::cents(day.netTotal), 0);
                EXPECT_EQ(Rounding::cents(day.tax), 0);
                EXPECT_EQ(Rounding::cents(day.grossSales), -ownRounding);
                EXPECT_EQ(Rounding::cents(day.discounts), 0);
                EXPECT_EQ(Rounding::cents(ReportCalculator::taxReport(all).taxCollected), 0);
                for (const TaxByTaxRow& row : ReportCalculator::taxByTax(all)) {
                    EXPECT_EQ(Rounding::cents(row.tax), 0) << row.label.toStdString();
                    EXPECT_EQ(Rounding::cents(row.taxable), 0) << row.label.toStdString();
                }
                for (const ProductSalesRow& row : ReportCalculator::salesByProduct(all))
                    EXPECT_EQ(Rounding::cents(row.revenue), 0);
            }
        }
    }
}

// The refund that returns a sale's last units gives back what is left of the sale's totals: the
// rounding of a discount shared over several lines, and a refund written earlier that gave back a
// cent too few, are made good, and the sale nets to nothing, tax included.
TEST(ExactRefunds, TheLastRefundOfASaleGivesBackWhatIsLeftOfIt)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> lines;  // quantity, price
        double saleDiscount;
        bool olderRefund;  // the second refund was written as refunds once were
    };
    const std::vector<Case> cases{
        // Each line's share, 0.0067, is stored as 0.01: the lines hold 0.03 off, the sale 0.02.
        {"a discount shared over three lines", {{1, 1.00}, {1, 1.00}, {1, 1.00}}, 0.02, false},
        // Once, each unit was 3.33 less a third of 1.01, rounded alone: 2.99 and its tax.
        {"a refund written before", {{3, 3.33}}, 1.01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckoutTestStore s;
        s.settings->setApproveDiscounts(false);
        s.ctx.save();
        TaxSetup::ensure(s.ctx, s.settings);
        Cart cart;
        int n = 0;
        for (const auto& [quantity, price] : c.lines) {
            Product* p = s.product(QStringLiteral("Item %1").arg(++n), price, 100);
            TaxSetup::applyDefault(*p, s.ctx, s.settings);
            s.ctx.save();
            cart.addOrIncrement(p, quantity);
        }
        cart.saleDiscount = c.saleDiscount;
        Sale* sale = s.sell(cart);

        std::int64_t back = 0, taxBack = 0;
        int written = 0;
        for (SaleItem* line : sale->items()) {
            for (int unit = 0; unit < int(line->quantity()); ++unit) {
                const double shown = SalesService::refundAmount({{line, 1}});
                Sale* r = s.sales().refund(*sale, {{line, 1}}, QString(), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
                EXPECT_EQ(Rounding::cents(-r->total()), Rounding::cents(shown));
                if (c.olderRefund && ++written == 2) {
                    const double paid = Rounding::money(line->unitPrice() - line->lineDiscount() / line->quantity());
                    const double tax = Rounding::money(paid * line->taxRateSnapshot());
                    // Its figures added up as that release wrote them.
                    r->setSubtotal(-line->unitPrice());
                    r->setLineDiscountTotal(-Rounding::money(line->unitPrice() - paid));
                    r->setTotal(-(paid + tax));
                    r->setTaxTotal(-tax);
                    r->payments()[0]->setAmount(-(paid + tax));
                    for (SaleItem* back : r->items())
                        back->setSharedGoods(std::nullopt);
                    s.ctx.save();
                }
                back -= Rounding::cents(r->total());
                taxBack -= Rounding::cents(r->taxTotal());
            }
        }
        EXPECT_EQ(back, Rounding::cents(sale->total()));
        EXPECT_EQ(taxBack, Rounding::cents(sale->taxTotal()));
        EXPECT_EQ(Rounding::cents(s.env.tillService().expectedCash(*s.shift)), 20000);
    }
}

// Part of a weighed line gives back its share of the line rounded once: what all the line's
// refunds so far give back is its amount × the quantity back ÷ the quantity sold, half away from
// zero, and with tax on top the tax is what that leaves. No step gives a part back the wrong way,
// and the last gives exactly the rest. Prices including tax read as before.
TEST(ExactRefunds, PartOfALineGivesBackItsShareOfTheLineRoundedOnce)
{
    struct Case {
        const char* what;
        bool included;
        double sold;
        double price;
        std::vector<double> parts;
        std::vector<std::int64_t> amounts;  // each refund's total
        std::vector<std::int64_t> taxes;    // and its tax
    };
    const std::vector<Case> cases{
        // Line 10.50 (8.75 + 1.75): each half 5.25, not 5.26 and then 5.24.
        {"0.700 kg at 12.50, half and half", false, 0.700, 12.50, {0.350, 0.350}, {525, 525}, {87, 88}},
        // Line 7.50 (6.25 + 1.25): a half is 3.75, not 3.76.
        {"0.500 kg at 12.50, half and half", false, 0.500, 12.50, {0.250, 0.250}, {375, 375}, {62, 63}},
        // 0.349 back is 5.235 → 5.24; 0.350 would leave a tax of 0.87 after 0.88 already given
        // back, so the 0.001 keeps its tax at nothing and its amount moves instead.
        {"a gram after most of a half", false, 0.700, 12.50, {0.349, 0.001, 0.350}, {524, 2, 524}, {88, 0, 87}},
        {"prices including tax, as before", true, 0.700, 12.50, {0.350, 0.350}, {438, 437}, {73, 73}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeviedStore store(c.included);
        Cart cart;
        cart.addOrIncrement(store.product(QStringLiteral("Groundnuts"), c.price, true, SellingUnit::kg), c.sold);
        Sale* sale = store.s.sell(cart);
        SaleItem* line = sale->items()[0];
        std::vector<Sale*> all{sale};
        std::int64_t back = 0;
        for (std::size_t k = 0; k < c.parts.size(); ++k) {
            const double shown = SalesService::refundAmount({{line, c.parts[k]}});
            Sale* r = store.s.sales().refund(*sale, {{line, c.parts[k]}}, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash,
                                             *store.s.settings);
            all.push_back(r);
            EXPECT_EQ(Rounding::cents(shown), c.amounts[k]) << "refund " << k << ", on the screen";
            EXPECT_EQ(-Rounding::cents(r->total()), c.amounts[k]) << "refund " << k;
            EXPECT_EQ(-Rounding::cents(r->taxTotal()), c.taxes[k]) << "refund " << k;
            const SaleMoney money = SaleMoney::of(*r);
            const PesewaShares::Line& given = money.line(0);
            EXPECT_LE(given.goods, 0);
            EXPECT_LE(given.tax, 0);
            EXPECT_LE(given.discount, 0);
            EXPECT_EQ(given.amount, given.goods - given.discount + (c.included ? 0 : given.tax));
            back -= Rounding::cents(r->total());
        }
        EXPECT_EQ(back, Rounding::cents(sale->total()));
        const std::map<QString, std::int64_t> levied = receiptLevies(all);
        for (const auto& [label, cents] : levied)
            EXPECT_EQ(cents, 0) << label.toStdString();
    }
}
