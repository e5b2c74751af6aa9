#include "Services/CheckoutTestStore.h"

#include "Models/ModelTestStore.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Services/AccountingExportService.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptSending.h"
#include "Services/ReportCalculator.h"
#include "Services/ReportTables.h"
#include "Services/SaleMoney.h"
#include "Services/TaxSetup.h"
#include "Utilities/Currency.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>

namespace {

std::int64_t centsOf(double money) { return Rounding::cents(money); }

// The amount of the text receipt's row that starts with `label`, in pesewas ("-₵1,234.56").
std::optional<std::int64_t> textRow(const QString& text, const QString& label)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(label))
            continue;
        QString amount = line.section(QStringLiteral(": "), -1);
        amount.remove(QStringLiteral("₵")).remove(QLatin1Char(','));
        bool ok = false;
        const double value = amount.toDouble(&ok);
        if (ok)
            return centsOf(value);
    }
    return std::nullopt;
}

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
    // The text adds up as written: its subtotal less what it takes off (plus its tax on top) is
    // its total, as on paper; a refund's rows are taken off toward nothing as well.
    const std::optional<std::int64_t> subtotal = textRow(text, QStringLiteral("Subtotal: "));
    ASSERT_TRUE(subtotal.has_value()) << text.toStdString();
    const std::int64_t sign = *subtotal < 0 ? -1 : 1;
    std::int64_t added = *subtotal - sign * (std::llabs(textRow(text, QStringLiteral("Discount: ")).value_or(0))
                                             + std::llabs(textRow(text, QStringLiteral("Points redeemed (")).value_or(0)));
    if (!included)
        for (const ReceiptData::TaxRow& t : r.taxRows())
            if (t.isTotal || r.taxRows().size() == 1)
                added += textRow(text, t.label + QStringLiteral(": ")).value_or(0);
    EXPECT_EQ(added, textRow(text, QStringLiteral("TOTAL: ")).value_or(-1)) << text.toStdString();
}

const QString kNHIL = QStringLiteral("NHIL (2.5%)");
const QString kGETFund = QStringLiteral("GETFund Levy (2.5%)");

// A day at a shop with the Ghana levies: a table of baskets rung up through the checkout, a few
// weighed, one with a sale discount, one line with a levy on the other taxes; some refunded in part.
struct LeviedDay {
    std::vector<Sale*> sales;
    std::vector<Sale*> refunds;

    std::vector<Sale*> all() const
    {
        std::vector<Sale*> out = sales;
        out.insert(out.end(), refunds.begin(), refunds.end());
        return out;
    }

    LeviedDay(LeviedStore& store, bool refundInPart)
    {
        std::map<QString, Product*> shelf;
        const struct {
            const char* name;
            double price;
            bool taxed;
            SellingUnit unit;
        } products[]{
            {"Tin", 1.63, true, SellingUnit::each},     {"Sweet", 0.03, true, SellingUnit::each},  {"Rice", 7.77, true, SellingUnit::kg},
            {"Onions", 7.33, true, SellingUnit::kg},    {"Toilet roll", 23.33, true, SellingUnit::each},
            {"Milo", 38.50, true, SellingUnit::each},   {"Soap", 5.33, true, SellingUnit::each},   {"Water", 2.00, false, SellingUnit::each},
            {"Yam", 26.99, true, SellingUnit::kg},      {"Milk", 10.00, true, SellingUnit::each},  {"Gin", 45.99, true, SellingUnit::each},
        };
        for (const auto& p : products)
            shelf[QString::fromUtf8(p.name)] = store.product(QString::fromUtf8(p.name), p.price, p.taxed, p.unit);
        // Gin carries a spirits levy of 5 % on the price with the other taxes.
        TaxGroup* standard = TaxSetup::defaultGroup(store.s.ctx, store.s.settings);
        std::vector<Tax*> taxes = standard->sortedTaxes();
        taxes.push_back(store.s.ctx.create<Tax>(QStringLiteral("Spirits Levy"), 0.05, true, 3));
        Product* gin = shelf[QStringLiteral("Gin")];
        gin->setTaxGroup(store.s.ctx.create<TaxGroup>(QStringLiteral("Spirits"), taxes, 5));
        TaxSetup::sync(*gin);
        store.s.ctx.save();

        struct Bought {
            const char* name;
            double quantity;
            double off = 0;
        };
        const std::vector<std::vector<Bought>> baskets{
            {{"Tin", 1}},
            {{"Tin", 2}, {"Sweet", 3}},
            {{"Rice", 0.333}},
            {{"Onions", 2.171}, {"Toilet roll", 4}, {"Milo", 2}},
            {{"Soap", 1}, {"Water", 2}},
            {{"Yam", 1.48, 0.50}, {"Milk", 1}},
            {{"Gin", 1}, {"Tin", 1}},
            {{"Rice", 0.7}, {"Milk", 3}},
        };
        for (int k = 0; k < 40; ++k) {
            Cart cart;
            for (const Bought& b : baskets[std::size_t(k) % baskets.size()]) {
                EXPECT_TRUE(cart.addOrIncrement(shelf[QString::fromUtf8(b.name)], b.quantity));
                if (b.off > 0)
                    cart.setLineDiscount(cart.lines.back().id, b.off);
            }
            if (k % 7 == 3)
                cart.saleDiscount = 0.75;
            Sale* sale = store.s.sell(cart);
            EXPECT_NE(sale, nullptr);
            if (sale == nullptr)
                return;
            sales.push_back(sale);
            if (refundInPart && k % 3 == 0) {
                SaleItem* line = sale->items()[0];
                const double back = line->sellingUnitRaw() == QLatin1String("kg") ? Rounding::quantity(line->quantity() / 2) : 1;
                refunds.push_back(store.s.sales().refund(*sale, {{line, back}}, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash,
                                                         *store.s.settings));
            }
        }
    }
};

// A period's tax by label as one place shows it, in pesewas, and the tax collected it shows.
struct ShownLevies {
    std::map<QString, std::int64_t> rows;
    std::int64_t collected = 0;
};

std::int64_t centsOfCell(QString text)
{
    text.remove(QStringLiteral("₵"));
    text.remove(QLatin1Char(','));
    return centsOf(text.toDouble());
}

ShownLevies endOfDayLevies(const std::vector<Sale*>& period)
{
    ReportTables::EndOfDayRecords in;
    in.day = period.front()->timestamp().toLocalTime().date();
    in.sales = period;
    ShownLevies shown;
    for (const QStringList& row : ReportTables::endOfDay(in).rows) {
        if (row[0] == QLatin1String("Sales") && row[1] == QLatin1String("Tax Collected"))
            shown.collected = centsOfCell(row[2]);
        else if (row[0] == QLatin1String("Sales") && row[1].startsWith(QLatin1String("  ")))
            shown.rows[row[1].mid(2)] = centsOfCell(row[2]);
    }
    return shown;
}

ShownLevies taxReportLevies(const std::vector<Sale*>& period)
{
    ShownLevies shown;
    for (const QStringList& row : ReportTables::tax(period).rows) {
        if (row[0] == QLatin1String("Total"))
            shown.collected = centsOfCell(row[2]);
        else if (row[0] != QLatin1String("Not taxable"))
            shown.rows[row[0]] = centsOfCell(row[2]);
    }
    return shown;
}

// The journal's tax lines; it shows no tax collected, so that is the report's.
ShownLevies journalLevies(const std::vector<Sale*>& period)
{
    const Journal j = AccountingExportService::journal(period.front()->timestamp().toLocalTime().date(), period, {});
    EXPECT_TRUE(j.isBalanced());
    EXPECT_EQ(j.roundingAdjustment, 0) << "no rounding entry";
    EXPECT_FALSE(j.hasPaymentMismatch());
    ShownLevies shown;
    shown.collected = centsOf(ReportCalculator::taxReport(period).taxCollected);
    for (const JournalLine& l : j.lines)
        if (l.account == LedgerAccount::tax)
            shown.rows[l.description] += centsOf(l.credit) - centsOf(l.debit);
    return shown;
}

// What each label comes to on the period's lines before rounding, in pesewas, as the checkout
// works a line's tax out: its goods less discount × the tax's share of them (with prices including
// tax, over 1 + the line's rate), sales less refunds.
std::map<QString, long double> exactLevies(const std::vector<Sale*>& period)
{
    std::map<QString, long double> out;
    for (Sale* sale : period) {
        const SaleMoney money = SaleMoney::of(*sale);
        const std::vector<SaleItem*> items = sale->items().toVector();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const long double taxable = money.line(i).goods - money.line(i).discount;
            const long double inside = items[i]->pricesIncludeTax() ? 1 + items[i]->taxRateSnapshot() : 1;
            for (const TaxComponent& c : SaleMoney::taxesOf(*items[i]))
                out[c.label] += taxable * c.share / inside;
        }
    }
    return out;
}

// The rows of one place: one per label, each within a pesewa of its share of the tax collected by
// the labels' exact levies, together the tax collected; NHIL and GETFund, one rate on the same
// goods, a pesewa apart at most.
void expectLeviesShared(const ShownLevies& shown, const std::map<QString, long double>& exact, std::int64_t collected)
{
    EXPECT_EQ(shown.collected, collected);
    ASSERT_EQ(shown.rows.size(), exact.size());
    long double exactSum = 0;
    for (const auto& [label, e] : exact)
        exactSum += e;
    std::int64_t sum = 0;
    for (const auto& [label, cents] : shown.rows) {
        sum += cents;
        ASSERT_TRUE(exact.count(label)) << label.toStdString();
        const long double share = static_cast<long double>(collected) * exact.at(label) / exactSum;
        EXPECT_LT(std::fabs(static_cast<long double>(cents) - share), 1.0L) << label.toStdString() << " shows " << cents;
    }
    EXPECT_EQ(sum, collected);
    EXPECT_LE(std::llabs(shown.rows.at(kNHIL) - shown.rows.at(kGETFund)), 1) << shown.rows.at(kNHIL) << " and " << shown.rows.at(kGETFund);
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
// The text of a receipt (e-mail, SMS, WhatsApp) lists its lines after their share of the
// discount, so it shows the subtotal before it as the printed receipt does, and reads as written.
TEST(SharedMoney, TheTextReceiptShowsItsSubtotalAsOnPaper)
{
    LeviedStore store(true);
    Cart cart;
    cart.addOrIncrement(store.product(QStringLiteral("Groundnuts"), 12.50, true, SellingUnit::kg), 0.286);
    cart.addOrIncrement(store.product(QStringLiteral("Sardines"), 9.60, true), 3);
    cart.saleDiscount = 10.85;
    Sale* sale = store.s.sell(cart);
    const QStringList sold = ReceiptSending::text(ReceiptData::from(*sale, *store.s.settings)).split(QLatin1Char('\n'));
    const QStringList rows{QStringLiteral("0.286 kg x Groundnuts — ₵2.38"), QStringLiteral("3 x Sardines — ₵19.15"), QString(),
                           QStringLiteral("Subtotal: ₵32.38"), QStringLiteral("Discount: -₵10.85")};
    const qsizetype first = sold.indexOf(rows.front());
    ASSERT_GE(first, 0) << sold.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sold.mid(first, rows.size()), rows);
    EXPECT_TRUE(sold.contains(QStringLiteral("TOTAL: ₵21.53")));

    std::vector<RefundItem> all;
    for (SaleItem* line : sale->items())
        all.push_back({line, line->quantity()});
    Sale* back = store.s.sales().refund(*sale, all, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash, *store.s.settings);
    const QString text = ReceiptSending::text(ReceiptData::from(*back, *store.s.settings));
    EXPECT_TRUE(text.contains(QStringLiteral("\nSubtotal: -₵32.38\nDiscount: -₵10.85\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nTOTAL: -₵21.53"))) << text.toStdString();
}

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

// Each receipt puts its odd pesewa on the first of NHIL and GETFund, so a day's receipts lean to
// NHIL; End of Day, Tax / VAT and the journal share the day's tax by what each tax comes to on the
// day's taxable sales, sales less refunds.
TEST(SharedMoney, APeriodsTaxByLabelIsItsTaxSharedByWhatEachTaxComesTo)
{
    for (bool included : {false, true}) {
        SCOPED_TRACE(included ? "tax included" : "tax on top");
        LeviedStore store(included);
        const LeviedDay day(store, true);
        ASSERT_FALSE(day.refunds.empty());
        const std::vector<Sale*> period = day.all();
        const std::map<QString, std::int64_t> receipts = receiptLevies(period);
        ASSERT_GE(receipts.at(kNHIL) - receipts.at(kGETFund), 2) << "the receipts lean";
        const std::int64_t collected = centsOf(ReportCalculator::taxReport(period).taxCollected);
        const std::map<QString, long double> exact = exactLevies(period);
        const struct {
            const char* place;
            ShownLevies shown;
        } places[]{{"End of Day", endOfDayLevies(period)}, {"Tax / VAT", taxReportLevies(period)}, {"journal", journalLevies(period)}};
        for (const auto& p : places) {
            SCOPED_TRACE(p.place);
            expectLeviesShared(p.shown, exact, collected);
            EXPECT_EQ(p.shown.rows, places[1].shown.rows) << "every place shows the same rows";
        }
    }
}

// A period of refunds only (each sale of a day given back whole) reads its negative rows the same
// way: the mirror of the sales' rows.
TEST(SharedMoney, APeriodOfRefundsOnlyReadsItsTaxByLabelTheOtherWay)
{
    for (bool included : {false, true}) {
        SCOPED_TRACE(included ? "tax included" : "tax on top");
        LeviedStore store(included);
        LeviedDay day(store, false);
        for (Sale* sale : day.sales) {
            std::vector<RefundItem> whole;
            for (SaleItem* line : sale->items())
                whole.push_back({line, line->quantity()});
            day.refunds.push_back(
                store.s.sales().refund(*sale, whole, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash, *store.s.settings));
        }
        const std::int64_t collected = centsOf(ReportCalculator::taxReport(day.refunds).taxCollected);
        ASSERT_EQ(collected, -centsOf(ReportCalculator::taxReport(day.sales).taxCollected));
        ASSERT_LT(collected, 0);
        const std::map<QString, long double> exact = exactLevies(day.refunds);
        const ShownLevies sold = taxReportLevies(day.sales);
        const struct {
            const char* place;
            ShownLevies shown;
        } places[]{{"End of Day", endOfDayLevies(day.refunds)}, {"Tax / VAT", taxReportLevies(day.refunds)}, {"journal", journalLevies(day.refunds)}};
        for (const auto& p : places) {
            SCOPED_TRACE(p.place);
            expectLeviesShared(p.shown, exact, collected);
            for (const auto& [label, cents] : p.shown.rows)
                EXPECT_EQ(cents, -sold.rows.at(label)) << label.toStdString();
        }
    }
}

namespace {

const QString kVAT = QStringLiteral("VAT (15%)");

// A period's rows as End of Day, Tax / VAT and the daily journal show them.
struct LeviesShownEverywhere {
    const char* place;
    ShownLevies shown;
};
std::vector<LeviesShownEverywhere> leviesEverywhere(const std::vector<Sale*>& period)
{
    return {{"End of Day", endOfDayLevies(period)}, {"Tax / VAT", taxReportLevies(period)}, {"journal", journalLevies(period)}};
}

// Rows added up label by label.
void addRows(std::map<QString, std::int64_t>& sum, const std::map<QString, std::int64_t>& rows)
{
    for (const auto& [label, cents] : rows)
        sum[label] += cents;
}

} // namespace

// A day's tax over its labels gives NHIL and GETFund, one rate on the same goods, the same row
// however the receipts placed their odd pesewas, each row still its exact share rounded down or
// up, the rows adding up to the day's tax; a day of refunds only reads the same the other way.
TEST(SharedMoney, ADaysLeviesOfOneRateReadAlike)
{
    struct Bought {
        double price;
        double quantity;
    };
    struct Day {
        const char* what;
        bool included;
        std::vector<std::vector<Bought>> sales;
        bool givenBackNextDay;  // the day read is the next one, of the sales given back whole
        std::map<QString, std::int64_t> rows;  // empty: not pinned
    };
    const std::vector<Day> days{
        {"a tin at 1.63, prices including tax: 0.27", true, {{{1.63, 1}}}, false, {{kNHIL, 3}, {kGETFund, 3}, {kVAT, 21}}},
        {"a sweet at 0.25, tax on top: 0.05", false, {{{0.25, 1}}}, false, {{kNHIL, 1}, {kGETFund, 1}, {kVAT, 3}}},
        {"the tin given back the next day", true, {{{1.63, 1}}}, true, {{kNHIL, -3}, {kGETFund, -3}, {kVAT, -21}}},
        {"the sweet given back the next day", false, {{{0.25, 1}}}, true, {{kNHIL, -1}, {kGETFund, -1}, {kVAT, -3}}},
        {"three baskets, tax on top", false, {{{1.63, 1}}, {{0.25, 1}, {1.63, 2}}, {{7.77, 3}, {0.25, 2}}}, false, {}},
        {"three baskets, prices including tax", true, {{{1.63, 1}}, {{1.63, 3}}, {{0.25, 1}, {23.33, 1}}}, false, {}},
        {"three baskets given back the next day", true, {{{1.63, 1}}, {{1.63, 3}}, {{0.25, 1}, {23.33, 1}}}, true, {}},
    };
    for (const Day& d : days) {
        SCOPED_TRACE(d.what);
        LeviedStore store(d.included);
        std::map<double, Product*> shelf;
        std::vector<Sale*> period;
        for (const std::vector<Bought>& basket : d.sales) {
            Cart cart;
            for (const Bought& b : basket) {
                Product*& p = shelf[b.price];
                if (p == nullptr)
                    p = store.product(QStringLiteral("Item %1").arg(b.price), b.price, true);
                ASSERT_TRUE(cart.addOrIncrement(p, b.quantity));
            }
            Sale* sale = store.s.sell(cart);
            ASSERT_NE(sale, nullptr);
            period.push_back(sale);
        }
        if (d.givenBackNextDay) {
            store.s.clock.advanceSeconds(24 * 3600);
            for (Sale*& sale : period) {
                std::vector<RefundItem> whole;
                for (SaleItem* line : sale->items())
                    whole.push_back({line, line->quantity()});
                sale = store.s.sales().refund(*sale, whole, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash, *store.s.settings);
            }
        }
        const std::int64_t collected = centsOf(ReportCalculator::taxReport(period).taxCollected);
        ASSERT_NE(collected, 0);
        const std::map<QString, long double> exact = exactLevies(period);
        for (const auto& p : leviesEverywhere(period)) {
            SCOPED_TRACE(p.place);
            expectLeviesShared(p.shown, exact, collected);
            EXPECT_EQ(p.shown.rows.at(kNHIL), p.shown.rows.at(kGETFund));
            if (!d.rows.empty()) {
                EXPECT_EQ(p.shown.rows, d.rows);
            }
        }
    }
}

// A week's Tax / VAT rows are what its days posted: each label's row the sum of its days' End of
// Day rows and of its daily journals' tax lines, in whatever order the sales come, the rows adding
// up to the week's tax collected. A refund counts on the day it was made; a sale in the last
// millisecond of a day is that day's, across a change of the clocks too.
TEST(SharedMoney, AWeeksTaxByLabelIsTheSumOfItsDays)
{
    TimeZoneGuard zone("America/New_York");  // the clocks go forward early on Sunday, March 8, 2026
    const QDate first(2026, 3, 6);
    for (bool included : {false, true}) {
        SCOPED_TRACE(included ? "tax included" : "tax on top");
        LeviedStore store(included);
        Product* tin = store.product(QStringLiteral("Tin"), 1.63, true);
        Product* sweet = store.product(QStringLiteral("Sweet"), 0.25, true);
        Product* rice = store.product(QStringLiteral("Rice"), 7.77, true, SellingUnit::kg);
        Product* roll = store.product(QStringLiteral("Toilet roll"), 23.33, true);
        Product* milo = store.product(QStringLiteral("Milo"), 38.50, true);
        Product* water = store.product(QStringLiteral("Water"), 2.00, false);
        std::vector<std::vector<Sale*>> days(6);
        const auto ring = [&](int day, QTime at, const std::vector<std::pair<Product*, double>>& basket) {
            store.s.clock.set(QDateTime(first.addDays(day), at));
            Cart cart;
            for (const auto& [product, quantity] : basket)
                EXPECT_TRUE(cart.addOrIncrement(product, quantity));
            Sale* sale = store.s.sell(cart);
            EXPECT_NE(sale, nullptr);
            days[std::size_t(day)].push_back(sale);
            return sale;
        };
        const auto giveBack = [&](int day, QTime at, Sale* sale) {
            store.s.clock.set(QDateTime(first.addDays(day), at));
            days[std::size_t(day)].push_back(store.s.sales().refund(*sale, {{sale->items()[0], 1}}, QString(), store.s.cashier, store.s.shift,
                                                                    PaymentMethodType::cash, *store.s.settings));
        };
        const std::vector<std::vector<std::pair<Product*, double>>> baskets{
            {{tin, 1}}, {{sweet, 1}, {rice, 0.333}}, {{roll, 1}, {water, 2}, {tin, 1}}, {{milo, 1}, {sweet, 3}}, {{tin, 2}, {rice, 0.7}},
        };
        // Three busy days, Sunday's first two sales before its skipped hour; some of it given back
        // the same evening, some on Monday.
        std::vector<Sale*> onMonday;
        for (int day = 0; day < 3; ++day)
            for (int k = 0; k < 12; ++k) {
                Sale* sale = ring(day, QTime(k < 2 ? 1 : 7 + k, 3 * k + day), baskets[std::size_t(k + day) % baskets.size()]);
                if (k % 5 == 2)
                    giveBack(day, QTime(22, k), sale);
                else if (k % 5 == 4)
                    onMonday.push_back(sale);
            }
        for (std::size_t i = 0; i < onMonday.size(); ++i)
            giveBack(3, QTime(12, int(i)), onMonday[i]);
        // A small sale in the last millisecond of Tuesday and one at the first of Wednesday: read as
        // one day they would share their tax another way.
        Sale* lastOfTuesday = ring(4, QTime(23, 59, 59, 999), {{sweet, 1}});
        ring(5, QTime(0, 0), {{sweet, 1}});

        std::vector<Sale*> week;
        std::map<QString, std::int64_t> endsOfDay;
        for (const std::vector<Sale*>& day : days) {
            week.insert(week.end(), day.begin(), day.end());
            addRows(endsOfDay, endOfDayLevies(day).rows);
        }
        const std::vector<Journal> journals = AccountingExportService::journals(week, {}, first, first.addDays(5));
        ASSERT_EQ(journals.size(), days.size());
        for (const JournalLine& l : journals[4].lines)
            if (l.description == QLatin1String("Cash takings")) {
                EXPECT_EQ(centsOf(l.debit), centsOf(lastOfTuesday->total())) << "the last millisecond is Tuesday's";
            }
        std::map<QString, std::int64_t> journalled;
        for (const Journal& j : journals) {
            EXPECT_TRUE(j.isBalanced());
            EXPECT_EQ(j.roundingAdjustment, 0) << "no rounding entry";
            for (const JournalLine& l : j.lines)
                if (l.account == LedgerAccount::tax)
                    journalled[l.description] += centsOf(l.credit) - centsOf(l.debit);
        }
        const std::int64_t collected = centsOf(ReportCalculator::taxReport(week).taxCollected);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "newest first" : "oldest first");
            std::vector<Sale*> order = week;
            if (reversed)
                std::reverse(order.begin(), order.end());
            const ShownLevies report = taxReportLevies(order);
            EXPECT_EQ(report.collected, collected);
            EXPECT_EQ(report.rows, endsOfDay);
            EXPECT_EQ(report.rows, journalled);
            std::int64_t sum = 0;
            for (const auto& [label, cents] : report.rows)
                sum += cents;
            EXPECT_EQ(sum, collected);
        }
    }
}
