/*
 * LocaleNumber reads and writes numbers in a QLocale's notation. parse accepts only a plain finite
 * number that uses the locale's decimal mark and no group separators. fixed writes a set number of
 * places, upTo drops trailing fractional zeros, and between keeps at least one count of places and
 * at most another. What these write must read back through DecimalInput::readTyped as the same
 * double in each locale tried.
 */
#include "Utilities/LocaleNumber.h"

#include "Utilities/DecimalInput.h"

#include <cmath>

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
    // Grouped text such as "1,234.5" is refused rather than guessed at, while surrounding blanks
    // are allowed. nan, inf, 1e13 and 1e400 all give nullopt.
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
    // -0.001 rounds to zero and is shown without a minus sign.
    EXPECT_EQ(LocaleNumber::fixed(-0.001, 2, english), QStringLiteral("0.00"));
    // A field shows what it can read back: no grouping.
    EXPECT_EQ(LocaleNumber::fixed(1234.5, 2, german), QStringLiteral("1234,50"));
    EXPECT_EQ(LocaleNumber::fixed(1234567.5, 2, english), QStringLiteral("1234567.50"));
    // Only zeros after the decimal mark are dropped, never those of the whole part, so 12500 stays
    // 12500.
    EXPECT_EQ(LocaleNumber::upTo(12500, 3, english), QStringLiteral("12500"));
    EXPECT_EQ(LocaleNumber::parse(LocaleNumber::fixed(1234.5, 2, german), german), 1234.5);
    EXPECT_EQ(LocaleNumber::upTo(12.5, 2, english), QStringLiteral("12.5"));
    EXPECT_EQ(LocaleNumber::upTo(100, 2, english), QStringLiteral("100"));
    EXPECT_EQ(LocaleNumber::upTo(33.3333, 2, english), QStringLiteral("33.33"));
}

TEST(LocaleNumber, FieldsAreFilledInTheLocalesNotationAndReadBackAsWritten)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    // between(v, 2, 4) writes at least 2 places and at most 4: 4.5 pads to 4.50, 4.3333 keeps all
    // four places, and 4.33335 rounds to 4.3334.
    EXPECT_EQ(LocaleNumber::between(4.5, 2, 4, english), QStringLiteral("4.50"));
    EXPECT_EQ(LocaleNumber::between(4.3333, 2, 4, english), QStringLiteral("4.3333"));
    EXPECT_EQ(LocaleNumber::between(4.333, 2, 4, german), QStringLiteral("4,333"));
    EXPECT_EQ(LocaleNumber::between(4.33335, 2, 4, english), QStringLiteral("4.3334"));
    EXPECT_EQ(LocaleNumber::between(1234, 2, 4, german), QStringLiteral("1234,00"));
    // A tiny negative is written as 0.00 with no sign, and NaN also falls back to 0.00.
    EXPECT_EQ(LocaleNumber::between(-0.00001, 2, 4, english), QStringLiteral("0.00"));
    EXPECT_EQ(LocaleNumber::between(std::nan(""), 2, 4, english), QStringLiteral("0.00"));
    EXPECT_EQ(LocaleNumber::upTo(1.5, 3, german), QStringLiteral("1,5"));
    // What a quantity or cost field is filled with reads back as that figure in every locale,
    // "1,125" where a "1.125" would be grouped thousands.
    for (const QLocale& locale : {QLocale::c(), english, german, french}) {
        // 1.125 written with a dot would read as 1125 in German, and 1000.0 or 12500.25 written
        // with grouping would not read back, so these values catch either slip.
        for (const double v : {1.0, 1.5, 1.125, 1000.0, 1234.567, 0.001, 12500.25}) {
            const QString quantity = LocaleNumber::upTo(v, DecimalInput::quantity.places, locale);
            EXPECT_EQ(DecimalInput::readTyped(quantity, DecimalInput::quantity, locale).value, v) << quantity.toStdString();
            const QString cost = LocaleNumber::between(v, 2, DecimalInput::cost.places, locale);
            EXPECT_EQ(DecimalInput::readTyped(cost, DecimalInput::cost, locale).value, v) << cost.toStdString();
        }
    }
}
