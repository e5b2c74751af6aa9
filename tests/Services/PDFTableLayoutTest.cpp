/*
 * Checks PDFTableLayout's table arithmetic: how many columns a table has, each column's natural
 * width, when the page turns to landscape, and how natural widths are fitted to the printable
 * width. It also checks which columns count as numeric, which rows are totals, and how rows are
 * split over pages. Widths and heights are in points. paginate takes the page, the header's top
 * and height, each row's height and an optional callback that picks where a too-tall row breaks.
 */
#include "Services/PDFTableLayout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace L = PDFTableLayout;

namespace {

double layoutSum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

} // namespace

TEST(PDFTableLayout, ColumnCountIsTheWidestOfHeadersRowsAndOne)
{
    // With no headers and no rows there is still one column. Otherwise the longest of the header
    // list and any row wins, and an empty row adds nothing.
    EXPECT_EQ(L::columnCount({}, {}), 1);
    EXPECT_EQ(L::columnCount({"a", "b"}, {{"1"}}), 2);
    EXPECT_EQ(L::columnCount({"a"}, {{"1", "2", "3"}, {}}), 3);
}

TEST(PDFTableLayout, NaturalWidthIsRoundedUpWithTheInsetAndCapped)
{
    // 40.2 rounds up to 41 and gains 8 for the inset, giving 49. Zero is the inset alone. 500
    // would be 508 and is capped at 230.
    EXPECT_DOUBLE_EQ(L::naturalWidth(40.2), 49);
    EXPECT_DOUBLE_EQ(L::naturalWidth(0), 8);
    EXPECT_DOUBLE_EQ(L::naturalWidth(500), 230);
}

TEST(PDFTableLayout, PageTurnsToLandscapeAboveTheportraitPrintableWidth)
{
    EXPECT_FALSE(L::pageFor({}).landscape);
    // 200 + 200 + 140 is exactly the 540 printable on a portrait page and stays portrait. One
    // point more turns the page to landscape, 792 by 612, with 720 printable.
    EXPECT_FALSE(L::pageFor({200, 200, 140}).landscape);
    const L::PageSize wide = L::pageFor({200, 200, 141});
    EXPECT_TRUE(wide.landscape);
    EXPECT_DOUBLE_EQ(wide.width, 792);
    EXPECT_DOUBLE_EQ(wide.height, 612);
    EXPECT_DOUBLE_EQ(wide.printableWidth(), 720);
    EXPECT_DOUBLE_EQ(L::PageSize{}.printableWidth(), 540);
}

TEST(PDFTableLayout, SpareWidthIsSharedEqually)
{
    // 340 of natural width leaves 200 spare on 540. Each of the three columns gains 66.667,
    // whatever its own width.
    const std::vector<double> fitted = L::fit({100, 200, 40}, 540);
    EXPECT_NEAR(fitted[0], 166.667, 0.001);
    EXPECT_NEAR(fitted[1], 266.667, 0.001);
    EXPECT_NEAR(fitted[2], 106.667, 0.001);
    EXPECT_TRUE(L::fit({}, 540).empty());
}

TEST(PDFTableLayout, ExcessIsCutFromTheWidestTowardsTheNext)
{
    // 230 + 230 + 150 = 610: 70 too wide; the two widest are cut in turns down to 195.
    const std::vector<double> fitted = L::fit({230, 230, 150}, 540);
    // The tolerance of about half a point allows for cutting in turns stopping within half a point
    // of the target.
    EXPECT_NEAR(fitted[0], 195, 0.51);
    EXPECT_NEAR(fitted[1], 195, 0.51);
    EXPECT_DOUBLE_EQ(fitted[2], 150);
    EXPECT_NEAR(layoutSum(fitted), 540, 0.5);
    // Half a point or less of excess is left as it is.
    EXPECT_EQ(L::fit({300, 240.5}, 540), (std::vector<double>{300, 240.5}));
}

TEST(PDFTableLayout, ColumnsThatCannotBeCutAreNarrowedInProportionToFitThePage)
{
    // Twenty columns of 40 points: none may be cut, so all are narrowed alike to 27 points each.
    const std::vector<double> fitted = L::fit(std::vector<double>(20, 40), 540);
    // 20 × 40 is 800. Fitting it to 540 scales each column by 0.675, to 27.
    for (double w : fitted)
        EXPECT_DOUBLE_EQ(w, 27);
    // Cut first where they can be, then narrowed.
    const std::vector<double> mixed = L::fit({200, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40}, 540);
    // 200 plus thirteen columns of 40 is 720, 180 over. The 200 column is cut first, then what
    // cutting cannot remove comes off every column in proportion, so the first column ends under
    // 48.
    EXPECT_NEAR(layoutSum(mixed), 540, 0.01);
    EXPECT_LT(mixed[0], 48);
}

TEST(PDFTableLayout, NumericColumnsAreThoseOfAmountsAndUnits)
{
    struct Case {
        std::vector<QStringList> cells;
        bool numeric;
    };
    // A column is numeric when its cells are amounts in a currency, negative or bracketed amounts,
    // or numbers with a unit. Dashes and blanks are allowed beside them. A plain number beside
    // text, a count of "items", or a column of only dashes and blanks is not numeric.
    const std::vector<Case> cases{
        {{{"₵12.00"}, {"₵1,234.50"}}, true},
        {{{"(₵5.00)"}, {"-₵3.00"}, {"−2"}}, true},
        {{{"12 kg"}, {"3 hrs"}, {"—"}, {""}}, true},
        {{{"$1"}, {"€2"}, {"£3"}, {"½"}}, true},
        {{{"12"}, {"Cash"}}, false},
        {{{"12 items"}}, false},
        {{{"—"}, {""}}, false},
        {{{}}, false},
    };
    // Only column 0 is read. The failure message joins the first row's cells so the failing case
    // can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(L::isNumericColumn(c.cells, 0), c.numeric) << c.cells.front().join(QLatin1Char('|')).toStdString();
}

TEST(PDFTableLayout, TotalRowsAreThoseStartingWithTotal)
{
    // A row is a total only when its first cell starts with "Total", matched with case. An empty
    // row is never a total.
    EXPECT_TRUE(L::isTotalRow({"Total", "₵3.00"}));
    EXPECT_TRUE(L::isTotalRow({"Totals by day"}));
    EXPECT_FALSE(L::isTotalRow({"total"}));
    EXPECT_FALSE(L::isTotalRow({"Grand Total"}));
    EXPECT_FALSE(L::isTotalRow({}));
}

TEST(PDFTableLayout, RowsFillAPageThenStartTheNext)
{
    const L::PageSize page;  // rows may reach down to 728
    // First page: header row from 100 to 120; thirty rows of 20 reach 720.
    const auto pages = L::paginate(page, 100, 20, std::vector<double>(31, 20), nullptr);
    // The header ends at 120. Thirty rows of 20 end at 720, and a thirty-first would end at 740,
    // past 728, so it starts the second page.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 30u);
    EXPECT_EQ(pages[1].size(), 1u);
    // Rows are numbered from zero across the whole table. whole(20) says the slice holds the full
    // 20-point height of the row.
    EXPECT_EQ(pages[1][0].row, 30);
    EXPECT_TRUE(pages[1][0].whole(20));
    // A table with no rows still yields one page, for its header.
    EXPECT_EQ(L::paginate(page, 100, 20, {}, nullptr).size(), 1u);
}

TEST(PDFTableLayout, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    const L::PageSize page;
    // Later pages hold rows from 80 (60 + the header row) to 728: 648 points.
    std::vector<std::tuple<int, double, double>> asked;
    // The callback records each request and returns the last 12-point line boundary at or before
    // the limit. Since 648 is 54 lines of 12, each full page breaks exactly at 648.
    auto lineBreak = [&](int row, double from, double limit) {
        asked.emplace_back(row, from, limit);
        return from + std::floor((limit - from) / 12) * 12;  // lines of 12 points
    };
    const auto pages = L::paginate(page, 100, 20, {30, 1500, 30}, lineBreak);
    ASSERT_EQ(pages.size(), 4u);
    // The first page could hold only 578 more points under the first row. The 1500-point row is
    // moved to the next page rather than started there.
    ASSERT_EQ(pages[0].size(), 1u);  // the tall row does not start below the first one
    EXPECT_EQ(pages[1][0].row, 1);
    EXPECT_DOUBLE_EQ(pages[1][0].from, 0);
    EXPECT_DOUBLE_EQ(pages[1][0].to, 648);
    EXPECT_DOUBLE_EQ(pages[2][0].from, 648);
    EXPECT_DOUBLE_EQ(pages[2][0].to, 1296);
    EXPECT_DOUBLE_EQ(pages[3][0].from, 1296);
    EXPECT_DOUBLE_EQ(pages[3][0].to, 1500);
    // The row after it follows on the last page.
    ASSERT_EQ(pages[3].size(), 2u);
    EXPECT_EQ(pages[3][1].row, 2);
    // Only two breaks are asked for, on the second and third pages. The last 204 points fit on the
    // fourth page without one.
    EXPECT_EQ(asked.size(), 2u);
}

TEST(PDFTableLayout, ACutThatMakesNoProgressFallsBackToThePageLimit)
{
    // The callback returns the starting point, so no break it offers makes progress, and paginate
    // cuts at the page limit instead.
    const auto pages = L::paginate(L::PageSize{}, 100, 20, {2000}, [](int, double from, double) { return from; });
    ASSERT_GE(pages.size(), 3u);
    double covered = 0;
    for (const auto& p : pages)
        for (const auto& s : p)
            covered += s.to - s.from;
    // The slices' heights adding to exactly 2000 shows the row is covered with no gap and no
    // overlap.
    EXPECT_DOUBLE_EQ(covered, 2000);
}
