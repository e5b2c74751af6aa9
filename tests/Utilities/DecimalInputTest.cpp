/*
 * Tests DecimalInput. read() takes only a whole decimal literal. readTyped() reads what a person
 * types into a money, cost, quantity, cash or points field in a given locale. It returns either a
 * value or a Fault: blank, groupedThousands, notANumber, outOfRange or tooManyDecimals. message()
 * turns the groupedThousands fault into a hint with an example in the locale's notation, and
 * otherwise returns the caller's own text. The cases fix which of a locale's marks counts as
 * decimal or grouping, and where each field's bounds lie.
 */
#include "Utilities/DecimalInput.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(DecimalInput, ReadsOnlyWholeDecimalNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A sign, a point at either end, an exponent and leading zeros are accepted. Any surrounding
    // space, commas, units, hex, nan, inf and an overflowing exponent all give nothing.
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
        // Stops the test on a presence mismatch, so neither empty optional is dereferenced below.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

TEST(DecimalInput, TrimsOnlySpacesAndTabs)
{
    // Only spaces and tabs are trimmed: newlines stay, and a string of spaces becomes empty.
    EXPECT_EQ(DecimalInput::trimSpacesAndTabs(QStringLiteral(" \t2.5\t ")), QStringLiteral("2.5"));
    EXPECT_EQ(DecimalInput::trimSpacesAndTabs(QStringLiteral("\n2\n")), QStringLiteral("\n2\n"));
    EXPECT_EQ(DecimalInput::trimSpacesAndTabs(QStringLiteral("   ")), QString());
}

namespace {

using Fault = DecimalInput::Typed::Fault;

// One typed entry: the text, the field and the language it is read in, and the expected value or
// fault, where value is empty for every fault.
struct TypedCase {
    const char* text;
    DecimalInput::Field field;
    QLocale::Language language;
    std::optional<double> value;
    Fault fault;
};

constexpr auto en = QLocale::English;
constexpr auto de = QLocale::German;
constexpr auto fr = QLocale::French;

} // namespace

TEST(DecimalInputTyped, ReadsEveryTypedAmountOneWay)
{
    using DecimalInput::cost;
    using DecimalInput::money;
    using DecimalInput::quantity;
    // Taken together, the cases give these rules. Spaces and tabs around the text are ignored, and
    // a mark before fewer than three digits is decimal. A mark before exactly three digits is
    // decimal only when it is the locale's own decimal mark: "1.500" is 1.5 in English but grouped
    // in German. "1000,000" and "0,500" read as decimals, since no thousands group can sit there.
    // money allows up to 1e12 and quantity up to 1e9. cash refuses anything past whole hundredths
    // of the typed decimal value, so "9.990" passes but "1e-3" does not. The same "100.005" is
    // fine as money.
    const TypedCase cases[] = {
        // Plain numbers, either decimal mark, blanks around.
        {"12.50", money, en, 12.5, Fault::none},
        {" 12,5\t", money, en, 12.5, Fault::none},
        {"12,5", money, de, 12.5, Fault::none},
        {"-5", money, en, -5.0, Fault::none},
        {"0.125", money, en, 0.125, Fault::none},
        {"1e3", money, en, 1000.0, Fault::none},
        {"-0", money, en, 0.0, Fault::none},
        {"", money, en, std::nullopt, Fault::blank},
        {"  ", quantity, en, std::nullopt, Fault::blank},
        // Grouped thousands, in every field and locale.
        {"1,000", money, en, std::nullopt, Fault::groupedThousands},
        {"1,000", quantity, en, std::nullopt, Fault::groupedThousands},
        {"1,000", cost, en, std::nullopt, Fault::groupedThousands},
        {"1.000", money, de, std::nullopt, Fault::groupedThousands},
        {"12.345", money, de, std::nullopt, Fault::groupedThousands},
        {"1.000.000", quantity, en, std::nullopt, Fault::groupedThousands},
        {"1.000.000", quantity, de, std::nullopt, Fault::groupedThousands},
        {"12,500,000", quantity, en, std::nullopt, Fault::groupedThousands},
        {"1,000.50", money, en, std::nullopt, Fault::groupedThousands},
        {"1.000,50", money, de, std::nullopt, Fault::groupedThousands},
        {"1,000.5", quantity, en, std::nullopt, Fault::groupedThousands},
        {"-1,000", quantity, en, std::nullopt, Fault::groupedThousands},
        {"1,000,", money, en, std::nullopt, Fault::groupedThousands},
        {"1 000", quantity, en, std::nullopt, Fault::groupedThousands},
        {"1\u202F000", quantity, fr, std::nullopt, Fault::groupedThousands},
        {"1'000", money, en, std::nullopt, Fault::groupedThousands},
        // One mark before three digits in money: the locale's decimal mark is a decimal mark.
        {"1.000", money, en, 1.0, Fault::none},
        {"99.995", money, en, 99.995, Fault::none},
        {"1,000", money, de, 1.0, Fault::none},
        // Three decimals only with the locale's own decimal mark: the other mark groups.
        {"1.500", quantity, en, 1.5, Fault::none},
        {"1.500", quantity, de, std::nullopt, Fault::groupedThousands},
        {"1,500", quantity, de, 1.5, Fault::none},
        {"1,500", quantity, en, std::nullopt, Fault::groupedThousands},
        {"4.333", cost, en, 4.333, Fault::none},
        {"1,125", cost, fr, 1.125, Fault::none},
        {"4.333", cost, fr, std::nullopt, Fault::groupedThousands},
        {"1000,000", quantity, en, 1000.0, Fault::none},
        {"0,500", money, en, 0.5, Fault::none},
        // Not numbers.
        {"abc", money, en, std::nullopt, Fault::notANumber},
        {"12abc", quantity, en, std::nullopt, Fault::notANumber},
        {"2 kg", quantity, en, std::nullopt, Fault::notANumber},
        {"2\n", quantity, en, std::nullopt, Fault::notANumber},
        {"1.2.3", quantity, en, std::nullopt, Fault::notANumber},
        {"1,2.5", money, en, std::nullopt, Fault::notANumber},
        {"nan", money, en, std::nullopt, Fault::notANumber},
        {"inf", quantity, en, std::nullopt, Fault::notANumber},
        {"-infinity", money, en, std::nullopt, Fault::notANumber},
        {"0x10", money, en, std::nullopt, Fault::notANumber},
        {"\xEF\xBC\x92", money, en, std::nullopt, Fault::notANumber},
        // Absurd sizes, by the field's bound.
        {"1e400", money, en, std::nullopt, Fault::outOfRange},
        {"-1e400", quantity, en, std::nullopt, Fault::outOfRange},
        {"1e15", money, en, std::nullopt, Fault::outOfRange},
        {"1e12", money, en, 1e12, Fault::none},
        {"1000000000000.01", money, en, std::nullopt, Fault::outOfRange},
        {"1e9", quantity, en, 1e9, Fault::none},
        {"1000000001", quantity, en, std::nullopt, Fault::outOfRange},
        {"-4e18", quantity, en, std::nullopt, Fault::outOfRange},
        {"1e10", cost, en, 1e10, Fault::none},
        // Cash: whole pesewas, judged on the decimal value a person sees.
        {"100.005", DecimalInput::cash, en, std::nullopt, Fault::tooManyDecimals},
        {"9.995", DecimalInput::cash, en, std::nullopt, Fault::tooManyDecimals},
        {"100,005", DecimalInput::cash, de, std::nullopt, Fault::tooManyDecimals},
        {"1e-3", DecimalInput::cash, en, std::nullopt, Fault::tooManyDecimals},
        {"9.99", DecimalInput::cash, en, 9.99, Fault::none},
        {"9.990", DecimalInput::cash, en, 9.99, Fault::none},
        {"0,10", DecimalInput::cash, de, 0.1, Fault::none},
        {"1,000", DecimalInput::cash, en, std::nullopt, Fault::groupedThousands},
        {"100.005", money, en, 100.005, Fault::none},
    };
    for (const auto& c : cases) {
        // English is pinned to the United States; other languages use QLocale's default territory
        // for that language.
        const QLocale locale(c.language, c.language == en ? QLocale::UnitedStates : QLocale::AnyTerritory);
        const DecimalInput::Typed got = DecimalInput::readTyped(QString::fromUtf8(c.text), c.field, locale);
        EXPECT_EQ(got.value, c.value) << c.text << " in " << locale.name().toStdString();
        EXPECT_EQ(got.fault, c.fault) << c.text << " in " << locale.name().toStdString();
    }
}

TEST(DecimalInputTyped, TheLocalesGroupSeparatorBeforeThreeDigitsIsRefusedInEveryField)
{
    struct Case {
        const char* text;
        std::optional<double> value;  // none: the thousands message
    };
    struct LocaleCases {
        QLocale locale;
        std::vector<Case> cases;
        // The example is 1000 with two decimals, written with the locale's decimal mark.
        QString example;  // the thousands message's, written as the locale writes numbers
    };
    // Each locale's own group separator before three digits is refused in every field, while its
    // decimal mark before three digits stays decimal: German "1,000" is 1.0. French refuses a
    // point, a plain space and a narrow no-break space as grouping.
    const std::vector<LocaleCases> locales{
        {QLocale::c(), {{"1,000", std::nullopt}, {"1000", 1000.0}, {"1.5", 1.5}, {"1,5", 1.5}, {"12,345", std::nullopt}, {"1.000", 1.0}}, "1000.00"},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {{"1,000", std::nullopt}, {"1000", 1000.0}, {"1.5", 1.5}, {"-1,000", std::nullopt}, {"1.000", 1.0}},
         "1000.00"},
        {QLocale(QLocale::German, QLocale::Germany),
         {{"1.000", std::nullopt}, {"1,5", 1.5}, {"1000", 1000.0}, {"1.5", 1.5}, {"12.345", std::nullopt}, {"1,000", 1.0}},
         "1000,00"},
        {QLocale(QLocale::French, QLocale::France),
         {{"1.000", std::nullopt}, {"1\u202F000", std::nullopt}, {"1 000", std::nullopt}, {"1,5", 1.5}, {"1000", 1000.0}, {"1,000", 1.0}},
         "1000,00"},
    };
    for (const LocaleCases& l : locales) {
        const QString thousands = QStringLiteral("Type the amount without thousands separators, like ") + l.example + QStringLiteral(".");
        for (const DecimalInput::Field field : {DecimalInput::money, DecimalInput::cost, DecimalInput::quantity}) {
            for (const Case& c : l.cases) {
                const DecimalInput::Typed got = DecimalInput::readTyped(QString::fromUtf8(c.text), field, l.locale);
                // field.places tells the three fields apart in a failure message.
                const std::string where = std::string(c.text) + " in " + l.locale.name().toStdString() + " at " + std::to_string(field.places);
                EXPECT_EQ(got.value, c.value) << where;
                // The grouped fault is set exactly when no value is read.
                EXPECT_EQ(got.isGroupedThousands(), !c.value.has_value()) << where;
                if (!c.value) {
                    EXPECT_EQ(got.message(QStringLiteral("own")), thousands) << where;
                }
            }
        }
    }
}

TEST(DecimalInputTyped, ReadsTheLocalesOwnDigitsAndSigns)
{
    // Swedish writes its minus as U+2212 and groups with a no-break space; Arabic (Egypt) has
    // its own digits and decimal mark.
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // Reads back the locale's own toString output: Swedish -2.50 uses its U+2212 minus, and the
    // Arabic text uses the locale's digits and decimal mark.
    EXPECT_EQ(DecimalInput::readTyped(swedish.toString(-2.5, 'f', 2), DecimalInput::money, swedish).value, -2.5);
    // 1234.50 in Swedish is written with a group separator, so it is refused like any grouped
    // entry.
    EXPECT_TRUE(DecimalInput::readTyped(swedish.toString(1234.5, 'f', 2), DecimalInput::money, swedish).isGroupedThousands());
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    EXPECT_EQ(DecimalInput::readTyped(arabic.toString(12.25, 'f', 2), DecimalInput::money, arabic).value, 12.25);
}

TEST(DecimalInputTyped, ShowsTheThousandsMessageOnlyForGroupedDigits)
{
    const QString own = QStringLiteral("Enter a whole number.");
    EXPECT_EQ(DecimalInput::readTyped(QStringLiteral("1,000"), DecimalInput::quantity).message(own),
              QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    // For faults other than groupedThousands, message() returns the text the caller passed.
    EXPECT_EQ(DecimalInput::readTyped(QStringLiteral("1e400"), DecimalInput::quantity).message(own), own);
    EXPECT_EQ(DecimalInput::readTyped(QStringLiteral("x"), DecimalInput::quantity).message(own), own);
}

TEST(DecimalInputTyped, TheThousandsMessageGivesItsExampleInTheLocalesNotation)
{
    struct Case {
        QLocale locale;
        DecimalInput::Field field;
        const char* grouped;
        const char* example;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {QLocale::c(), DecimalInput::money, "1,000", "1000.00"},  {QLocale::c(), DecimalInput::quantity, "1,000", "1000.00"},
        {german, DecimalInput::money, "1.000", "1000,00"},        {german, DecimalInput::cost, "1.000", "1000,00"},
        {QLocale::c(), DecimalInput::points, "1,000", "1000"},    {german, DecimalInput::points, "1.000", "1000"},
    };
    for (const Case& c : cases) {
        const QString expected = QStringLiteral("Type the amount without thousands separators, like ") + QString::fromLatin1(c.example)
            + QStringLiteral(".");
        const DecimalInput::Typed typed = DecimalInput::readTyped(QString::fromLatin1(c.grouped), c.field, c.locale);
        EXPECT_EQ(typed.message(QStringLiteral("own")), expected) << c.grouped << " in " << c.locale.name().toStdString();
        // The second argument is the number of decimals in the example: 0 for points, whose places
        // are 0, and 2 otherwise, giving "1000" or "1000,00".
        EXPECT_EQ(DecimalInput::groupedThousandsMessage(c.locale, c.field.places == 0 ? 0 : 2), expected);
        // The example itself reads back in the same locale.
        const QString example = QString::fromLatin1(c.example);
        // The suggested example must read back as 1000 in the same field and locale, so following
        // the hint works.
        EXPECT_EQ(DecimalInput::readTyped(example, c.field, c.locale).value, 1000.0) << c.example;
    }
}
