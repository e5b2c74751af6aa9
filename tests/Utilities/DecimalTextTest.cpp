/*
 * DecimalText::fixed must round the decimal number as written rather than its nearest double:
 * 2.675 is stored just below 2.675 yet must give 2.68. Halves go away from zero, so -0.005 gives
 * -0.01, and a result that rounds to zero carries no minus sign.
 */
#include "Utilities/DecimalText.h"

#include <gtest/gtest.h>

TEST(DecimalText, FixedRoundsHalvesAwayFromZeroOnTheDecimalValue)
{
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.50"},  {-3, "-3.00"},        {0, "0.00"},         {2.675, "2.68"},        {0.125, "0.13"},
        {-10.125, "-10.13"}, {-0.004, "0.00"}, {-0.005, "-0.01"}, {1234567.891, "1234567.89"}, {2.3333, "2.33"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(DecimalText::fixed(value, 2), text) << value;
    EXPECT_EQ(DecimalText::fixed(4.56789, 4), "4.5679");
    EXPECT_EQ(DecimalText::fixed(7, 0), "7");
}
