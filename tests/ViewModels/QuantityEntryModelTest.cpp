/*
 * Tests QuantityEntryModel in two ways. First, its static helpers, which turn typed text into a
 * quantity for a selling unit and give each unit's label, unit text, word and validation message.
 * Second, an instance built from a product, an optional existing quantity and a currency symbol,
 * which reports the price line, line total, confirm button and message as `setText` changes the
 * text. The last test runs under a `LocaleSwitch` whose decimal mark is ",". It checks that
 * amounts are shown in that notation and that grouped digits are read as that locale writes them.
 */
#include "ViewModels/QuantityEntryModel.h"

#include "Services/CheckoutTestStore.h"

#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

namespace {

// One row of the parse table: the text as typed, the unit it is read for, and the expected
// quantity, where std::nullopt means `parse` refuses the text.
struct QuantityParseCase {
    const char* text;
    SellingUnit unit;
    std::optional<double> expected;
};

} // namespace

TEST(QuantityEntryModelTest, ReadsAmountsForTheSellingUnit)
{
    // Worked rows: kg amounts end at three decimals with a half rounded up ("1.2344" → 1.234,
    // "0.0625" → 0.063), and "0.0004" rounds to zero and is refused like "0". For each, "2.0004"
    // becomes 2.0 but "1.5" is refused. g and ml refuse "2.5" while hour, litre and metre take it.
    // Spaces and tabs around the number are trimmed but a trailing newline is refused. 1e9 is the
    // largest item count accepted and one more is refused.
    const std::vector<QuantityParseCase> cases{
        {"1,5", SellingUnit::kg, 1.5},
        {"1.5", SellingUnit::kg, 1.5},
        {" \t1.5\t ", SellingUnit::kg, 1.5},
        {"1.2344", SellingUnit::kg, 1.234},
        {"0.0625", SellingUnit::kg, 0.063},
        {"0.0004", SellingUnit::kg, std::nullopt},
        {"1.", SellingUnit::kg, 1.0},
        {".5", SellingUnit::kg, 0.5},
        {"0.", SellingUnit::kg, std::nullopt},
        {"1e2", SellingUnit::kg, 100.0},
        {"2", SellingUnit::each, 2.0},
        {"2.0", SellingUnit::each, 2.0},
        {"1.5", SellingUnit::each, std::nullopt},
        {"2.0004", SellingUnit::each, 2.0},
        {"250", SellingUnit::g, 250.0},
        {"2.5", SellingUnit::g, std::nullopt},
        {"2.5", SellingUnit::ml, std::nullopt},
        {"2.5", SellingUnit::hour, 2.5},
        {"2.5", SellingUnit::litre, 2.5},
        {"2.5", SellingUnit::metre, 2.5},
        {"0", SellingUnit::kg, std::nullopt},
        {"-1", SellingUnit::kg, std::nullopt},
        {"abc", SellingUnit::kg, std::nullopt},
        {"1.5.0", SellingUnit::kg, std::nullopt},
        {"", SellingUnit::kg, std::nullopt},
        {"   ", SellingUnit::kg, std::nullopt},
        {"1,5.", SellingUnit::kg, std::nullopt},
        {"1.5\n", SellingUnit::kg, std::nullopt},
        {"1,000", SellingUnit::each, std::nullopt},  // grouped thousands, never 1
        {"1.000.000", SellingUnit::kg, std::nullopt},
        {"1.250", SellingUnit::kg, 1.25},  // three decimals, as quantities are written
        // Not finite, or beyond any quantity a shop sells: refused like junk.
        {"inf", SellingUnit::kg, std::nullopt},
        {"nan", SellingUnit::kg, std::nullopt},
        {"1e400", SellingUnit::kg, std::nullopt},
        {"1e300", SellingUnit::each, std::nullopt},
        {"1000000001", SellingUnit::each, std::nullopt},
        {"1000000000", SellingUnit::each, 1e9},
    };
    // The text and the unit's raw value are streamed after a failure so each failing row names
    // both.
    for (const QuantityParseCase& c : cases)
        EXPECT_EQ(QuantityEntryModel::parse(QString::fromUtf8(c.text), c.unit), c.expected) << c.text << " " << Enums::rawValue(c.unit).toStdString();
}

TEST(QuantityEntryModelTest, UnitTextsAndMessages)
{
    // One unit's expected texts; the message column is one of the two shared strings below.
    struct UnitCase {
        SellingUnit unit;
        const char* label;
        const char* unitText;
        const char* word;
        const char* message;
    };
    // Units read with decimals (kg, litre, metre, hour) share this message; the whole-number units
    // (each, g, ml) share the next one.
    const char* decimals = "Enter an amount above zero, e.g. 1.5.";
    const char* whole = "Enter a whole number above zero.";
    // Each has an empty unit text but "item" as its word, and kg, litre and metre share the
    // "Weight / amount" label.
    const std::vector<UnitCase> cases{
        {SellingUnit::each, "Quantity", "", "item", whole},   {SellingUnit::kg, "Weight / amount", "kg", "kg", decimals},
        {SellingUnit::g, "Quantity", "g", "g", whole},         {SellingUnit::litre, "Weight / amount", "L", "L", decimals},
        {SellingUnit::ml, "Quantity", "ml", "ml", whole},      {SellingUnit::metre, "Weight / amount", "m", "m", decimals},
        {SellingUnit::hour, "Hours", "hr", "hr", decimals},
    };
    for (const UnitCase& c : cases) {
        EXPECT_EQ(QuantityEntryModel::fieldLabel(c.unit), QString::fromUtf8(c.label));
        EXPECT_EQ(QuantityEntryModel::unitText(c.unit), QString::fromUtf8(c.unitText));
        EXPECT_EQ(QuantityEntryModel::unitWord(c.unit), QString::fromUtf8(c.word));
        EXPECT_EQ(QuantityEntryModel::validationMessage(c.unit), QString::fromUtf8(c.message));
    }
}

TEST(QuantityEntryModelTest, ShowsThePriceLineTotalAndMessageAsTyped)
{
    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    // With std::nullopt as the quantity the model is in adding mode: empty text, "Add to Sale" and
    // the "plus" symbol.
    QuantityEntryModel adding(*rice, std::nullopt, QStringLiteral("$"));
    EXPECT_EQ(adding.productName(), QStringLiteral("Rice"));
    EXPECT_EQ(adding.priceLine(), QStringLiteral("$12.00 per kg"));
    EXPECT_TRUE(adding.text().isEmpty());
    EXPECT_EQ(adding.confirmTitle(), QStringLiteral("Add to Sale"));
    EXPECT_EQ(adding.confirmSymbol(), QStringLiteral("plus"));
    EXPECT_FALSE(adding.canConfirm());
    // Empty text shows no message, while whitespace alone (set further down) counts as typed and
    // shows the unit's message.
    EXPECT_TRUE(adding.message().isEmpty());  // nothing typed yet
    EXPECT_EQ(adding.lineTotal(), QStringLiteral("$0.00"));
    adding.setText(QStringLiteral("1.5"));
    // 1.5 kg × 12.00 = 18.00.
    EXPECT_EQ(adding.lineTotal(), QStringLiteral("$18.00"));
    EXPECT_TRUE(adding.canConfirm());
    adding.setText(QStringLiteral(" "));
    EXPECT_EQ(adding.message(), QStringLiteral("Enter an amount above zero, e.g. 1.5."));
    // Grouped digits say so, and confirm nothing; other text keeps the unit's message.
    for (const char* grouped : {"1,000", "1.000.000", "2,500.5"}) {
        adding.setText(QString::fromUtf8(grouped));
        EXPECT_EQ(adding.message(), QStringLiteral("Type the amount without thousands separators, like 1000.00.")) << grouped;
        EXPECT_FALSE(adding.canConfirm()) << grouped;
        EXPECT_EQ(adding.lineTotal(), QStringLiteral("$0.00")) << grouped;
    }
    // Text that is not a finite plain number, or carries a unit, gets the kg message instead of
    // the grouping one.
    for (const char* junk : {"inf", "1e400", "2kg"}) {
        adding.setText(QString::fromUtf8(junk));
        EXPECT_EQ(adding.message(), QStringLiteral("Enter an amount above zero, e.g. 1.5.")) << junk;
    }
    // In this locale, where "." is the decimal mark, a comma is still read as a decimal mark, so
    // "1,5" is 1.5 kg and the total is $18.00 again.
    adding.setText(QStringLiteral("1,5"));
    EXPECT_TRUE(adding.message().isEmpty());
    EXPECT_EQ(adding.lineTotal(), QStringLiteral("$18.00"));

    // An exact half pesewa rounds up, as the cart rounds it: 0.286 kg × 12.50 is 3.575 on paper.
    Product* onions = s.product(QStringLiteral("Onions"), 12.50, 100, 0, ProductType::inventory, SellingUnit::kg);
    QuantityEntryModel weighed(*onions, std::nullopt, QStringLiteral("₵"));
    weighed.setText(QStringLiteral("0.286"));
    // 0.286 × 12.50 = 3.575, shown as ₵3.58 because the half rounds up.
    EXPECT_EQ(weighed.lineTotal(), QStringLiteral("₵3.58"));

    // A line whose price was changed in the cart still shows the product's own price.
    QuantityEntryModel changing(*rice, 1.5, QStringLiteral("₵"));
    EXPECT_EQ(changing.text(), QStringLiteral("1.5"));
    EXPECT_EQ(changing.confirmTitle(), QStringLiteral("Update"));
    EXPECT_EQ(changing.confirmSymbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(changing.lineTotal(), QStringLiteral("₵18.00"));

    // An unknown unit text sells by the item.
    rice->setSellingUnitRaw(QStringLiteral("bushel"));
    // With an unrecognised raw unit the product is treated as sold by the item: 2.0 is shown as
    // "2", with no unit text and "per item" in the price line.
    QuantityEntryModel odd(*rice, 2.0, QStringLiteral("₵"));
    EXPECT_EQ(odd.text(), QStringLiteral("2"));
    EXPECT_EQ(odd.fieldLabel(), QStringLiteral("Quantity"));
    EXPECT_TRUE(odd.unitText().isEmpty());
    EXPECT_EQ(odd.priceLine(), QStringLiteral("₵12.00 per item"));
}

TEST(QuantityEntryModelTest, AnAmountIsShownAndReadInTheLocalesNotation)
{
    LocaleSwitch german;
    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    // Under the switched locale 1.125 is shown as "1,125", and 1.125 × 12.00 = 13.50.
    QuantityEntryModel updating(*rice, 1.125, QStringLiteral("$"));
    EXPECT_EQ(updating.text(), QStringLiteral("1,125"));
    EXPECT_TRUE(updating.canConfirm());
    EXPECT_EQ(updating.lineTotal(), QStringLiteral("$13.50"));
    // "1.000" is a thousand where the decimal mark is ",": refused, never 1 kg.
    for (const char* grouped : {"1.000", "2.500", "1.000,5"}) {
        updating.setText(QString::fromUtf8(grouped));
        EXPECT_EQ(updating.message(), QStringLiteral("Type the amount without thousands separators, like 1000,00.")) << grouped;
        EXPECT_FALSE(updating.canConfirm()) << grouped;
    }
    // The static parser follows the same locale rules: "1,5" is 1.5, plain "1000" is accepted, and
    // "1.000" is refused even for a whole-number unit.
    EXPECT_EQ(QuantityEntryModel::parse(QStringLiteral("1,5"), SellingUnit::kg), 1.5);
    EXPECT_EQ(QuantityEntryModel::parse(QStringLiteral("1000"), SellingUnit::each), 1000.0);
    EXPECT_EQ(QuantityEntryModel::parse(QStringLiteral("1.000"), SellingUnit::each), std::nullopt);
}
