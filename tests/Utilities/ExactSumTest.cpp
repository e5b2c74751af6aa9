/*
 * ExactSum keeps a running total of doubles through add and subtract, and value reads it. The
 * result must equal the true sum of everything added, rounded once to a double, whatever the order
 * of the inputs and however much of it cancels.
 */
#include "Utilities/ExactSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST(ExactSum, IsTheExactSumRoundedOnce)
{
    struct Case {
        const char* what;
        std::vector<double> added;
        double sum;
    };
    // 2^-53 is half a unit in the last place of 1.0, so 1 + 2^-53 is a tie and goes to the even
    // neighbour, 1.0. Adding 2^-60 lifts the sum just past the tie, so it rounds up to the next
    // double above 1.
    const std::vector<Case> cases{
        {"nothing", {}, 0},
        {"ten tenths (a plain sum gives 0.9999999999999999)", std::vector<double>(10, 0.1), 1},
        {"a small number beside large ones that cancel", {1e20, 1, -1e20}, 1},
        {"halfway rounds to even", {1, std::ldexp(1.0, -53)}, 1},
        {"past halfway rounds up", {1, std::ldexp(1.0, -53), std::ldexp(1.0, -60)}, std::nextafter(1.0, 2.0)},
        {"a sum of many parts, some taken away", {0.1, 0.2, 0.3, -0.3, -0.2, 1e16, 2, -1e16}, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExactSum sum;
        for (double x : c.added)
            sum.add(x);
        EXPECT_EQ(sum.value(), c.sum);
    }
}

TEST(ExactSum, TakingAwayWhatWasAddedInAnyOrderLeavesTheSumOfTheRest)
{
    // A total kept as rows come, change and go reads as the total of the rows left, added afresh.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> amount(-1e6, 1e6);
    std::vector<double> values;
    // Amounts have four decimal places, and every seventh is scaled down by 1000, so the
    // magnitudes are mixed and a running sum that was not exact would drift away from one added
    // afresh.
    for (int i = 0; i < 500; ++i)
        values.push_back(std::round(amount(random) * 1e4) / 1e4 * (i % 7 == 0 ? 1e-3 : 1));
    ExactSum kept;
    for (double x : values)
        kept.add(x);
    std::vector<double> rest = values;
    std::shuffle(rest.begin(), rest.end(), random);
    for (int round = 0; round < 200; ++round) {
        kept.subtract(rest.back());
        rest.pop_back();
        std::vector<double> order = rest;
        std::shuffle(order.begin(), order.end(), random);
        ExactSum afresh;
        for (double x : order)
            afresh.add(x);
        ASSERT_EQ(kept.value(), afresh.value()) << round;
    }
}
