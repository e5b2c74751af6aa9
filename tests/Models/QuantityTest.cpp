/*
 * Tests for Quantity::format. A table checks rounding to three decimals with trailing zeros and
 * grouping dropped and no negative zero, and the same table must hold while a LocaleSwitch is
 * alive. Further tests give non-finite values fixed texts and add a unit suffix for every unit
 * except each.
 */
#include "Models/Quantity.h"

#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct QuantityCase {
    double quantity;
    QString text;
};

// Rounding goes half away from zero: 0.0005 → "0.001", −0.0004 → "0". 0.1+0.2 prints as "0.3", and
// 1e20 is written in full digits. The literal 9007199254740993 cannot be held exactly in a double,
// so the stored value and its text are 9007199254740992.
const QuantityCase quantityCases[] = {
    {3.0, QStringLiteral("3")},          {1500.0, QStringLiteral("1500")},      {-2.0, QStringLiteral("-2")},
    {-0.0, QStringLiteral("0")},         {-0.0004, QStringLiteral("0")},        {0.0004, QStringLiteral("0")},
    {0.25, QStringLiteral("0.25")},      {1.125, QStringLiteral("1.125")},      {0.5, QStringLiteral("0.5")},
    {12345.5, QStringLiteral("12345.5")}, {-1.5, QStringLiteral("-1.5")},       {2.0004, QStringLiteral("2")},
    {10.0, QStringLiteral("10")},        {4.9996, QStringLiteral("5")},         {12.5, QStringLiteral("12.5")},
    {0.125, QStringLiteral("0.125")},    {-2.25, QStringLiteral("-2.25")},      {1234.56789, QStringLiteral("1234.568")},
    {0.0005, QStringLiteral("0.001")},   {-0.0005, QStringLiteral("-0.001")},   {0.1 + 0.2, QStringLiteral("0.3")},
    {1234567.0, QStringLiteral("1234567")}, {9007199254740993.0, QStringLiteral("9007199254740992")},
    {1e20, QStringLiteral("100000000000000000000")},
};

TEST(QuantityFormat, RoundsToThreeDecimalsWithoutGroupingOrTrailingZeros)
{
    for (const auto& c : quantityCases)
        EXPECT_EQ(Quantity::format(c.quantity), c.text) << c.quantity;
}

TEST(QuantityFormat, IsTheSameInAGermanLocale)
{
    // The same table is expected unchanged, so neither the decimal sign nor grouping may follow
    // the locale that LocaleSwitch sets.
    LocaleSwitch german;
    for (const auto& c : quantityCases)
        EXPECT_EQ(Quantity::format(c.quantity), c.text) << c.quantity;
}

TEST(QuantityFormat, NonFiniteValuesHaveFixedTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Quantity::format(inf), QStringLiteral("inf"));
    EXPECT_EQ(Quantity::format(-inf), QStringLiteral("-inf"));
    EXPECT_EQ(Quantity::format(std::nan("")), QStringLiteral("nan"));
}

// Each unit adds a space and its short text, for example kg → "kg" and hour → "hr". Each adds
// nothing, and −0.0 still prints as "0 kg".
TEST(QuantityFormat, AppendsTheUnitsShortTextExceptForPieces)
{
    const struct {
        double quantity;
        SellingUnit unit;
        QString text;
    } cases[] = {
        {1.5, SellingUnit::kg, QStringLiteral("1.5 kg")},    {2.0, SellingUnit::hour, QStringLiteral("2 hr")},
        {0.75, SellingUnit::litre, QStringLiteral("0.75 L")}, {3.0, SellingUnit::each, QStringLiteral("3")},
        {250.0, SellingUnit::g, QStringLiteral("250 g")},    {500.0, SellingUnit::ml, QStringLiteral("500 ml")},
        {2.5, SellingUnit::metre, QStringLiteral("2.5 m")},  {-0.0, SellingUnit::kg, QStringLiteral("0 kg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quantity::format(c.quantity, c.unit), c.text) << c.quantity;
}

} // namespace
