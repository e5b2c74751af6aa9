/*
 * Tests the report calculator's day figures over sales built in a report test store. Only sales
 * whose status is exactly "voided" are left out. A day's summary adds gross, discounts, tax and
 * net in whole pesewas and counts transactions and the average basket. Refunds lower the sums but
 * do not count as transactions. Days are half-open in local time, and a void shows on the day it
 * was made. Gross profit and DayBuckets, including a day shortened by a clock change, are tested
 * as well.
 */
#include "Models/ModelTestStore.h"
#include "Services/ReportCalculator.h"
#include "Services/ReportTestStore.h"
#include "Utilities/DayBuckets.h"

#include <QTimeZone>
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

// Each test starts with a fresh store and its empty list of sales.
class SalesTotalsTest : public ::testing::Test {
protected:
    ReportTestStore store;
};

TEST_F(SalesTotalsTest, CountedDropsExactlyTheVoidedSales)
{
    // An empty list gives an empty result.
    EXPECT_TRUE(ReportCalculator::counted({}).empty());
    Sale* a = store.addSale(reportMarch(3), 1);
    Sale* b = store.addSale(reportMarch(3), 2);
    store.voidSale(a, reportMarch(3));
    // A void is dropped whether or not it has a void time.
    store.voidSale(b, std::nullopt);
    EXPECT_TRUE(ReportCalculator::counted({a, b}).empty());

    // Statuses that differ from "voided" only by case or trailing space, or are empty or unknown,
    // are kept: the match is exact.
    const QStringList kept{"completed", "partiallyRefunded", "refunded", "", "Voided", "voided ", "gone"};
    std::vector<Sale*> all{a};
    for (const QString& status : kept) {
        Sale* s = store.addSale(reportMarch(3), 1);
        s->setStatusRaw(status);
        all.push_back(s);
    }
    const auto result = ReportCalculator::counted(all);
    ASSERT_EQ(result.size(), kept.size());
    // The kept sales come back in their input order.
    EXPECT_EQ(std::vector<Sale*>(all.begin() + 1, all.end()), result);
}

TEST_F(SalesTotalsTest, ADayWithoutSalesIsZeroAndKeepsTheDayAsGiven)
{
    // The time given is 17:42 and comes back unchanged in the summary's date.
    const QDateTime day = reportMarch(5, 17, 42);
    const DailySalesSummary d = ReportCalculator::dailySales(store.sales, day);
    EXPECT_EQ(d.date, day);
    EXPECT_EQ(d.transactionCount, 0);
    EXPECT_EQ(d.grossSales, 0);
    EXPECT_EQ(d.discounts, 0);
    EXPECT_EQ(d.tax, 0);
    EXPECT_EQ(d.netTotal, 0);
    // With no transactions the average is 0, not a division by zero.
    EXPECT_EQ(d.averageBasket, 0);
}

TEST_F(SalesTotalsTest, RefundsLowerTheSumsButAreNoTransactions)
{
    struct Case {
        const char* name;
        // Only sales of the read day (7th) are transactions; refunds there lower the net but not
        // the count.
        std::vector<double> totals; // negative: a refund
        int transactions;
        double net;
        double average;
    };
    // Averages round to pesewas with halves away from zero: 10.00 / 3 = 3.33 and 0.25 / 2 = 0.125
    // gives 0.13.
    const std::vector<Case> cases{
        {"sale and refund", {10.00, -4.00}, 1, 6.00, 6.00},
        {"refund only", {-4.00}, 0, -4.00, 0},
        {"three sales of 10", {3.00, 3.00, 4.00}, 3, 10.00, 3.33},
        {"rounded once", {0.10, 0.20, 0.30}, 3, 0.60, 0.20},
        {"halves away from zero", {0.10, 0.15}, 2, 0.25, 0.13},
    };
    for (const Case& c : cases) {
        ReportTestStore s;
        Sale* first = nullptr;
        for (double t : c.totals) {
            // Zero or more rings a sale on the 7th; a negative value refunds the last sale, or one
            // rung on the 6th so the refund-only day has no sale of its own.
            if (t >= 0) {
                first = s.addSale(reportMarch(7, 9), t);
            } else {
                if (!first)
                    first = s.addSale(reportMarch(6, 9), 4.00);
                s.addRefund(first, reportMarch(7, 15), -t);
            }
        }
        const DailySalesSummary d = ReportCalculator::dailySales(s.sales, reportMarch(7));
        EXPECT_EQ(d.transactionCount, c.transactions) << c.name;
        // Exact comparison of doubles works only because each figure is rounded to pesewas.
        EXPECT_EQ(d.netTotal, c.net) << c.name;
        EXPECT_EQ(d.averageBasket, c.average) << c.name;
    }
}

// Each figure of the day adds up the sales' figures as they were shared, in whole pesewas; a sale
// recorded with figures that did not add up counts as it was shared (the figure worked out carries
// the pesewa), so the day's gross − discounts + tax is its net.
TEST_F(SalesTotalsTest, EachFigureAddsTheSalesWholePesewas)
{
    Sale* a = store.addSale(reportMarch(8, 10), 0);
    a->setSubtotal(100.00);
    a->setLineDiscountTotal(1.00);
    a->setSaleDiscount(2.00);
    a->setTaxTotal(1.00);
    // 100.00 − 1.00 − 2.00 = 97.00, so a total of 98.01 leaves 1.01 of tax.
    a->setTotal(98.01);  // the tax, worked out, carries the pesewa: 1.01
    Sale* b = store.addSale(reportMarch(8, 11), 0);
    b->setSubtotal(10.00);
    b->setTotal(10.01);  // no tax and no discount: the subtotal carries it
    const DailySalesSummary d = ReportCalculator::dailySales(store.sales, reportMarch(8));
    // 100.00 + 10.01, since sale b has nothing but its subtotal to carry the extra pesewa.
    EXPECT_EQ(d.grossSales, 110.01);
    EXPECT_EQ(d.discounts, 3.00);
    EXPECT_EQ(d.tax, 1.01);
    EXPECT_EQ(d.netTotal, 108.02);
    // Gross 110.01 − discounts 3.00 + tax 1.01 = net 108.02 exactly in pesewas.
    EXPECT_EQ(Rounding::cents(d.grossSales) - Rounding::cents(d.discounts) + Rounding::cents(d.tax), Rounding::cents(d.netTotal));
    EXPECT_EQ(d.averageBasket, 54.01); // 108.02 / 2
}

TEST_F(SalesTotalsTest, DaysAreHalfOpenInLocalTime)
{
    store.addSale(reportMarch(9, 0, 0, 0), 1);
    store.addSale(reportMarch(9, 23, 59, 59), 2);
    // Included by the half-open end: only the next midnight is outside.
    store.addSale(reportMarch(9, 23, 59, 59, 500), 4); // the last half second of the day counts too
    store.addSale(reportMarch(10, 0, 0, 0), 8);
    store.addSale(reportMarch(8, 23, 59, 59, 999), 16);
    // Any time of day picks the whole day: the 9th holds 1 + 2 + 4 = 7, excluding its next
    // midnight and the last millisecond of the 8th.
    EXPECT_EQ(ReportCalculator::dailySales(store.sales, reportMarch(9, 6)).netTotal, 7.00);
    EXPECT_EQ(ReportCalculator::dailySales(store.sales, reportMarch(10, 23)).netTotal, 8.00);
}

// The sale is stored at 23:30 UTC; which day it falls on follows the zone set for each scope.
TEST_F(SalesTotalsTest, ChangingTheTimeZoneMovesSalesBetweenDays)
{
    store.addSale(QDateTime(QDate(2025, 3, 9), QTime(23, 30), QTimeZone::utc()), 5);
    {
        TimeZoneGuard zone("UTC");
        EXPECT_EQ(ReportCalculator::dailySales(store.sales, reportMarch(9)).netTotal, 5.00);
    }
    {
        TimeZoneGuard zone("Africa/Nairobi"); // UTC+3: 02:30 on the 10th
        EXPECT_EQ(ReportCalculator::dailySales(store.sales, reportMarch(9)).netTotal, 0.00);
        EXPECT_EQ(ReportCalculator::dailySales(store.sales, reportMarch(10)).netTotal, 5.00);
    }
}

TEST_F(SalesTotalsTest, AVoidLeavesItsDayAndShowsOnTheDayOfTheVoid)
{
    Sale* monday = store.addSale(reportMarch(10, 10), 12.50);
    store.voidSale(monday, reportMarch(11, 9));
    // A void with no void time stays on its sale's day in the voids figures.
    Sale* noStamp = store.addSale(reportMarch(10, 11), 2.25);
    store.voidSale(noStamp, std::nullopt);
    Sale* refunded = store.addSale(reportMarch(10, 12), 30.00);
    refunded->setStatusRaw("partiallyRefunded");
    store.addRefund(refunded, reportMarch(11, 12), 10.00);

    const DailySalesSummary mon = ReportCalculator::dailySales(store.sales, reportMarch(10));
    EXPECT_EQ(mon.transactionCount, 1);
    // Only the partly refunded sale is a transaction on its day; the voided ones are not counted.
    EXPECT_EQ(mon.netTotal, 30.00); // the refunded sale counts in full on its own day
    const DailySalesSummary tue = ReportCalculator::dailySales(store.sales, reportMarch(11));
    EXPECT_EQ(tue.transactionCount, 0);
    // The refund lowers the next day's net by 10.00 but is not a transaction.
    EXPECT_EQ(tue.netTotal, -10.00);

    const VoidsSummary monVoids = ReportCalculator::voids(store.sales, reportMarch(10));
    EXPECT_EQ(monVoids.count, 1);
    EXPECT_EQ(monVoids.total, 2.25);
    const VoidsSummary tueVoids = ReportCalculator::voids(store.sales, reportMarch(11));
    EXPECT_EQ(tueVoids.count, 1);
    EXPECT_EQ(tueVoids.total, 12.50);
}

TEST_F(SalesTotalsTest, GrossProfitIsTakingsBeforeTaxLessCostAtTheTimeOfSale)
{
    // The product costs 3.00, but the lines record 4.00; the cost kept with the line is what is
    // used.
    Product* rice = store.addProduct("Rice", 3.00);
    Product* cut = store.addProduct("Cut", 0, nullptr, ProductType::service);
    Sale* sale = store.addSale(reportMarch(12, 10), 0);
    store.addLine(sale, rice, 2, 10.00, 4.00, 0.15);               // 20 - 8 = 12
    store.addLine(sale, cut, 1, 25.00, 0, 0, 5.00);                // 20 after its discount
    store.addLine(sale, nullptr, 1, 7.00, 2.00);                   // a deleted product still counts: 5
    Sale* inclusive = store.addSale(reportMarch(12, 10), 0);
    // 11.50 / 1.15 = 10.00 before tax, less 4.00 cost.
    store.addLine(inclusive, rice, 1, 11.50, 4.00, 0.15, 0, true); // 10 - 4 = 6 (tax inside the price)
    Sale* refund = store.addRefund(sale, reportMarch(12, 11), 10.00);
    store.addLine(refund, rice, -1, 10.00, 4.00, 0.15);            // -(10 - 4)
    Sale* voided = store.addSale(reportMarch(12, 12), 0);
    store.addLine(voided, rice, 5, 10.00);
    store.voidSale(voided, reportMarch(12, 13));
    store.addSale(reportMarch(12, 14), 3); // no lines: nothing

    // 12 + 20 + 5 + 6 − 6 = 37; the voided sale and the line-less sale add nothing.
    EXPECT_DOUBLE_EQ(ReportCalculator::grossProfit(store.sales), 37.00);
    EXPECT_EQ(ReportCalculator::grossProfit({}), 0);

    // Without costs it is the takings before tax.
    ReportTestStore free;
    Sale* s = free.addSale(reportMarch(12), 0);
    free.addLine(s, nullptr, 3, 0.35, 0, 0.2);
    // 3 × 0.35 = 1.05 before tax; with no cost, the profit is just the takings.
    EXPECT_EQ(ReportCalculator::grossProfit(free.sales), 1.05);
}

TEST_F(SalesTotalsTest, ADailyTableBucketsEveryDayOfThePeriodInOneWalk)
{
    store.addSale(reportMarch(1, 8), 100); // before the period
    store.addSale(reportMarch(2, 0), 1);
    store.addSale(reportMarch(2, 23, 59, 59, 900), 2);
    store.addSale(reportMarch(4, 12), 4);
    store.addSale(reportMarch(5, 0), 200); // after it
    // The period is inclusive of both dates, giving three days; the 1st and 5th fall outside.
    const auto days = ReportCalculator::dailySalesByDay(store.sales, QDate(2025, 3, 2), QDate(2025, 3, 4));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].date, reportMarch(2, 0));
    EXPECT_EQ(days[0].netTotal, 3.00);
    EXPECT_EQ(days[0].transactionCount, 2);
    EXPECT_EQ(days[1].date, reportMarch(3, 0));
    // A day with no sales still gets its row, with zero figures.
    EXPECT_EQ(days[1].transactionCount, 0);
    EXPECT_EQ(days[2].netTotal, 4.00);
    // Each day agrees with the summary of that day alone.
    for (const auto& d : days) {
        const DailySalesSummary one = ReportCalculator::dailySales(store.sales, d.date);
        EXPECT_EQ(one.netTotal, d.netTotal);
        EXPECT_EQ(one.transactionCount, d.transactionCount);
    }
    // An end date before the start gives no days.
    EXPECT_TRUE(ReportCalculator::dailySalesByDay(store.sales, QDate(2025, 3, 4), QDate(2025, 3, 2)).empty());
}

TEST_F(SalesTotalsTest, DaysAcrossAClockChangeKeepTheirOwnLength)
{
    TimeZoneGuard zone("Europe/London"); // clocks went forward on 30 March 2025
    const DayBuckets days(QDate(2025, 3, 29), QDate(2025, 3, 31));
    ASSERT_EQ(days.size(), 3);
    // The day when clocks go forward is 23 hours long.
    EXPECT_EQ(days.start(1).secsTo(days.start(2)), 23 * 3600);
    EXPECT_EQ(days.indexOf(reportMarch(30, 23, 30)), 1);
    EXPECT_EQ(days.indexOf(reportMarch(31, 0, 0)), 2);
    // One millisecond before the first day is outside; so is the midnight after the last day.
    EXPECT_EQ(days.indexOf(reportMarch(29, 0, 0).addMSecs(-1)), -1);
    EXPECT_EQ(days.indexOf(reportMarch(31, 23, 59, 59, 999)), 2);
    EXPECT_EQ(days.indexOf(QDateTime(QDate(2025, 4, 1), QTime(0, 0))), -1);
}
