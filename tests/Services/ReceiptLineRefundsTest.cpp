/*
 * Sells baskets through a CheckoutTestStore and refunds them in several splits, checking every
 * refund against the sale's receipt lines to the pesewa. Each Basket lists Bought lines and an
 * optional kind of money off. Each Split turns the lines into a Plan of refunds, each a list of
 * line index and quantity. The one test runs every basket, with tax on top and included, under
 * every split. It checks each refund's receipt adds up, and that the sale, the till and the
 * reports net to zero once all is back. Amounts are compared as whole pesewas through
 * Rounding::cents.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/ReceiptData.h"
#include "Services/ReportCalculator.h"
#include "Services/TillService.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace receipt_line_refunds {

// The name is a raw pointer, so its text must outlive the Bought that holds it.
struct Bought {
    const char* name;
    double quantity;
    double price;
    SellingUnit unit;
};

// How the basket is discounted: a sale-wide amount, points redeemed, or an amount off the first
// cart line.
enum class MoneyOff { none, saleDiscount, points, lineDiscount };

struct Basket {
    const char* what;
    std::vector<Bought> lines;
    MoneyOff how = MoneyOff::none;
    // Money off in currency; for points it becomes points at 100 per 1.00.
    double off = 0;
    // What each receipt line reads with the tax on top, in pesewas (none: not checked).
    std::vector<std::int64_t> receiptOnTop = {};
};

// How the lines come back: each refund is a list of (line, quantity).
using Plan = std::vector<std::vector<std::pair<std::size_t, double>>>;

struct Split {
    const char* what;
    // A plain function pointer, so the lambdas in splits cannot capture anything.
    Plan (*plan)(const std::vector<Bought>& lines);
};

// Anything not sold by each is weighed and may come back in fractions.
bool measured(const Bought& b) { return b.unit != SellingUnit::each; }

const std::vector<Split> splits{
    {"line by line",
     [](const std::vector<Bought>& lines) {
         Plan p;
         for (std::size_t i = 0; i < lines.size(); ++i)
             p.push_back({{i, lines[i].quantity}});
         return p;
     }},
    {"a thousandth of each weighed line first",
     [](const std::vector<Bought>& lines) {
         Plan p;
         for (std::size_t i = 0; i < lines.size(); ++i) {
             // Weighed lines go back as 0.001 and then the remaining quantity; lines sold by each
             // still come back whole in one step.
             if (measured(lines[i]))
                 p.push_back({{i, 0.001}});
             p.push_back({{i, measured(lines[i]) ? Rounding::quantity(lines[i].quantity - 0.001) : lines[i].quantity}});
         }
         return p;
     }},
    {"a thousandth of each weighed line last",
     [](const std::vector<Bought>& lines) {
         Plan p;
         for (std::size_t i = 0; i < lines.size(); ++i) {
             // The reverse order: the remainder first, leaving exactly 0.001 for the line's last
             // refund.
             if (measured(lines[i]))
                 p.push_back({{i, Rounding::quantity(lines[i].quantity - 0.001)}});
             p.push_back({{i, measured(lines[i]) ? 0.001 : lines[i].quantity}});
         }
         return p;
     }},
    {"weighed lines in thirds, the rest together",
     [](const std::vector<Bought>& lines) {
         Plan p;
         std::vector<std::pair<std::size_t, double>> rest;
         for (std::size_t i = 0; i < lines.size(); ++i) {
             if (!measured(lines[i])) {
                 rest.push_back({i, lines[i].quantity});
                 continue;
             }
             // The last piece is what two thirds leave, so the three add back to the line's
             // quantity; 0.333 kg gives 0.111 three times.
             const double third = Rounding::quantity(lines[i].quantity / 3);
             p.push_back({{i, third}});
             p.push_back({{i, third}});
             p.push_back({{i, Rounding::quantity(lines[i].quantity - 2 * third)}});
         }
         // All lines sold by each come back together in one final refund, after the weighed
         // thirds.
         if (!rest.empty())
             p.push_back(rest);
         return p;
     }},
    {"all at once",
     [](const std::vector<Bought>& lines) {
         // Every line at its full quantity in a single refund.
         std::vector<std::pair<std::size_t, double>> all;
         for (std::size_t i = 0; i < lines.size(); ++i)
             all.push_back({i, lines[i].quantity});
         return Plan{all};
     }},
};

// Twenty lines at 0.03 and one at 0.01, 0.61 in all. Each 0.03 line carries 0.006 of 20 % tax, a
// fraction of a pesewa.
std::vector<Bought> pennyLines()
{
    std::vector<Bought> lines;
    // The names are built once in a static vector because each Bought keeps only c_str(); strings
    // local to this call would be gone when the returned lines are read.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 1; i <= 20; ++i)
            n.push_back("Sweet " + std::to_string(i));
        return n;
    }();
    for (const std::string& n : names)
        lines.push_back({n.c_str(), 1, 0.03, SellingUnit::each});
    lines.push_back({"Toffee", 1, 0.01, SellingUnit::each});
    return lines;
}

// 0.333 kg at 7.77 is 2.58741 before tax, never a whole number of pesewas.
const Bought rice{"Rice (loose)", 0.333, 7.77, SellingUnit::kg};
const Bought milk{"Milk", 1, 10.00, SellingUnit::each};

} // namespace receipt_line_refunds

// Every refund gives back what the receipt lines it returns say, never below nothing and never
// more than the sale has left; a line refunded to the end gives back its receipt line exactly, so
// the sale nets to nothing, tax, discounts and levies included. Each refund's receipt adds up
// every way, and the reports that read its lines agree with it.
TEST(ReceiptLineRefunds, EachLineComesBackAsItsReceiptLineAndTheSaleToThePesewa)
{
    using namespace receipt_line_refunds;
    // receiptOnTop is checked only where given: 310 and 1200 pesewas for Rice and Milk, and 525
    // for the beans, whose 4.131 × 1.06 is 4.37886 before 20 % tax.
    const std::vector<Basket> baskets{
        {"Rice 0.333 kg x 7.77 and Milk 10.00", {rice, milk}, MoneyOff::none, 0, {310, 1200}},
        {"20 lines of 0.03 and one of 0.01", pennyLines()},
        {"4.131 kg x 1.06", {{"Beans (loose)", 4.131, 1.06, SellingUnit::kg}}, MoneyOff::none, 0, {525}},
        {"Rice and Milk, 0.50 off the sale", {rice, milk}, MoneyOff::saleDiscount, 0.50},
        {"Rice and Milk, 1.00 in points", {rice, milk}, MoneyOff::points, 1.00},
        {"Rice and Milk, 0.05 off the Rice line", {rice, milk}, MoneyOff::lineDiscount, 0.05},
        {"2.718 kg x 3.14 and 1.001 kg x 0.99, 0.07 off the sale",
         {{"Yam (loose)", 2.718, 3.14, SellingUnit::kg}, {"Okro (loose)", 1.001, 0.99, SellingUnit::kg}, milk}, MoneyOff::saleDiscount, 0.07},
    };

    for (const Basket& basket : baskets) {
        for (bool included : {false, true}) {
            for (const Split& split : splits) {
                SCOPED_TRACE(std::string(basket.what) + (included ? " · 20 % included" : " · 20 % on top") + " · " + split.what);
                CheckoutTestStore s;
                // 100 points redeem for 1.00 with a minimum of 1, so the points basket's 1.00 off
                // is 100 points.
                s.settings->setLoyaltyRedeemPoints(100);
                s.settings->setLoyaltyRedeemValue(1);
                s.settings->setLoyaltyMinimumRedeem(1);
                s.settings->setTaxInclusivePricing(included);
                s.ctx.save();
                Cart cart;
                // Every product carries a 0.2 tax rate, the 20 % named in the trace.
                for (const Bought& b : basket.lines)
                    ASSERT_TRUE(cart.addOrIncrement(s.product(QString::fromUtf8(b.name), b.price, 1000, 0.2, ProductType::inventory, b.unit),
                                                    b.quantity));
                if (basket.how == MoneyOff::saleDiscount)
                    cart.saleDiscount = basket.off;
                // The line discount always goes on the first cart line, which is Rice in the
                // basket that uses it.
                if (basket.how == MoneyOff::lineDiscount)
                    cart.setLineDiscount(cart.lines[0].id, basket.off);
                if (basket.how == MoneyOff::points) {
                    cart.setCustomer(s.customer(QStringLiteral("Esi"), 10000));
                    // llround of off × 100 turns the money off into whole points: 1.00 gives 100.
                    cart.pointsToRedeem = qint64(std::llround(basket.off * 100));
                    cart.valuePerPoint = s.settings->loyaltyValuePerPoint();
                }
                Sale* sale = s.sell(cart);
                ASSERT_NE(sale, nullptr);
                const std::vector<SaleItem*> lines = sale->items().toVector();
                ASSERT_EQ(lines.size(), basket.lines.size());

                // The sale's receipt lines, as it prints them.
                const ReceiptData saleReceipt = ReceiptData::from(*sale, *s.settings);
                std::vector<std::int64_t> receiptLine;
                std::int64_t receiptLines = 0;
                for (const ReceiptData::Line& l : saleReceipt.lines) {
                    // Each printed line in pesewas: the amount that line's refunds must add up to
                    // by the end.
                    receiptLine.push_back(Rounding::cents(l.lineTotal));
                    receiptLines += receiptLine.back();
                }
                if (!included && !basket.receiptOnTop.empty()) {
                    ASSERT_EQ(receiptLine, basket.receiptOnTop);
                }
                // The receipt lines add up to the sale's total: the money was shared once over them.
                ASSERT_EQ(receiptLines, Rounding::cents(sale->total()));

                // Money paid in pesewas, which the refunds together must give back exactly.
                const std::int64_t paid = Rounding::cents(sale->total());
                std::int64_t back = 0, taxBack = 0, discountsBack = 0;
                std::vector<std::int64_t> lineBack(lines.size(), 0);
                std::vector<Sale*> all{sale};
                const Plan plan = split.plan(basket.lines);
                // Refunds run against the same sale in plan order, so each sees what earlier steps
                // returned.
                for (std::size_t step = 0; step < plan.size(); ++step) {
                    SCOPED_TRACE("refund " + std::to_string(step + 1) + " of " + std::to_string(plan.size()));
                    std::vector<RefundItem> items;
                    for (const auto& [i, q] : plan[step])
                        items.push_back({lines[i], q});
                    // What the refund screen shows for these items, worked out before the refund
                    // is recorded.
                    const double shown = SalesService::refundAmount(items);
                    Sale* r = s.sales().refund(*sale, items, QString(), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
                    ASSERT_NE(r, nullptr);
                    all.push_back(r);
                    // Refund totals and tax are stored negative; negating gives pesewas given
                    // back.
                    const std::int64_t total = -Rounding::cents(r->total());
                    const std::int64_t tax = -Rounding::cents(r->taxTotal());
                    EXPECT_EQ(total, Rounding::cents(shown)) << "the screen shows what is recorded";
                    EXPECT_GE(total, 0) << "no refund takes money from the customer";
                    EXPECT_GE(tax, 0);
                    EXPECT_GE(-Rounding::cents(r->lineDiscountTotal()), 0) << "no refund shows a discount the other way";
                    back += total;
                    taxBack += tax;
                    discountsBack += -Rounding::cents(r->lineDiscountTotal());
                    // The running total may reach, but never pass, what was paid.
                    EXPECT_LE(back, paid) << "no refund gives back more than the sale has left";

                    // Its receipt adds up on every form: lines to the total, subtotal − discounts (+ tax on top), levies to tax.
                    const ReceiptData receipt = ReceiptData::from(*r, *s.settings);
                    std::int64_t linesOfRefund = 0;
                    for (const ReceiptData::Line& l : receipt.lines)
                        linesOfRefund += Rounding::cents(l.lineTotal);
                    EXPECT_EQ(linesOfRefund, Rounding::cents(receipt.total));
                    EXPECT_EQ(Rounding::cents(receipt.subtotal) - Rounding::cents(receipt.discountTotal) + (included ? 0 : Rounding::cents(receipt.taxTotal)),
                              Rounding::cents(receipt.total));
                    std::int64_t levies = 0;
                    for (const ReceiptData::TaxLine& t : receipt.taxLines)
                        levies += Rounding::cents(t.amount);
                    EXPECT_EQ(levies, Rounding::cents(receipt.taxTotal));
                    // A refund of whole units has quantity × price as its subtotal.
                    if (plan[step].size() == 1 && !measured(basket.lines[plan[step][0].first])) {
                        EXPECT_EQ(-Rounding::cents(receipt.subtotal), Rounding::cents(plan[step][0].second * basket.lines[plan[step][0].first].price));
                    }

                    // Each line's refunds so far are no more than its receipt line, all of it once wholly back.
                    for (std::size_t k = 0; k < plan[step].size(); ++k) {
                        const std::size_t i = plan[step][k].first;
                        // Refund receipt lines come in the order the items were passed, so
                        // receipt.lines[k] belongs to plan item k.
                        lineBack[i] += -Rounding::cents(receipt.lines[k].lineTotal);
                        EXPECT_LE(lineBack[i], receiptLine[i]) << basket.lines[i].name;
                    }
                }
                // Once the plan is done, every figure nets out. All money, tax and discounts are
                // given back, and each line's refunds equal its printed line.
                EXPECT_EQ(back, paid);
                EXPECT_EQ(taxBack, Rounding::cents(sale->taxTotal()));
                EXPECT_EQ(discountsBack, Rounding::cents(sale->discountTotal()));
                EXPECT_EQ(lineBack, receiptLine);
                // A sale refunded in full is marked refunded.
                EXPECT_EQ(sale->statusRaw(), QStringLiteral("refunded"));

                // Expected cash is 20000 pesewas for every basket and split, whatever the sale's
                // total, so the cash taken and given back cancel.
                EXPECT_EQ(Rounding::cents(s.env.tillService().expectedCash(*s.shift)), 20000);
                // The day's report over the sale and all its refunds nets to zero in every column,
                // and so does the tax-by-tax report for each levy.
                const DailySalesSummary day = ReportCalculator::dailySales(all, sale->timestamp());
                EXPECT_EQ(Rounding::cents(day.netTotal), 0);
                EXPECT_EQ(Rounding::cents(day.tax), 0);
                EXPECT_EQ(Rounding::cents(day.discounts), 0);
                EXPECT_EQ(Rounding::cents(day.grossSales), 0);
                for (const TaxByTaxRow& row : ReportCalculator::taxByTax(all)) {
                    EXPECT_EQ(Rounding::cents(row.tax), 0) << row.label.toStdString();
                    EXPECT_EQ(Rounding::cents(row.taxable), 0) << row.label.toStdString();
                }
            }
        }
    }
}
