#include "Utilities/LocaleNumber.h"

#include <gtest/gtest.h>

TEST(LocaleNumber, ReadsTheLocalesMarksAndRefusesJunk)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        QLocale locale;
        QString text;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {english, "12.3456", 12.3456},  {english, "1,234.5", std::nullopt}, {english, " 7 ", 7.0},     {english, "-3.25", -3.25},
        {german, "12,5", 12.5},         {german, "1.234,5", std::nullopt}, {german, "1234,5", 1234.5},  {english, "12abc", std::nullopt},
        {english, "", std::nullopt},    {english, "nan", std::nullopt}, {english, "inf", std::nullopt},
        {english, "1e13", std::nullopt}, {english, "1e400", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleNumber::parse(c.text, c.locale), c.expected) << c.text.toStdString();
    }
}

TEST(LocaleNumber, ShowsFixedAndShortDecimals)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(LocaleNumber::fixed(12.3456, 2, english), QStringLiteral("12.35"));
    EXPECT_EQ(LocaleNumber::fixed(2.675, 2, english), QStringLiteral("2.68"));
    EXPECT_EQ(LocaleNumber::fixed(-0.001, 2, english), QStringLiteral("0.00"));
    // A field shows what it can read back: no grouping.
    EXPECT_EQ(LocaleNumber::fixed(1234.5, 2, german), QStringLiteral("1234,50"));
    EXPECT_EQ(LocaleNumber::fixed(1234567.5, 2, english), QStringLiteral("1234567.50"));
    EXPECT_EQ(LocaleNumber::upTo(12500, 3, english), QStringLiteral("12500"));
    EXPECT_EQ(LocaleNumber::parse(LocaleNumber::fixed(1234.5, 2, german), german), 1234.5);
    EXPECT_EQ(LocaleNumber::upTo(12.5, 2, english), QStringLiteral("12.5"));
    EXPECT_EQ(LocaleNumber::upTo(100, 2, english), QStringLiteral("100"));
    EXPECT_EQ(LocaleNumber::upTo(33.3333, 2, english), QStringLiteral("33.33"));
}
