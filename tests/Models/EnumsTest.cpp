/*
 * Checks the enum helpers: the stored text of each case, reading that text back, titles,
 * selling-unit flags and short names, and the two lenient parsers used for typed input. Stored
 * texts must match exactly, with no change of case or white space. ProductTypes::parse and
 * SellingUnits::parse, by contrast, accept typed variants. The last test ties export to import:
 * the texts written for a product type or a unit must parse back to the same case.
 */
#include "Models/Enums.h"

#include <gtest/gtest.h>

namespace {

// Walks cases and raws in step: each case must write its text, and that text must read back to the
// same case. The sizes are asserted first so that indexing raws stays in range.
template <class E> void expectRawRoundTrip(const std::vector<E>& cases, const QStringList& raws)
{
    ASSERT_EQ(cases.size(), std::size_t(raws.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Enums::rawValue(cases[i]), raws[int(i)]);
        const auto back = Enums::fromRaw<E>(raws[int(i)]);
        ASSERT_TRUE(back.has_value()) << raws[int(i)].toStdString();
        EXPECT_EQ(*back, cases[i]);
    }
}

TEST(Enums, StoredTextsAreTheCaseNamesInDeclarationOrder)
{
    expectRawRoundTrip(Enums::allCases<CashMovementType>(), {"payIn", "payOut"});
    expectRawRoundTrip(Enums::allCases<UserRole>(), {"admin", "cashier"});
    expectRawRoundTrip(Enums::allCases<PaymentMethodType>(), {"cash", "card", "mobileMoney", "other", "onAccount"});
    expectRawRoundTrip(Enums::allCases<ProductType>(), {"inventory", "nonInventory", "service"});
    expectRawRoundTrip(Enums::allCases<SellingUnit>(), {"each", "kg", "g", "litre", "ml", "metre", "hour"});
    // The SaleStatus and InventoryMovementType cases are listed by hand here rather than taken
    // from allCases.
    expectRawRoundTrip(std::vector<SaleStatus>{SaleStatus::completed, SaleStatus::partiallyRefunded, SaleStatus::refunded,
                                               SaleStatus::voided},
                       {"completed", "partiallyRefunded", "refunded", "voided"});
    expectRawRoundTrip(std::vector<InventoryMovementType>{InventoryMovementType::stockIn, InventoryMovementType::stockOut,
                                                          InventoryMovementType::adjustment, InventoryMovementType::saleDeduction,
                                                          InventoryMovementType::returnRestock, InventoryMovementType::supplierDelivery,
                                                          InventoryMovementType::voidRestock, InventoryMovementType::costChange},
                       {"stockIn", "stockOut", "adjustment", "saleDeduction", "returnRestock", "supplierDelivery", "voidRestock",
                        "costChange"});
}

TEST(Enums, StoredTextMustMatchExactly)
{
    EXPECT_EQ(Enums::fromRaw<PaymentMethodType>(QStringLiteral("cash")), PaymentMethodType::cash);
    // A change of case, a space before or after, or a trailing newline is each enough to make the
    // text unreadable.
    for (const char* raw : {"Cash", "CASH", " cash", "cash ", "", "cash\n", "mobilemoney", "Mobile Money"})
        EXPECT_FALSE(Enums::fromRaw<PaymentMethodType>(QString::fromLatin1(raw)).has_value()) << raw;
    EXPECT_FALSE(Enums::fromRaw<SaleStatus>(QStringLiteral("partiallyrefunded")).has_value());
    EXPECT_FALSE(Enums::fromRaw<SellingUnit>(QStringLiteral("L")).has_value());
    EXPECT_FALSE(Enums::fromRaw<UserRole>(QStringLiteral("Admin")).has_value());
    EXPECT_FALSE(Enums::fromRaw<InventoryMovementType>(QStringLiteral("stockin")).has_value());
    EXPECT_FALSE(Enums::fromRaw<CashMovementType>(QStringLiteral("payin")).has_value());
    EXPECT_FALSE(Enums::fromRaw<ProductType>(QStringLiteral("Inventory")).has_value());
    // The two-argument form returns the given fallback when the text is not a stored one.
    EXPECT_EQ(Enums::fromRaw(QStringLiteral("bogus"), SellingUnit::each), SellingUnit::each);
    EXPECT_EQ(Enums::fromRaw(QStringLiteral("kg"), SellingUnit::each), SellingUnit::kg);
}

TEST(Enums, TitlesOfPaymentMethodsAndProductTypes)
{
    const QStringList payments{"Cash", "Card", "Mobile Money", "Other", "On Account"};
    // The titles are walked in allCases order, so the expected lists must keep that order.
    for (std::size_t i = 0; i < Enums::allCases<PaymentMethodType>().size(); ++i)
        EXPECT_EQ(PaymentMethodTypes::title(Enums::allCases<PaymentMethodType>()[i]), payments[int(i)]);
    const QStringList types{"Inventory", "Non-Inventory", "Service"};
    for (std::size_t i = 0; i < Enums::allCases<ProductType>().size(); ++i)
        EXPECT_EQ(ProductTypes::title(Enums::allCases<ProductType>()[i]), types[int(i)]);
}

TEST(Enums, SellingUnitFlagsAndShortNames)
{
    const struct {
        SellingUnit unit;
        const char* shortName;
        bool measured;
        bool fractions;
    } cases[] = {
        {SellingUnit::each, "", false, false},  {SellingUnit::kg, "kg", true, true},    {SellingUnit::g, "g", true, false},
        {SellingUnit::litre, "L", true, true},  {SellingUnit::ml, "ml", true, false},   {SellingUnit::metre, "m", true, true},
        {SellingUnit::hour, "hr", true, true},
    };
    // each has no short name. g and ml are measured but take whole numbers only, while kg, L, m
    // and hr allow fractions.
    for (const auto& c : cases) {
        EXPECT_EQ(SellingUnits::shortName(c.unit), QString::fromLatin1(c.shortName));
        EXPECT_EQ(SellingUnits::isMeasured(c.unit), c.measured) << c.shortName;
        EXPECT_EQ(SellingUnits::allowsFractions(c.unit), c.fractions) << c.shortName;
    }
}

TEST(ProductTypeParse, UnderstandsTypedVariants)
{
    const struct {
        QString text;
        std::optional<ProductType> type;
    } cases[] = {
        {QStringLiteral("Inventory"), ProductType::inventory},
        {QStringLiteral("inventory item"), ProductType::inventory},
        {QStringLiteral("Stock"), ProductType::inventory},
        {QStringLiteral("stocked"), ProductType::inventory},
        {QStringLiteral("Inventory 2"), ProductType::inventory},
        {QStringLiteral("Non-Inventory"), ProductType::nonInventory},
        {QStringLiteral("Non-Inventory Item"), ProductType::nonInventory},
        {QStringLiteral("non_inventory"), ProductType::nonInventory},
        {QStringLiteral("non stock"), ProductType::nonInventory},
        {QStringLiteral("NON STOCKED"), ProductType::nonInventory},
        {QStringLiteral("Service"), ProductType::service},
        {QStringLiteral("SERVICES"), ProductType::service},
        {QStringLiteral("  Services."), ProductType::service},
        {QStringLiteral("ＳＥＲＶＩＣＥ"), std::nullopt}, // full-width letters lower-case to other letters
        {QString(), std::nullopt},
        {QStringLiteral("(none)"), std::nullopt},
        {QStringLiteral("goods"), std::nullopt},
        {QStringLiteral("123 -_"), std::nullopt},
        {QStringLiteral("inventoryy"), std::nullopt},
    };
    // In these cases the parser ignores letter case, spaces around the text, a trailing full stop,
    // a trailing number, a plural s, and the separator after non, so "  Services." reads as
    // service. It rejects unknown words and a doubled letter such as inventoryy.
    for (const auto& c : cases)
        EXPECT_EQ(ProductTypes::parse(c.text), c.type) << c.text.toStdString();
}

TEST(SellingUnitParse, UnderstandsTheTableAndNothingLoose)
{
    const struct {
        QString text;
        std::optional<SellingUnit> unit;
    } cases[] = {
        {QStringLiteral(" L "), SellingUnit::litre},
        {QStringLiteral("Ltr"), SellingUnit::litre},
        {QStringLiteral("M"), SellingUnit::metre},
        {QStringLiteral("h"), SellingUnit::hour},
        {QStringLiteral("PCS"), SellingUnit::each},
        {QStringLiteral("\tkg\t"), SellingUnit::kg},
        {QStringLiteral("\u00A0kg\u2003"), SellingUnit::kg}, // other horizontal spaces
        {QStringLiteral("KILOGRAMS"), SellingUnit::kg},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("kg."), std::nullopt},
        {QStringLiteral("pieces"), std::nullopt},
        {QStringLiteral("k g"), std::nullopt},
        {QStringLiteral("kg\n"), std::nullopt}, // line breaks are not trimmed
        {QStringLiteral("\nkg"), std::nullopt},
        {QStringLiteral("litres"), std::nullopt},
    };
    // Spaces and tabs around the text are trimmed, including non-breaking and em spaces. Dots,
    // inner spaces, line breaks and plurals not in the table all fail.
    for (const auto& c : cases)
        EXPECT_EQ(SellingUnits::parse(c.text), c.unit) << c.text.toStdString();

    const struct {
        SellingUnit unit;
        QStringList texts;
    } table[] = {
        {SellingUnit::each, {"each", "ea", "unit", "units", "pc", "pcs", "piece"}},
        {SellingUnit::kg, {"kg", "kilo", "kilogram", "kilograms"}},
        {SellingUnit::g, {"g", "gram", "grams"}},
        {SellingUnit::litre, {"l", "litre", "ltr"}},
        {SellingUnit::ml, {"ml", "millilitre"}},
        {SellingUnit::metre, {"m", "metre", "meter", "metres", "meters"}},
        {SellingUnit::hour, {"hr", "hour", "hours", "h"}},
    };
    // Every alias must parse in both lower and upper case, such as "kilogram" and "KILOGRAM".
    for (const auto& row : table)
        for (const QString& t : row.texts) {
            EXPECT_EQ(SellingUnits::parse(t), row.unit) << t.toStdString();
            EXPECT_EQ(SellingUnits::parse(t.toUpper()), row.unit) << t.toStdString();
        }
}

TEST(Enums, ExportedTextsImportBackToTheirOwnCase)
{
    for (ProductType t : Enums::allCases<ProductType>()) {
        // Both the title and the raw text of each type must parse back, such as "Non-Inventory"
        // and "nonInventory".
        EXPECT_EQ(ProductTypes::parse(ProductTypes::title(t)), t);
        EXPECT_EQ(ProductTypes::parse(Enums::rawValue(t)), t);
    }
    for (SellingUnit u : Enums::allCases<SellingUnit>()) {
        // The export writes "each" where the short name is empty.
        const QString exported = SellingUnits::shortName(u).isEmpty() ? QStringLiteral("each") : SellingUnits::shortName(u);
        EXPECT_EQ(SellingUnits::parse(exported), u) << exported.toStdString();
        // The raw texts parse as well, such as "litre" and "hour".
        EXPECT_EQ(SellingUnits::parse(Enums::rawValue(u)), u);
    }
}

} // namespace
