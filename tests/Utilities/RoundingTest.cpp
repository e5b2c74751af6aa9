/*
 * Checks Rounding: rounding to any number of decimal places with halves going away from zero as
 * the decimal is written, and the money, quantity and cost helpers. It also checks whole-cent
 * conversion and the cent comparisons sameCents and covers. The cases probe halves that binary
 * stores just below or above the half, signed zeros, huge and non-finite inputs, and a large
 * seeded random sweep checked against money.
 */
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// One row: the input, the decimal places (negative places round to tens and beyond), and the exact
// double expected back.
struct RoundCase {
    double value;
    int places;
    double expected;
};

TEST(Rounding, RoundsHalvesAwayFromZeroOnTheVisibleDecimal)
{
    // 2.675 and 1.005 are stored slightly below the half in binary, so a plain multiply-and-round
    // would give 2.67 and 1.00; the expected values follow the written decimal instead. At -1
    // places, 1234.5 goes down to 1230 and 1235.0 up to 1240.
    const RoundCase cases[] = {
        {2.675, 2, 2.68},     {0.125, 2, 0.13},      {-10.125, 2, -10.13},  {1.005, 2, 1.01},     {-0.125, 2, -0.13},
        {0.1 + 0.2, 2, 0.3},  {1.23456, 4, 1.2346},  {2.0004, 3, 2.0},      {2.0005, 3, 2.001},   {1.23449, 4, 1.2345},
        {0.994, 2, 0.99},     {0.995, 2, 1.0},       {99.995, 2, 100.0},    {-99.995, 2, -100.0}, {1234567.125, 2, 1234567.13},
        {12.5, 0, 13.0},      {-12.5, 0, -13.0},     {0.005, 2, 0.01},      {0.0049, 2, 0.0},     {3.0, 2, 3.0},
        {1.1, 2, 1.1},        {999999999999.995, 2, 1000000000000.0},       {1234.5, -1, 1230.0}, {1235.0, -1, 1240.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rounding::round(c.value, c.places), c.expected) << c.value << " at " << c.places;
}

TEST(Rounding, EveryHalfCentGoesAwayFromZero)
{
    // x.xx5 as typed, whichever side of the half its double lies on.
    for (long thousandths = -2000005; thousandths <= 2000005; thousandths += 70) {
        const double v = thousandths / 1000.0;
        // Expected cents come from integer arithmetic alone: 2675 gives (2675+5)/10 = 268, and
        // -2675 gives (-2675-5)/10 = -268 because integer division truncates toward zero.
        const long cents = thousandths < 0 ? (thousandths - 5) / 10 : (thousandths + 5) / 10;
        EXPECT_EQ(Rounding::money(v), cents / 100.0) << v;
    }
}

TEST(Rounding, NamedHelpersUseTheirPlaces)
{
    // These fix money at two places, quantity at three and cost at four.
    EXPECT_EQ(Rounding::money(2.675), 2.68);
    EXPECT_EQ(Rounding::quantity(2.0004), 2.0);
    EXPECT_EQ(Rounding::quantity(1234.56789), 1234.568);
    EXPECT_EQ(Rounding::cost(1.23456), 1.2346);
}

TEST(Rounding, ZeroResultsArePositiveZero)
{
    // Negative inputs that round to nothing must not come back as -0.0, which formatting could
    // show as -0.00.
    for (double v : {-0.0, -0.001, 0.001, -1e-300, 1e-300, std::numeric_limits<double>::denorm_min()}) {
        const double r = Rounding::money(v);
        EXPECT_EQ(r, 0.0) << v;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked on its own.
        EXPECT_FALSE(std::signbit(r)) << v;
    }
}

TEST(Rounding, HugeAndNonFiniteValuesComeBackUnchanged)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Magnitudes this large, infinities and NaN come back untouched; 1e15 + 0.5 keeps its half
    // rather than being rounded to a whole cent.
    EXPECT_EQ(Rounding::money(1e15 + 0.5), 1e15 + 0.5);
    EXPECT_EQ(Rounding::money(-1e300), -1e300);
    EXPECT_EQ(Rounding::money(inf), inf);
    EXPECT_EQ(Rounding::money(-inf), -inf);
    EXPECT_TRUE(std::isnan(Rounding::money(std::nan(""))));
    EXPECT_EQ(Rounding::money(999999999999999.0), 999999999999999.0);
}

TEST(Rounding, RoundedValuesAreStableAndExactNeighbours)
{
    // Rounding twice changes nothing, and the result is the double nearest the decimal.
    for (int cents = -100000; cents <= 100000; cents += 7) {
        const double v = cents / 100.0;
        EXPECT_EQ(Rounding::money(v), v) << v;
        EXPECT_EQ(Rounding::money(v + 0.004), v) << v;
    }
}

TEST(Rounding, CentsAreWholeAndExact)
{
    EXPECT_EQ(Rounding::cents(100.0), 10000);
    // 99.995 rounds up to 10000 cents, and -0.001 gives plain 0.
    EXPECT_EQ(Rounding::cents(99.995), 10000);
    EXPECT_EQ(Rounding::cents(-10.125), -1013);
    EXPECT_EQ(Rounding::cents(-0.001), 0);
    EXPECT_EQ(Rounding::cents(0.29), 29);  // 0.29 * 100 is 28.999… in binary
    // A cent short stays a cent short, whatever the binary sum looks like.
    EXPECT_EQ(Rounding::cents(50) + Rounding::cents(49.99), 9999);
    EXPECT_EQ(Rounding::cents(10) + Rounding::cents(0.01), 1001);
    // NaN yields 0, and infinities and huge values clamp to plus or minus 100000000000000000
    // cents.
    EXPECT_EQ(Rounding::cents(std::nan("")), 0);
    EXPECT_EQ(Rounding::cents(std::numeric_limits<double>::infinity()), 100000000000000000LL);
    EXPECT_EQ(Rounding::cents(-1e300), -100000000000000000LL);
}

// Products and sums of every size, halves and their binary neighbours among them: cents are always
// what the decimal rounding of the value gives.
TEST(Rounding, CentsAgreeWithTheDecimalRoundingOfEveryValue)
{
    // A fixed seed makes every run draw the same values, so a failure can be repeated.
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 200000; ++i) {
        // Scales run from 10^-3 to 10^8, giving values from tiny fractions up to the hundreds of
        // billions.
        const double scale = std::pow(10.0, double(random() % 12) - 3);
        double value = double(random() % 2000001) / 1000.0 * scale;
        if (i % 3 == 0)
            value = double(random() % 1000000) / 1000.0 * (double(random() % 100) / 100.0);  // a weighed line
        if (i % 5 == 0)
            value = (double(random() % 2000000) + 0.5) / 100.0;  // an exact half cent
        if (i % 2)
            value = -value;
        // ASSERT_EQ stops at the first mismatch instead of flooding the log over 200000 draws.
        ASSERT_EQ(Rounding::cents(value), std::llround(Rounding::money(value) * 100)) << value;
    }
}

TEST(Rounding, SameCentsComparesWhatAPersonSees)
{
    EXPECT_TRUE(Rounding::sameCents(2.68, 2.675));
    EXPECT_TRUE(Rounding::sameCents(1.01, 1.005));
    EXPECT_TRUE(Rounding::sameCents(0.1 + 0.2, 0.3));
    EXPECT_TRUE(Rounding::sameCents(10.0, 10.004));
    // 1.005 rounds to 1.01, so it differs from 1.0 by a cent.
    EXPECT_FALSE(Rounding::sameCents(1.0, 1.005));
    EXPECT_FALSE(Rounding::sameCents(10.0, 10.01));
}

TEST(Rounding, CashCoversWhatIsDueInWholeCents)
{
    // One row: the amount paid, the amount due, and whether the payment is enough.
    struct Case {
        double paid;
        double due;
        bool covers;
    } cases[] = {
        // Each rounded to cents first, then not a cent short.
        {10.20, 10.20, true},  {10.19, 10.20, false}, {10.50, 10.00, true},  {49.995, 50.00, true}, {9.995, 10.00, true},
        {9.99, 10.00, false},  {9.985, 10.00, false}, {9.9899, 10.00, false}, {9.98, 10.00, false},
        {0.07, 0.07, true},    {0.06, 0.07, false},   {0.0699, 0.07, true},  {0.0, 0.0, true},      {0.0, 0.01, false},
        {0.0, 0.004, true},    {100.0, 99.995, true}, {99.99, 99.995, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rounding::covers(c.paid, c.due), c.covers) << c.paid << " against " << c.due;
}

} // namespace
