/*
 * Checks TaxCalculator::calculate against a table of carts, each given as input lines (amount,
 * line discount, rate), a sale discount and whether prices include tax, with every per-line figure
 * and every cart total written out. Two more tests cover clamping: a line discount above its
 * gross, and a sale discount with no net left to take it. All expected values are whole pesewas,
 * so the results must come back rounded to two decimals for EXPECT_DOUBLE_EQ to pass.
 */
#include "Utilities/TaxCalculator.h"

#include <gtest/gtest.h>

struct ExpectedTaxLine {
    double grossAmount, lineDiscount, saleDiscountShare, taxableAmount, taxAmount, lineTotal;
};

struct TaxCase {
    const char* name;
    std::vector<TaxCalculator::LineInput> lines;
    double saleDiscount;
    bool inclusive;
    std::vector<ExpectedTaxLine> expectedLines;
    // cutSaleDiscount is the sale discount after the calculator limits it, compared with the
    // result's saleDiscount: 100 asked on a net of 15 gives 15, and -5 gives 0.
    double subtotal, lineDiscountTotal, cutSaleDiscount, taxTotal, total;
};

class TaxCalculatorTable : public ::testing::TestWithParam<TaxCase> {};

TEST_P(TaxCalculatorTable, WorksOutLinesAndTotals)
{
    const TaxCase& c = GetParam();
    const CartCalculation r = TaxCalculator::calculate(c.lines, c.saleDiscount, c.inclusive);
    ASSERT_EQ(r.lines.size(), c.expectedLines.size());
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        // Labels any failure below with the index of the line it came from.
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(r.lines[i].grossAmount, c.expectedLines[i].grossAmount);
        EXPECT_DOUBLE_EQ(r.lines[i].lineDiscount, c.expectedLines[i].lineDiscount);
        EXPECT_DOUBLE_EQ(r.lines[i].saleDiscountShare, c.expectedLines[i].saleDiscountShare);
        EXPECT_DOUBLE_EQ(r.lines[i].taxableAmount, c.expectedLines[i].taxableAmount);
        EXPECT_DOUBLE_EQ(r.lines[i].taxAmount, c.expectedLines[i].taxAmount);
        EXPECT_DOUBLE_EQ(r.lines[i].lineTotal, c.expectedLines[i].lineTotal);
    }
    EXPECT_DOUBLE_EQ(r.subtotal, c.subtotal);
    EXPECT_DOUBLE_EQ(r.lineDiscountTotal, c.lineDiscountTotal);
    EXPECT_DOUBLE_EQ(r.saleDiscount, c.cutSaleDiscount);
    // calculate takes no points input, so this stays zero in every case.
    EXPECT_DOUBLE_EQ(r.pointsDiscount, 0);
    EXPECT_DOUBLE_EQ(r.taxTotal, c.taxTotal);
    EXPECT_DOUBLE_EQ(r.total, c.total);
}

// Exclusive: the sale discount of 30 splits 100:50 into 20 and 10, and 15% tax on 80 and 40 adds
// 12 and 6, so the total is 150 - 30 + 18 = 138. Inclusive: the tax is taken out of 80 as 80 ×
// 0.15 / 1.15 ≈ 10.43 and out of 40 as ≈ 5.22, and the total stays 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaxCalculatorTable,
    ::testing::Values(
        TaxCase{"TaxExclusive", {{100, 0, 0.15}, {50, 0, 0.15}}, 30, false,
                {{100, 0, 20, 80, 12, 92}, {50, 0, 10, 40, 6, 46}}, 150, 0, 30, 18, 138},
        TaxCase{"TaxInclusive", {{100, 0, 0.15}, {50, 0, 0.15}}, 30, true,
                {{100, 0, 20, 80, 10.43, 80}, {50, 0, 10, 40, 5.22, 40}}, 150, 0, 30, 15.65, 120},
        // The sale discount is shared in whole pesewas, so the lines add up to the total.
        TaxCase{"ThreeLinesOfTen", {{10, 0, 0}, {10, 0, 0}, {10, 0, 0}}, 10, false,
                {{10, 0, 3.33, 6.67, 0, 6.67}, {10, 0, 3.33, 6.67, 0, 6.67}, {10, 0, 3.34, 6.66, 0, 6.66}}, 30, 0, 10, 0, 20},
        // 6.70 × 0.15 = 1.005 on paper: the house rounding gives 1.01, not the binary 1.00.
        TaxCase{"HalfCentTax", {{6.7, 0, 0.15}}, 0, false, {{6.7, 0, 0, 6.7, 1.01, 7.71}}, 6.7, 0, 0, 1.01, 7.71},
        TaxCase{"SaleDiscountCutToTheNets", {{20, 5, 0.15}}, 100, false, {{20, 5, 15, 0, 0, 0}}, 20, 5, 15, 0, 0},
        TaxCase{"NegativeSaleDiscountIsNone", {{20, 0, 0}}, -5, false, {{20, 0, 0, 20, 0, 20}}, 20, 0, 0, 0, 20},
        TaxCase{"EachLineKeepsItsRate", {{10, 0, 0}, {10, 0, 0.15}, {10, 0, 0.2}}, 0, false,
                {{10, 0, 0, 10, 0, 10}, {10, 0, 0, 10, 1.5, 11.5}, {10, 0, 0, 10, 2, 12}}, 30, 0, 0, 3.5, 33.5},
        TaxCase{"NoLines", {}, 25, false, {}, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<TaxCase>& i) { return std::string(i.param.name); });

// The discount of 15 on a line of 10 counts only as 10. The other line pays 40 plus 15% tax, so
// the total is 46, and subtotal minus discounts plus tax still equals the total.
TEST(TaxCalculator, ALineDiscountAboveTheGrossCountsOnlyUpToTheGross)
{
    // Left as passed, the discount would show 15 off a line of 10 and negative revenue.
    const CartCalculation r = TaxCalculator::calculate({{10, 15, 0.15}, {40, 0, 0.15}}, 0, false);
    EXPECT_DOUBLE_EQ(r.lines[0].lineDiscount, 10);
    EXPECT_DOUBLE_EQ(r.lines[0].lineTotal, 0);
    EXPECT_DOUBLE_EQ(r.lineDiscountTotal, 10);
    EXPECT_DOUBLE_EQ(r.total, 46);
    EXPECT_DOUBLE_EQ(r.subtotal - r.lineDiscountTotal - r.saleDiscount + r.taxTotal, r.total);
}

// The only line nets 10 - 10 = 0, so the sale discount of 5 has nothing to come off and is
// reported as 0.
TEST(TaxCalculator, EveryNetAtZeroLeavesNoSaleDiscount)
{
    const CartCalculation r = TaxCalculator::calculate({{10, 10, 0.15}}, 5, false);
    EXPECT_DOUBLE_EQ(r.saleDiscount, 0);
    EXPECT_DOUBLE_EQ(r.lines[0].saleDiscountShare, 0);
    EXPECT_DOUBLE_EQ(r.total, 0);
}
