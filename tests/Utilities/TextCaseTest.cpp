/*
 * Tests TextCase's locale-free lower-casing and its substring searches. lowercased is checked
 * against fixed expectations, including special and context-dependent Unicode rules.
 * containsLowered and containsFolded are checked only by agreeing with slower reference
 * expressions built from lowercased and contains, over inputs chosen to change length or form when
 * lowered.
 */
#include "Utilities/TextCase.h"

#include <gtest/gtest.h>

TEST(TextCase, LowerCasesFullyWithoutLocale)
{
    struct Case {
        const char* text;
        const char* lowered;
    };
    // İ lowers to i plus a combining dot, and Σ becomes ς only where it ends a word after other
    // letters, so these rows catch both a change of length and a rule that depends on context.
    const Case cases[] = {
        {"Oat MILK", "oat milk"},
        {"ÉCLAIR", "éclair"},
        {"İSTANBUL", "i\u0307stanbul"}, // one capital becomes two characters, as in no locale
        {"ΟΔΟΣ", "οδος"},               // a sigma ending a word takes its final form
        {"ΣΑΣ ΟΔΟΣ.", "σας οδος."},
        {"Σ", "σ"},                     // alone it is no word ending
        {"ΣΟΦΙΑ", "σοφια"},
        {"  Milk  ", "  milk  "},       // nothing trimmed
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCase::lowercased(QString::fromUtf8(c.text)), QString::fromUtf8(c.lowered)) << c.text;
}

TEST(TextCase, ContainsIgnoringCase)
{
    EXPECT_TRUE(TextCase::containsIgnoringCase(QStringLiteral("Oat milk"), QStringLiteral(" MILK")));
    // The fragment's leading space is kept, and "Milk bread" has no space before Milk.
    EXPECT_FALSE(TextCase::containsIgnoringCase(QStringLiteral("Milk bread"), QStringLiteral(" milk")));
    EXPECT_TRUE(TextCase::containsIgnoringCase(QStringLiteral("ΟΔΟΣ"), QStringLiteral("οδος")));
    // An empty fragment is found in any text.
    EXPECT_TRUE(TextCase::containsIgnoringCase(QStringLiteral("anything"), QString()));
    // Composed and decomposed accents match alike; plain contains() keeps letter case.
    EXPECT_TRUE(TextCase::containsIgnoringCase(QStringLiteral("Caf\u00E9 Latte"), QStringLiteral("CAFE\u0301")));
    EXPECT_TRUE(TextCase::contains(QStringLiteral("cafe\u0301"), QStringLiteral("caf\u00E9")));
    EXPECT_FALSE(TextCase::contains(QStringLiteral("AB12"), QStringLiteral("ab")));
}

TEST(TextCase, ContainsLoweredAgreesWithLowerCasingTheText)
{
    struct LoweredCase {
        const char* text;
        const char* fragment;  // already lower-cased
    };
    // The reference lowers only the text, so fragments that are not lower case, like MILK or
    // CRÈME, must not match. İ lowering to two characters moves every later index, which the
    // digit-only rows probe.
    const std::vector<LoweredCase> cases{
        {"Oat MILK", "milk"}, {"Oat MILK", "MILK"}, {"SKU-9", "sku-"}, {"abc", ""},       {"ΟΔΟΣ", "οδος"},    {"ΟΔΟΣ", "οδοσ"},
        {"Straße", "strasse"}, {"Straße", "straße"}, {"İstanbul", "i̇st"}, {"KELVIN", "k"}, {"Street", "s"},      {"MASS", "ſ"},
        {"Crème", "CRÈME"},   {"12 PACK", "2 p"},   {"x", "xy"},
        // Digits and signs alone, as a scanner types them.
        {"EAN 6001234", "600"}, {"İ12", "12"}, {"Ⅻ-12", "-1"}, {"MILK 2L", "2l"}, {"1.5 KG", ""}, {"x", "9"},
    };
    for (const LoweredCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString fragment = QString::fromUtf8(c.fragment);
        EXPECT_EQ(TextCase::containsLowered(text, fragment), TextCase::lowercased(text).contains(fragment)) << c.text << " / " << c.fragment;
    }
}

TEST(TextCase, ContainsFoldedAgreesWithComparingLowerCasedComposedForms)
{
    struct FoldedCase {
        const char* text;
        const char* fragment;  // as typed
    };
    const std::vector<FoldedCase> cases{
        {"Oat MILK", "milk"}, {"Oat MILK", "MILK"},   {"ABC123", "abc1"},    {"abc123", "C12"},     {"abc", ""},          {"", "a"},
        {"ΟΔΟΣ", "οδος"},     {"ΟΔΟΣ", "ΟΔΟΣ"},       {"Straße", "STRASSE"}, {"Straße", "straße"}, {"İstanbul", "i̇st"},  {"KELVIN", "k"},
        {"K", "k"},          {"MASS", "ſ"},          {"ſ", "s"},            {"Café", "CAFE\u0301"}, {"cafe\u0301", "é"}, {"x", "xy"},
        {"Imported item 12", "item 1"}, {"Imported item 12", "ITEM 2"}, {"a\nb", "a\nb"},
    };
    for (const FoldedCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString fragment = QString::fromUtf8(c.fragment);
        // The reference lowers both sides and then uses TextCase::contains, which treats composed
        // and decomposed accents alike.
        const bool expected = TextCase::contains(TextCase::lowercased(text), TextCase::lowercased(fragment));
        // The path that takes a pre-folded fragment and the one-call path must both give the
        // reference's answer.
        EXPECT_EQ(TextCase::containsFolded(text, TextCase::folded(fragment)), expected) << c.text << " / " << c.fragment;
        EXPECT_EQ(TextCase::containsIgnoringCase(text, fragment), expected) << c.text << " / " << c.fragment;
    }
}
