#include "Utilities/DecimalInput.h"

#include <gtest/gtest.h>

TEST(DecimalInput, ReadsOnlyWholeDecimalNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2", 2.0},       {"2.5", 2.5},     {"-2.5", -2.5},   {"+3", 3.0},      {".5", 0.5},
        {"5.", 5.0},      {"1e3", 1000.0},  {"2.5E-1", 0.25}, {"007", 7.0},     {"", std::nullopt},
        {" 2", std::nullopt}, {"2 ", std::nullopt}, {"2,5", std::nullopt}, {"1,000", std::nullopt},
        {"2kg", std::nullopt}, {"abc", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt},
        {"1e", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"infinity", std::nullopt},
        {"0x10", std::nullopt}, {"1e400", std::nullopt}, {"1.2.3", std::nullopt}, {"\xEF\xBC\x92", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = DecimalInput::read(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

TEST(DecimalInput, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(DecimalInput::trimSpacesAndTabs(QStringLiteral(" \t2.5\t ")), QStringLiteral("2.5"));
    EXPECT_EQ(DecimalInput::trimSpacesAndTabs(QStringLiteral("\n2\n")), QStringLiteral("\n2\n"));
    EXPECT_EQ(DecimalInput::trimSpacesAndTabs(QStringLiteral("   ")), QString());
}
