/*
 * Checks how SaleItem works out its amounts and what it stores. Table tests cover gross, tax,
 * total and commission for tax-exclusive and tax-inclusive pricing, refunds and discounts. Another
 * table checks how taxBreakdown splits the line's tax using the stored mix text of "label|rate"
 * rows. Further tests create lines in a ModelTestStore and check what a line copies from its
 * product and from a refunded line. Lines built outside a store pass a null product, which leaves
 * the copied fields empty or at their defaults.
 */
#include "Models/ModelTestStore.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"

#include <gtest/gtest.h>

namespace {

// One row per case: the line's inputs first, then the four expected amounts.
struct LineCase {
    const char* what;
    double quantity;
    double unitPrice;
    double lineDiscount;
    double rate;
    bool inclusive;
    bool withStaff;
    double commissionRate;
    double gross;
    double tax;
    double total;
    double commission;
};

} // namespace

TEST(SaleLineAmounts, GrossTaxTotalAndCommission)
{
    // Worked from the first rows: gross is quantity x price before discount (2 x 10 = 20), net is
    // 20 - 2 = 18, and exclusive tax is 18 x 0.15 = 2.7, giving a total of 20.7. Inclusive tax is
    // taken out of the net, 18 x 0.15 / 1.15, and the total stays 18. Commission is on the net
    // without tax, 18 x 0.1 = 1.8. A discount above the price gives net -1, tax -0.15 and total
    // -1.15.
    const std::vector<LineCase> cases{
        {"exclusive", 2, 10, 2, 0.15, false, true, 0.1, 20, 2.7, 20.7, 1.8},
        {"inclusive", 2, 10, 2, 0.15, true, true, 0.1, 20, 18 * 0.15 / 1.15, 18, (18 - 18 * 0.15 / 1.15) * 0.1},
        {"no staff member", 2, 10, 2, 0.15, false, false, 0.1, 20, 2.7, 20.7, 0},
        {"staff member at rate 0", 2, 10, 2, 0.15, false, true, 0, 20, 2.7, 20.7, 0},
        {"untaxed", 3, 4, 0, 0, false, true, 0.05, 12, 0, 12, 0.6},
        {"refund exclusive", -1, 10, -1, 0.15, false, false, 0, -10, -1.35, -10.35, 0},
        {"refund with staff", -1, 10, -1, 0.15, false, true, 0.1, -10, -1.35, -10.35, -0.9},
        {"refund inclusive", -2, 11.5, 0, 0.15, true, false, 0, -23, -3, -23, 0},
        {"fractional quantity", 0.25, 12, 0, 0.2, false, false, 0, 3, 0.6, 3.6, 0},
        {"discount above the price", 1, 5, 6, 0.15, false, false, 0, 5, -0.15, -1.15, 0},
    };
    for (const LineCase& c : cases) {
        // The constructor takes product, quantity, unit price, unit cost, tax rate, line discount
        // and whether prices include tax; cost is fixed at 1.0 since no expected amount depends on
        // it.
        SaleItem line(nullptr, c.quantity, c.unitPrice, 1.0, c.rate, c.lineDiscount, c.inclusive);
        // A commission rate alone earns nothing; the "no staff member" row expects 0 at rate 0.1.
        if (c.withStaff)
            line.setStaffID(QUuid::createUuid());
        line.setCommissionRate(c.commissionRate);
        EXPECT_NEAR(line.grossAmount(), c.gross, 1e-9) << c.what;
        EXPECT_NEAR(line.taxAmount(), c.tax, 1e-9) << c.what;
        EXPECT_NEAR(line.lineTotal(), c.total, 1e-9) << c.what;
        EXPECT_NEAR(line.commission(), c.commission, 1e-9) << c.what;
    }
}

TEST(SaleLineAmounts, InclusiveTaxMultipliesBeforeDividing)
{
    // With price 0.1, rate 0.3 and inclusive pricing, the exact comparison pins the order (net x
    // rate) / (rate + 1). Another arrangement such as net x (rate / (1 + rate)) can round
    // differently in the last bit.
    SaleItem line(nullptr, 1, 0.1, 0, 0.3, 0, true);
    const double net = 0.1;
    EXPECT_EQ(line.taxAmount(), (net * 0.3) / (0.3 + 1));
}

TEST(SaleLineBreakdown, Table)
{
    struct Case {
        const char* what;
        QString mix;
        double rate;
        double quantity;
        double unitPrice;
        std::vector<std::pair<QString, double>> expected;
    };
    // A line's tax amount comes from its rate, and the mix only supplies labels and shares. With
    // rate 0.2 the three shares 0.15, 0.025 and 0.025 split a tax of 2 into 1.5, 0.25 and 0.25.
    // "Only|0.05" takes the whole 1.5 from rate 0.15. An empty or unreadable mix gives one "Tax
    // (15%)" entry for a positive rate, and nothing for a zero or negative rate or when the shares
    // add to zero.
    const std::vector<Case> cases{
        {"empty mix, rate 0.15", "", 0.15, 1, 10, {{"Tax (15%)", 1.5}}},
        {"empty mix, rate 0.025", "", 0.025, 1, 10, {{"Tax (2.5%)", 0.25}}},
        {"empty mix, rate 0", "", 0, 1, 10, {}},
        {"empty mix, negative rate", "", -0.1, 1, 10, {}},
        {"unreadable mix falls back to the rate", "junk\nmore|junk", 0.15, 1, 10, {{"Tax (15%)", 1.5}}},
        {"shares adding up to zero", "A|0.1\nB|-0.1", 0.15, 1, 10, {}},
        {"three components, tax 2", "VAT (15%)|0.15\nNHIL (2.5%)|0.025\nGETFund Levy (2.5%)|0.025", 0.2, 1, 10,
         {{"VAT (15%)", 1.5}, {"NHIL (2.5%)", 0.25}, {"GETFund Levy (2.5%)", 0.25}}},
        {"equal labels are not merged", "Levy|0.1\nLevy|0.1", 0.2, 1, 10, {{"Levy", 1}, {"Levy", 1}}},
        {"refund line is negative", "VAT (15%)|0.15\nNHIL (2.5%)|0.025\nGETFund Levy (2.5%)|0.025", 0.2, -1, 10,
         {{"VAT (15%)", -1.5}, {"NHIL (2.5%)", -0.25}, {"GETFund Levy (2.5%)", -0.25}}},
        {"mix wins over a different rate", "Only|0.05", 0.15, 1, 10, {{"Only", 1.5}}},
    };
    for (const Case& c : cases) {
        SaleItem line(nullptr, c.quantity, c.unitPrice, 0, c.rate, 0, false);
        line.setTaxComponentsRaw(c.mix);
        const auto got = line.taxBreakdown();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        double sum = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first) << c.what;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9) << c.what;
            sum += got[i].second;
        }
        // Whenever the breakdown has entries, they add back to the line's tax amount.
        if (!got.empty()) {
            EXPECT_NEAR(sum, line.taxAmount(), 1e-9) << c.what;
        }
    }
}

TEST(SaleLineRecord, CopiesTheProductAsSold)
{
    ModelTestStore store;
    Tax* nhil = store.ctx.create<Tax>("NHIL", 0.025, false, 0);
    Tax* vat = store.ctx.create<Tax>("VAT", 0.15, false, 2);
    // The group lists VAT first, yet the line's mix below puts NHIL first.
    TaxGroup* g = store.ctx.create<TaxGroup>("Standard", std::vector<Tax*>{vat, nhil}, 0);
    Product* p = store.ctx.create<Product>("S-9", "999", "Rice 5kg", nullptr, 30.0, 45.0, 0.175, 10.0, 2.0, "", true,
                                           ProductType::nonInventory, SellingUnit::kg);
    p->setTaxGroup(g);
    Sale* sale = store.ctx.create<Sale>("R-1", nullptr, nullptr, nullptr);
    // The line's cost 29.0 and rate 0.16 differ from the product's 30.0 and 0.175, so the checks
    // show the line stores the values it was given.
    SaleItem* line = store.ctx.create<SaleItem>(p, 1.5, 44.0, 29.0, 0.16, 0.5, true);
    line->setSale(sale);
    EXPECT_EQ(line->product(), p);
    EXPECT_EQ(line->productNameSnapshot(), QStringLiteral("Rice 5kg"));
    EXPECT_EQ(line->skuSnapshot(), QStringLiteral("S-9"));
    // Product type and selling unit are stored as their raw text names.
    EXPECT_EQ(line->productTypeRaw(), QStringLiteral("nonInventory"));
    EXPECT_EQ(line->sellingUnitRaw(), QStringLiteral("kg"));
    EXPECT_EQ(line->taxComponentsRaw(), QStringLiteral("NHIL (2.5%)|0.025\nVAT (15%)|0.15"));
    // Cost and rate come from the caller, not the product.
    EXPECT_EQ(line->unitCostSnapshot(), 29.0);
    EXPECT_EQ(line->taxRateSnapshot(), 0.16);
    EXPECT_EQ(line->unitPrice(), 44.0);
    EXPECT_EQ(line->quantity(), 1.5);
    EXPECT_EQ(line->lineDiscount(), 0.5);
    EXPECT_TRUE(line->pricesIncludeTax());
    EXPECT_EQ(line->returnedQuantity(), 0);
    EXPECT_FALSE(line->staffID().has_value());
    EXPECT_TRUE(line->staffName().isEmpty());
    EXPECT_EQ(line->commissionRate(), 0);
    ASSERT_EQ(sale->items().size(), 1u);
    EXPECT_EQ(sale->items()[0], line);
    EXPECT_EQ(p->saleItems().size(), 1u);
}

TEST(SaleLineRecord, LineWithoutProductHasEmptySnapshots)
{
    SaleItem line(nullptr, 1, 5, 2, 0.15, 0, false);
    EXPECT_EQ(line.product(), nullptr);
    EXPECT_TRUE(line.productNameSnapshot().isEmpty());
    EXPECT_TRUE(line.skuSnapshot().isEmpty());
    EXPECT_TRUE(line.taxComponentsRaw().isEmpty());
    // Without a product the raw type and unit read "inventory" and "each", and the breakdown falls
    // back to the rate.
    EXPECT_EQ(line.productTypeRaw(), QStringLiteral("inventory"));
    EXPECT_EQ(line.sellingUnitRaw(), QStringLiteral("each"));
    ASSERT_EQ(line.taxBreakdown().size(), 1u);
    EXPECT_EQ(line.taxBreakdown()[0].first, QStringLiteral("Tax (15%)"));
}

TEST(SaleLineRecord, UntaxedProductGivesEmptyMixText)
{
    Product p("S", "", "Bread", nullptr, 1, 2, 0.15, 0, 0, "", true, ProductType::inventory, SellingUnit::each);
    // A product marked untaxed copies an empty mix; with rate 0 the breakdown is empty too.
    p.setIsTaxable(false);
    SaleItem line(&p, 1, 2, 1, 0, 0, false);
    EXPECT_TRUE(line.taxComponentsRaw().isEmpty());
    EXPECT_TRUE(line.taxBreakdown().empty());
}

TEST(RefundLine, CopiesTheRefundedLineAndComesOutNegative)
{
    ModelTestStore store;
    Product* p = store.ctx.create<Product>("S", "", "Shampoo", nullptr, 4.0, 10.0, 0.15, 0.0, 0.0, "", true, ProductType::service,
                                           SellingUnit::each);
    SaleItem* sold = store.ctx.create<SaleItem>(p, 3.0, 10.0, 4.0, 0.15, 3.0, false);
    sold->setStaffID(QUuid::createUuid());
    sold->setStaffName("Efua");
    sold->setCommissionRate(0.1);
    // The refund writer returns one unit: minus the quantity, the line's discount per unit.
    const double perUnit = sold->lineDiscount() / sold->quantity();
    SaleItem* refund = store.ctx.create<SaleItem>(p, -1.0, sold->unitPrice(), sold->unitCostSnapshot(), sold->taxRateSnapshot(),
                                                  -1.0 * perUnit, sold->pricesIncludeTax());
    refund->setProductNameSnapshot(sold->productNameSnapshot());
    refund->setTaxComponentsRaw(sold->taxComponentsRaw());
    refund->setStaffID(sold->staffID());
    refund->setStaffName(sold->staffName());
    refund->setCommissionRate(sold->commissionRate());
    EXPECT_NEAR(refund->grossAmount(), -10, 1e-9);
    EXPECT_NEAR(refund->taxAmount(), -1.35, 1e-9);
    EXPECT_NEAR(refund->lineTotal(), -10.35, 1e-9);
    EXPECT_NEAR(refund->commission(), -0.9, 1e-9);
    EXPECT_EQ(refund->taxBreakdown().size(), 1u);
    EXPECT_NEAR(refund->taxBreakdown()[0].second, -1.35, 1e-9);
    // The mix is compared decoded, so the check is on the components rather than the exact text.
    EXPECT_EQ(TaxComponent::decode(refund->taxComponentsRaw()), TaxComponent::decode(sold->taxComponentsRaw()));
}
