#include "Services/CheckoutTestStore.h"

#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/ReceiptData.h"
#include "Services/ReportCalculator.h"
#include "Services/SaleMoney.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct Bought {
    const char* name;
    double quantity;
    double price;
    SellingUnit unit = SellingUnit::each;
};

// A sale rung up here, then kept as a release before lines kept their share kept it: its lines
// without their share.
Sale* olderSale(LeviedStore& store, const std::vector<Bought>& lines)
{
    Cart cart;
    for (const Bought& b : lines)
        cart.addOrIncrement(store.product(QString::fromUtf8(b.name), b.price, true, b.unit), b.quantity);
    Sale* sale = store.s.sell(cart);
    for (SaleItem* line : sale->items())
        line->setSharedGoods(std::nullopt);
    store.s.ctx.save();
    return sale;
}

std::vector<std::int64_t> lineAmounts(const SaleMoney& money)
{
    std::vector<std::int64_t> out;
    for (const PesewaShares::Line& l : money.lines())
        out.push_back(l.amount);
    return out;
}

} // namespace

// An older receipt that added up every way reprints as it was printed, line by line and levy by
// levy, and its lines come back as the paper shows them; one that did not add up is shared as a
// sale is now.
TEST(OlderSales, AReceiptThatAddedUpReadsAsItWasPrinted)
{
    struct Case {
        const char* what;
        std::vector<Bought> lines;
        std::vector<std::int64_t> amounts;
        std::map<QString, std::int64_t> levies;  // none: only that they add up to the tax
    };
    const std::vector<Case> cases{
        // Printed 19.10 / 111.98 / 92.40 (each line's own amount rounded: 19.096, 111.984) and levies
        // 4.66 / 4.66 / 27.93; shared afresh it would read 19.09 / 111.99 and 4.66 / 4.65 / 27.94.
        {"a receipt that added up",
         {{"Onions", 2.171, 7.33, SellingUnit::kg}, {"Toilet roll x4", 4, 23.33}, {"Milo tin", 2, 38.50}},
         {1910, 11198, 9240},
         {{QStringLiteral("NHIL (2.5%)"), 466}, {QStringLiteral("GETFund Levy (2.5%)"), 466}, {QStringLiteral("VAT (15%)"), 2793}}},
        // Printed 1.96 and 1.96 under a total of 3.91: shared, 1.96 and 1.95.
        {"a receipt that did not add up", {{"Tin", 1, 1.63}, {"Can", 1, 1.63}}, {196, 195}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeviedStore store(false);
        Sale* sale = olderSale(store, c.lines);
        const SaleMoney money = SaleMoney::of(*sale);
        EXPECT_EQ(lineAmounts(money), c.amounts);
        std::int64_t levied = 0;
        for (const auto& [label, cents] : receiptLevies({sale}))
            levied += cents;
        EXPECT_EQ(levied, Rounding::cents(sale->taxTotal()));
        if (!c.levies.empty()) {
            EXPECT_EQ(receiptLevies({sale}), c.levies);
        }
        // Every reader reads it so: the receipt, and the reports' reading of amounts only.
        const ReceiptData receipt = ReceiptData::from(*sale, *store.s.settings);
        ASSERT_EQ(receipt.lines.size(), c.amounts.size());
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            EXPECT_EQ(Rounding::cents(receipt.lines[i].lineTotal), c.amounts[i]) << i;
        EXPECT_EQ(lineAmounts(SaleMoney::of(*sale, SaleMoney::Detail::amounts)), c.amounts);

        // The first line back whole is its line on the paper.
        SaleItem* first = sale->items()[0];
        Sale* back = store.s.sales().refund(*sale, {{first, first->quantity()}}, QString(), store.s.cashier, store.s.shift,
                                            PaymentMethodType::cash, *store.s.settings);
        EXPECT_EQ(Rounding::cents(back->total()), -c.amounts[0]);
    }
}

// An older refund as that release wrote it: its lines' discounts tiny and of either sign, its
// stored subtotal a pesewa and more from its lines' goods. Its receipt added up, and it reads as
// printed, every line and every column.
TEST(OlderSales, AnOlderRefundThatAddedUpReadsAsItWasPrinted)
{
    LeviedStore store(false);
    struct Written {
        const char* name;
        double quantity;
        double price;
        double discount;
    };
    const auto write = [&](const char* invoice, const std::vector<Written>& lines, double subtotal, double discounts, double tax, double total) {
        Sale* sale = store.s.ctx.create<Sale>(QString::fromUtf8(invoice), store.s.cashier, nullptr, store.s.shift);
        for (const Written& w : lines) {
            Product* p = store.s.ctx.first<Product>(FetchDescriptor<Product>{}.where(QStringLiteral("name"), QString::fromUtf8(w.name)));
            if (!p)
                p = store.product(QString::fromUtf8(w.name), w.price, true, w.quantity == std::round(w.quantity) ? SellingUnit::each : SellingUnit::kg);
            store.s.ctx.create<SaleItem>(p, w.quantity, w.price, w.price / 2, 0.2, w.discount, false)->setSale(sale);
        }
        sale->setSubtotal(subtotal);
        sale->setLineDiscountTotal(discounts);
        sale->setTaxTotal(tax);
        sale->setTotal(total);
        return sale;
    };
    Sale* sold = write("INV-20260303-0001", {{"Biscuits", 1, 3.33, 0}, {"Soap", 3, 1.63, 0}, {"Beef", 0.286, 38.50, 0}, {"Sardines", 2, 21.43, 1.77}},
                       62.09, 1.77, 12.06, 72.39);
    Sale* back = write("INV-20260303-0002",
                       {{"Biscuits", -1, 3.33, 0.003333}, {"Soap", -2, 1.63, -0.001667}, {"Beef", -0.124, 38.50, 0.001}, {"Sardines", -1, 21.43, -0.88}},
                       -32.81, -0.89, -6.38, -38.30);
    back->setRefundOfSaleID(sold->id());
    back->setStatus(SaleStatus::refunded);
    store.s.ctx.save();

    const SaleMoney money = SaleMoney::of(*back);
    EXPECT_EQ(lineAmounts(money), (std::vector<std::int64_t>{-400, -391, -573, -2466}));
    PesewaShares::Figures sums;
    for (const PesewaShares::Line& l : money.lines()) {
        sums.subtotal += l.goods;
        sums.lineDiscounts += l.discount;
        sums.tax += l.tax;
    }
    EXPECT_EQ(sums.subtotal, -3281);
    EXPECT_EQ(sums.lineDiscounts, -89);
    EXPECT_EQ(sums.tax, -638);
    EXPECT_EQ(lineAmounts(SaleMoney::of(*back, SaleMoney::Detail::amounts)), lineAmounts(money));
    EXPECT_EQ(receiptLevies({back}),
              (std::map<QString, std::int64_t>{{QStringLiteral("NHIL (2.5%)"), -80}, {QStringLiteral("GETFund Levy (2.5%)"), -80}, {QStringLiteral("VAT (15%)"), -478}}));
}

// A sale of a release before, its stored figures a pesewa off, partly refunded there and refunded
// to the end here, nets to nothing in every figure: what is left to give back is what its receipt
// shows now less what the earlier refund gave back as stored.
TEST(OlderSales, ASaleRefundedToTheEndAcrossReleasesNetsToNothing)
{
    for (const bool included : {false, true}) {
        SCOPED_TRACE(included ? "tax included" : "tax on top");
        LeviedStore store(included);
        Sale* sale = olderSale(store, {{"Rice", 0.333, 7.77, SellingUnit::kg}, {"Milk", 1, 10.00}, {"Soap", 3, 1.99}});
        // Kept as its release worked it: the tax a pesewa from what makes the figures add up.
        sale->setTaxTotal(Rounding::money(sale->taxTotal() - 0.01));
        store.s.ctx.save();

        // A part given back there: the rice's first 0.111 kg, its figures each rounded alone.
        SaleItem* rice = sale->items()[0];
        Sale* older = store.s.sales().refund(*sale, {{rice, 0.111}}, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash,
                                             *store.s.settings);
        const double taxable = Rounding::money(0.111 * rice->unitPrice());
        const double tax = Rounding::money(included ? taxable * 0.2 / 1.2 : taxable * 0.2);
        older->setSubtotal(-taxable);
        older->setTaxTotal(-tax);
        older->setTotal(-(included ? taxable : taxable + tax));
        older->payments()[0]->setAmount(older->total());
        for (SaleItem* line : older->items())
            line->setSharedGoods(std::nullopt);
        store.s.ctx.save();

        // The rest here, a line at a time.
        std::vector<Sale*> all{sale, older};
        for (SaleItem* line : sale->items()) {
            const double left = Rounding::quantity(line->quantity() - line->returnedQuantity());
            all.push_back(store.s.sales().refund(*sale, {{line, left}}, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash,
                                                 *store.s.settings));
        }

        PesewaShares::Figures net;
        for (const Sale* s : all) {
            const PesewaShares::Figures f = SaleMoney::figuresOf(*s);
            net.subtotal += f.subtotal;
            net.lineDiscounts += f.discounts();
            net.tax += f.tax;
            net.total += f.total;
        }
        const std::map<QString, std::int64_t> levied = receiptLevies(all);
        EXPECT_EQ(net.subtotal, 0);
        EXPECT_EQ(net.lineDiscounts, 0);
        EXPECT_EQ(net.tax, 0);
        EXPECT_EQ(net.total, 0);
        EXPECT_EQ(levied.size(), 3u);
        for (const auto& [label, cents] : levied)
            EXPECT_EQ(cents, 0) << label.toStdString();
        EXPECT_EQ(Rounding::cents(ReportCalculator::taxReport(all).taxCollected), 0);
        for (const TaxByTaxRow& row : ReportCalculator::taxByTax(all))
            EXPECT_EQ(Rounding::cents(row.tax), 0) << row.label.toStdString();
    }
}

// A sale of a release before, partly refunded there (each refund line's figures rounded on their
// own, as that release wrote them) and refunded to the end here: the last refund of each line
// gives back exactly the rest of that line as the reports read it and its earlier refunds' lines,
// so every product and every tax nets to nothing, not only the sale's totals.
TEST(OlderSales, ALinePartlyRefundedByAReleaseBeforeNetsToNothingWhenFinishedHere)
{
    struct Case {
        const char* what;
        bool included;
        std::vector<Bought> lines;
        double saleDiscount;
        std::vector<double> before;  // what the release before gave back of each line
    };
    const std::vector<Case> cases{
        // The release before gave back 0.482 kg of onions at 6.10, a pesewa more than 0.482 of the
        // line's 8.71 read today: the rest of the onions is 2.61, not 2.62 with the yam a pesewa short.
        {"weighed onions beside untaxed yam, tax included", true, {{"Yam", 2.240, 26.99, SellingUnit::kg}, {"Onions", 0.689, 12.65, SellingUnit::kg}}, 0, {0, 0.482}},
        {"four lines, a sale discount, tax on top", false, {{"Gino tomato paste", 1, 3.88}, {"Toilet roll", 4, 23.33}, {"Water", 1, 1.45}, {"Milo tin", 2, 38.50}}, 1.95, {0, 2, 0, 1}},
        {"a taxed and an untaxed line, a discount", false, {{"Gino tomato paste", 3, 3.33}, {"Water", 7, 1.43}, {"Milo tin", 2, 38.50}}, 1.01, {1, 3, 0}},
        {"weighed, tax on top", false, {{"Rice", 1.333, 7.77, SellingUnit::kg}, {"Water", 3, 1.99}, {"Soap", 3, 5.33}}, 0.50, {0.444, 1, 1}},
        {"a taxed and an untaxed line, tax included", true, {{"Gino tomato paste", 3, 3.33}, {"Water", 7, 1.43}, {"Milo tin", 2, 38.50}}, 1.01, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeviedStore store(c.included);
        Cart cart;
        for (const Bought& b : c.lines) {
            const QString name = QString::fromUtf8(b.name);
            cart.addOrIncrement(store.product(name, b.price, name != QLatin1String("Water") && name != QLatin1String("Yam"), b.unit), b.quantity);
        }
        cart.saleDiscount = c.saleDiscount;
        Sale* sale = store.s.sell(cart);
        for (SaleItem* line : sale->items())
            line->setSharedGoods(std::nullopt);
        store.s.ctx.save();

        // The part given back there, each line's figures rounded on its own.
        std::vector<RefundItem> part;
        for (std::size_t i = 0; i < c.before.size(); ++i)
            if (c.before[i] > 0)
                part.push_back({sale->items()[i], c.before[i]});
        Sale* older = store.s.sales().refund(*sale, part, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash, *store.s.settings);
        double subtotal = 0, discounts = 0, tax = 0, total = 0;
        for (SaleItem* back : older->items()) {
            const double q = -back->quantity();
            const SaleItem* sold = nullptr;
            for (const SaleItem* line : sale->items())
                if (line->product() == back->product())
                    sold = line;
            const double unitOff = SalesService::unitDiscount(*sold);
            const double goods = Rounding::money(q * back->unitPrice());
            const double off = Rounding::money(q * unitOff);
            const auto [taxable, lineTax] = SalesService::refundParts(*sold, q);
            back->setLineDiscount(-q * unitOff);
            back->setSharedGoods(std::nullopt);
            subtotal += goods;
            discounts += off;
            tax += Rounding::money(lineTax);
            total += c.included ? Rounding::money(taxable) : Rounding::money(taxable) + Rounding::money(lineTax);
        }
        older->setSubtotal(-Rounding::money(subtotal));
        older->setLineDiscountTotal(-Rounding::money(discounts));
        older->setTaxTotal(-Rounding::money(tax));
        older->setTotal(-Rounding::money(total));
        older->payments()[0]->setAmount(older->total());
        store.s.ctx.save();

        // The rest here, all at once.
        std::vector<RefundItem> rest;
        for (SaleItem* line : sale->items())
            rest.push_back({line, Rounding::quantity(line->quantity() - line->returnedQuantity())});
        Sale* last = store.s.sales().refund(*sale, rest, QString(), store.s.cashier, store.s.shift, PaymentMethodType::cash, *store.s.settings);

        const std::vector<Sale*> all{sale, older, last};
        // Goods, discount, tax, amount and each levy, by product.
        std::map<QString, std::vector<std::int64_t>> byProduct;
        for (const Sale* s : all) {
            const SaleMoney money = SaleMoney::of(*s);
            for (std::size_t i = 0; i < money.lines().size(); ++i) {
                const PesewaShares::Line& l = money.line(i);
                std::vector<std::int64_t>& net = byProduct[s->items()[i]->productNameSnapshot()];
                net.resize(4 + l.levies.size(), 0);
                std::vector<std::int64_t> parts{l.goods, l.discount, l.tax, l.amount};
                parts.insert(parts.end(), l.levies.begin(), l.levies.end());
                for (std::size_t k = 0; k < parts.size(); ++k)
                    net[k] += parts[k];
            }
        }
        for (const auto& [name, net] : byProduct)
            EXPECT_EQ(net, std::vector<std::int64_t>(net.size(), 0)) << name.toStdString();
        for (const ProductSalesRow& row : ReportCalculator::salesByProduct(all))
            EXPECT_EQ(Rounding::cents(row.revenue), 0) << row.productName.toStdString();
        for (const TaxByTaxRow& row : ReportCalculator::taxByTax(all)) {
            EXPECT_EQ(Rounding::cents(row.taxable), 0) << row.label.toStdString();
            EXPECT_EQ(Rounding::cents(row.tax), 0) << row.label.toStdString();
        }
        EXPECT_EQ(Rounding::cents(sale->total()), -Rounding::cents(older->total()) - Rounding::cents(last->total()));
    }
}
