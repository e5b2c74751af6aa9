/*
 * Tests Currency's money and percent text. format rounds the decimal value as written to cents,
 * with halves going to the even digit. It groups thousands with commas, writes a minus before the
 * symbol only when the shown cents are not zero, and treats non-finite amounts as zero. The same
 * cases must hold under a German locale. shownCents, deduction and signedAmount are checked for
 * agreement with format, and percentText against printf's two decimals.
 */
#include "Utilities/Currency.h"

#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

struct MoneyCase {
    double amount;
    QString symbol;
    QString text;
};

// The symbol that format and deduction use when no symbol is given.
const QString cedi = QStringLiteral("₵");

std::vector<MoneyCase> moneyCases()
{
    // Near zero, -0.005 rounds to 0.00 and loses its sign, while -0.0050001 gives -₵0.01. Halves
    // go to the even cent: 2.675 gives 2.68 and 1.005 gives 1.00. 0.1+0.2, which is not exactly
    // 0.3, still shows 0.30.
    return {
        {1234.5, cedi, QStringLiteral("₵1,234.50")},
        {-1234.5, cedi, QStringLiteral("-₵1,234.50")},
        {0.0, cedi, QStringLiteral("₵0.00")},
        {-0.0, cedi, QStringLiteral("₵0.00")},
        {-0.004, cedi, QStringLiteral("₵0.00")},
        {-0.001, cedi, QStringLiteral("₵0.00")},
        {-0.004999, cedi, QStringLiteral("₵0.00")},
        {-0.005, cedi, QStringLiteral("₵0.00")},
        {-0.0050001, cedi, QStringLiteral("-₵0.01")},
        {-0.015, cedi, QStringLiteral("-₵0.02")},
        {-0.1 - 0.2 + 0.3, cedi, QStringLiteral("₵0.00")},
        {0.125, cedi, QStringLiteral("₵0.12")},
        {0.375, cedi, QStringLiteral("₵0.38")},
        {2.675, cedi, QStringLiteral("₵2.68")},
        {1.005, cedi, QStringLiteral("₵1.00")},
        {0.005, cedi, QStringLiteral("₵0.00")},
        {0.015, cedi, QStringLiteral("₵0.02")},
        {0.1 + 0.2, cedi, QStringLiteral("₵0.30")},
        {999.995, cedi, QStringLiteral("₵1,000.00")},
        {-5.0, cedi, QStringLiteral("-₵5.00")},
        {1000000.0, cedi, QStringLiteral("₵1,000,000.00")},
        {123456789.01, cedi, QStringLiteral("₵123,456,789.01")},
        {100.0, cedi, QStringLiteral("₵100.00")},
        {12.0, QStringLiteral("$"), QStringLiteral("$12.00")},
        {12.0, QString(), QStringLiteral("12.00")},
        {12.0, QStringLiteral("GH₵ "), QStringLiteral("GH₵ 12.00")},
    };
}

// where names the locale run, so a failure message says which run broke.
void expectAllCases(const char* where)
{
    for (const auto& c : moneyCases())
        EXPECT_EQ(Currency::format(c.amount, c.symbol), c.text) << where << ": " << c.amount;
}

TEST(CurrencyFormat, WritesWorkedExamples) { expectAllCases("default locale"); }

TEST(CurrencyFormat, EveryHalfCentGoesToTheEvenDigit)
{
    // Starting at 5 and stepping by 70 keeps every value on an exact half cent, from 0.005 up to
    // 2000.005. For example 0.075 gives 0.08 and 0.145 gives 0.14.
    for (long thousandths = 5; thousandths <= 2000005; thousandths += 70) {
        // Integer division drops the half: 145/10 is 14, which is even and stays; 75/10 is 7,
        // which is odd and becomes 8.
        long cents = thousandths / 10; // the half dropped
        if (cents % 2 == 1)
            ++cents;
        const QString expected = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        const double v = thousandths / 1000.0;
        // Commas are removed because values above 1000 are grouped.
        EXPECT_EQ(Currency::format(v, QString()).remove(QLatin1Char(',')), expected) << v;
        // A half cent that goes to 0.00 carries no sign.
        const QString negative = expected == QStringLiteral("0.00") ? expected : QLatin1Char('-') + expected;
        EXPECT_EQ(Currency::format(-v, QString()).remove(QLatin1Char(',')), negative) << v;
    }
}

TEST(CurrencyFormat, DefaultsToCediAndIgnoresTheCode)
{
    // With no symbol the cedi sign is used, and a currency code passed as the third argument does
    // not change the text.
    EXPECT_EQ(Currency::format(3.5), QStringLiteral("₵3.50"));
    EXPECT_EQ(Currency::format(3.5, QStringLiteral("$"), QStringLiteral("USD")), QStringLiteral("$3.50"));
}

TEST(CurrencyFormat, NonFiniteAmountsReadAsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Currency::format(std::nan("")), QStringLiteral("₵0.00"));
    EXPECT_EQ(Currency::format(inf), QStringLiteral("₵0.00"));
    EXPECT_EQ(Currency::format(-inf), QStringLiteral("₵0.00"));
}

TEST(CurrencyFormat, HugeAmountsAreWrittenInFull)
{
    // 1e21 is written in full digits rather than in exponent form, and 1e-300 rounds to zero
    // cents.
    EXPECT_EQ(Currency::format(1e21), QStringLiteral("₵1,000,000,000,000,000,000,000.00"));
    EXPECT_EQ(Currency::format(1e-300), QStringLiteral("₵0.00"));
}

TEST(CurrencyFormat, IsTheSameInAGermanLocale)
{
    LocaleSwitch german;
    // The same expectations must hold while german is in scope, so the output does not take the
    // locale's decimal or group marks.
    expectAllCases("German locale");
    EXPECT_EQ(Currency::percentText(0.025), QStringLiteral("2.5%"));
}

struct DeductionCase {
    double amount;
    qint64 cents;
    QString deduction;
};

TEST(CurrencyDeduction, TheSignFollowsTheCentsShown)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // shownCents is the signed cent count that format shows. deduction always writes a minus
    // unless that count is zero: 0.01 and -0.01 both give -₵0.01, and 0.005 gives ₵0.00.
    const DeductionCase cases[] = {
        {0.0, 0, QStringLiteral("₵0.00")},          {-0.0, 0, QStringLiteral("₵0.00")},
        {0.004, 0, QStringLiteral("₵0.00")},        {-0.004, 0, QStringLiteral("₵0.00")},
        {0.005, 0, QStringLiteral("₵0.00")},        {-0.005, 0, QStringLiteral("₵0.00")},
        {0.0050001, 1, QStringLiteral("-₵0.01")},   {0.01, 1, QStringLiteral("-₵0.01")},
        {-0.01, -1, QStringLiteral("-₵0.01")},      {0.015, 2, QStringLiteral("-₵0.02")},
        {-0.015, -2, QStringLiteral("-₵0.02")},     {0.29, 29, QStringLiteral("-₵0.29")},
        {2.675, 268, QStringLiteral("-₵2.68")},     {-2.675, -268, QStringLiteral("-₵2.68")},
        {1.005, 100, QStringLiteral("-₵1.00")},     {-0.1 - 0.2 + 0.3, 0, QStringLiteral("₵0.00")},
        {1234.5, 123450, QStringLiteral("-₵1,234.50")}, {nan, 0, QStringLiteral("₵0.00")},
        {inf, 0, QStringLiteral("₵0.00")},          {-inf, 0, QStringLiteral("₵0.00")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::shownCents(c.amount), c.cents) << c.amount;
        EXPECT_EQ(Currency::deduction(c.amount), c.deduction) << c.amount;
    }
    EXPECT_EQ(Currency::deduction(5, QStringLiteral("$")), QStringLiteral("-$5.00"));
    EXPECT_EQ(Currency::deduction(0.004, QStringLiteral("$")), QStringLiteral("$0.00"));
    EXPECT_EQ(Currency::signedAmount(QStringLiteral("+"), 1), QStringLiteral("+₵1.00"));
    // The given sign replaces the amount's own sign, so -2.5 is written once with U+2212. Zero
    // shown cents, as for 0.004, drop the sign.
    EXPECT_EQ(Currency::signedAmount(QStringLiteral("\u2212"), -2.5), QStringLiteral("\u2212₵2.50"));
    EXPECT_EQ(Currency::signedAmount(QStringLiteral("\u2212"), 0.004), QStringLiteral("₵0.00"));
    // 1e21 is 1e23 cents, more than qint64 holds, and comes back as 9e18.
    EXPECT_EQ(Currency::shownCents(1e21), qint64(9e18));
}

TEST(CurrencyDeduction, CentsAgreeWithTheFormattedText)
{
    // Whatever format() writes, shownCents() counts: a sign exactly when the cents are not 0.
    for (long thousandths = -30005; thousandths <= 30005; thousandths += 7) {
        const double v = thousandths / 1000.0;
        const qint64 cents = Currency::shownCents(v);
        const QString text = Currency::format(v, QString()).remove(QLatin1Char(','));
        // The magnitude is rebuilt as "units.cents" so that format's sign can be checked
        // separately against the sign of the cents.
        const qint64 magnitude = cents < 0 ? -cents : cents;
        const QString digits = QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(text, (cents < 0 ? QStringLiteral("-") : QString()) + digits) << v;
        // deduction writes the same digits but uses a minus for any non-zero count, whatever the
        // sign of the input.
        EXPECT_EQ(Currency::deduction(v, QString()).remove(QLatin1Char(',')), (cents != 0 ? QStringLiteral("-") : QString()) + digits) << v;
    }
}

struct PercentCase {
    double rate;
    QString text;
};

TEST(CurrencyPercentText, TrimsTrailingZerosButKeepsWholeDigits)
{
    // Up to two decimals are kept and trailing zeros are trimmed, along with a bare point. A tiny
    // negative rate keeps its minus as "-0%".
    const PercentCase cases[] = {
        {0.15, QStringLiteral("15%")},    {0.025, QStringLiteral("2.5%")},  {0.125, QStringLiteral("12.5%")},
        {0.0825, QStringLiteral("8.25%")}, {0.175, QStringLiteral("17.5%")}, {1.0, QStringLiteral("100%")},
        {0.0, QStringLiteral("0%")},      {0.1, QStringLiteral("10%")},     {-0.05, QStringLiteral("-5%")},
        {2.5, QStringLiteral("250%")},    {-0.00001, QStringLiteral("-0%")}, {0.00001, QStringLiteral("0%")},
        {0.123456, QStringLiteral("12.35%")}, {0.0012345, QStringLiteral("0.12%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::percentText(c.rate), c.text) << c.rate;
}

TEST(CurrencyPercentText, AgreesWithTwoDecimalsOfTheExactValue)
{
    // printf in the C locale is the reference for "two decimals of the exact double"; exact
    // binary halves such as 12.125 go to the even digit.
    for (int i = -20000; i <= 20000; i += 3) {
        // i/8000 puts the hundredfold value on multiples of 0.0125, so many cases sit on or next
        // to a half of the second decimal.
        const double rate = i / 8000.0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", rate * 100);
        // Replaces a comma in case printf writes one as its decimal mark.
        QString expected = QString::fromLatin1(buf).replace(QLatin1Char(','), QLatin1Char('.'));
        // Trims the way percentText does: "12.50" becomes "12.5" and "15.00" becomes "15".
        while (expected.endsWith(QLatin1Char('0')))
            expected.chop(1);
        if (expected.endsWith(QLatin1Char('.')))
            expected.chop(1);
        EXPECT_EQ(Currency::percentText(rate), expected + QLatin1Char('%')) << rate;
    }
    // 12.125 goes down to the even 2, while 0.375 goes up to 8.
    EXPECT_EQ(Currency::percentText(0.12125), QStringLiteral("12.12%"));
    EXPECT_EQ(Currency::percentText(0.00375), QStringLiteral("0.38%"));
}

} // namespace
