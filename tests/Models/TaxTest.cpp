/*
 * Pins how a group of taxes becomes the labelled shares a sale line keeps, and how those shares
 * are written to text and read back. A tax's label is its name with its rate as a percent, rounded
 * to at most two decimals. A group sorts its taxes by sort order, then by name compared by code
 * point, then by their place in the group. A compound tax's share is its rate times one plus the
 * sum of the group's non-compound rates. The text holds one "label|number" line per component, and
 * decoding keeps only the lines that parse whole.
 */
#include "Models/ModelTestStore.h"
#include "Models/Tax.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Shares print with 17 significant digits, so two shares that differ only in their last bit look
// different in a failure message.
std::string show(const std::vector<TaxComponent>& list)
{
    QStringList parts;
    for (const TaxComponent& c : list)
        parts << QLatin1Char('[') + c.label + QStringLiteral("] ") + QString::number(c.share, 'g', 17);
    return parts.join(QStringLiteral("; ")).toStdString();
}

} // namespace

TEST(TaxLabel, NameThenPercentTextInParentheses)
{
    struct Case {
        const char* name;
        double rate;
        const char* label;
    };
    const std::vector<Case> cases{
        {"VAT", 0.15, "VAT (15%)"},
        {"NHIL", 0.025, "NHIL (2.5%)"},
        {"GETFund Levy", 0.025, "GETFund Levy (2.5%)"},
        {"New Tax", 0, "New Tax (0%)"},
        {"X", 0.12345, "X (12.35%)"},
        {"Sales", 0.175, "Sales (17.5%)"},
        {"Full", 1, "Full (100%)"},
        {"Rebate", -0.05, "Rebate (-5%)"},
        {"", 0.1, " (10%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tax(QString::fromUtf8(c.name), c.rate, false, 0).label(), QString::fromUtf8(c.label)) << c.name;
}

TEST(TaxMix, StandardGroupGivesItsThreeTaxesInSortOrder)
{
    ModelTestStore store;
    Tax* vat = store.ctx.create<Tax>("VAT", 0.15, false, 2);
    Tax* nhil = store.ctx.create<Tax>("NHIL", 0.025, false, 0);
    Tax* getfund = store.ctx.create<Tax>("GETFund Levy", 0.025, false, 1);
    // The group lists VAT, GETFund, NHIL, but the components follow the taxes' sort orders 0, 1, 2
    // instead.
    TaxGroup* g = store.ctx.create<TaxGroup>("Standard (VAT + NHIL + GETFund)", std::vector<Tax*>{vat, getfund, nhil}, 0);
    const std::vector<TaxComponent> expected{{"NHIL (2.5%)", 0.025}, {"GETFund Levy (2.5%)", 0.025}, {"VAT (15%)", 0.15}};
    EXPECT_EQ(g->components(), expected) << show(g->components());
    double rate = 0;
    for (const TaxComponent& c : g->components())
        rate += c.share;
    // Compared with a tolerance, because 0.025 + 0.025 + 0.15 summed in floating point need not be
    // exactly 0.2.
    EXPECT_DOUBLE_EQ(rate, 0.2);
    // Lines are joined by single line feeds with none at the end, and each share is written in its
    // shortest exact form.
    EXPECT_EQ(TaxComponent::encode(g->components()), QStringLiteral("NHIL (2.5%)|0.025\nGETFund Levy (2.5%)|0.025\nVAT (15%)|0.15"));
}

TEST(TaxMix, CompoundTaxesTakeTheBaseOfTheNonCompoundTaxesOnly)
{
    ModelTestStore store;
    Tax* nhil = store.ctx.create<Tax>("NHIL", 0.025, false, 0);
    Tax* getfund = store.ctx.create<Tax>("GETFund Levy", 0.025, false, 1);
    Tax* vat = store.ctx.create<Tax>("VAT", 0.15, true, 2);
    Tax* extra = store.ctx.create<Tax>("Extra", 0.1, true, 3);
    // The non-compound base is 1 + 0.025 + 0.025 = 1.05. VAT becomes 0.15 × 1.05, which prints as
    // 0.1575. Extra becomes 0.1 × 1.05 = 0.10500000000000001, so VAT's compound share does not
    // enter Extra's base.
    TaxGroup* g = store.ctx.create<TaxGroup>("Compound", std::vector<Tax*>{extra, vat, getfund, nhil}, 0);
    const auto mix = g->components();
    ASSERT_EQ(mix.size(), 4u);
    EXPECT_EQ(mix[2].label, QStringLiteral("VAT (15%)"));
    // Compared exactly, so the share must equal this product bit for bit.
    EXPECT_EQ(mix[2].share, 0.15 * 1.05);
    EXPECT_EQ(TaxComponent::numberText(mix[2].share), QStringLiteral("0.1575"));
    EXPECT_EQ(mix[3].label, QStringLiteral("Extra (10%)"));
    EXPECT_EQ(mix[3].share, 0.10500000000000001);
    EXPECT_EQ(TaxComponent::numberText(mix[3].share), QStringLiteral("0.10500000000000001"));
}

TEST(TaxMix, GroupOfCompoundTaxesOnlyHasABaseOfOne)
{
    ModelTestStore store;
    Tax* a = store.ctx.create<Tax>("A", 0.15, true, 0);
    Tax* b = store.ctx.create<Tax>("B", 0.07, true, 1);
    // With no non-compound tax the base is 1, and each compound share equals its rate.
    TaxGroup* g = store.ctx.create<TaxGroup>("Compound only", std::vector<Tax*>{a, b}, 0);
    const std::vector<TaxComponent> expected{{"A (15%)", 0.15}, {"B (7%)", 0.07}};
    EXPECT_EQ(g->components(), expected) << show(g->components());
}

TEST(TaxMix, EmptyGroupGivesEmptyMixAndEmptyText)
{
    ModelTestStore store;
    TaxGroup* g = store.ctx.create<TaxGroup>("Empty", std::vector<Tax*>{}, 0);
    EXPECT_TRUE(g->sortedTaxes().empty());
    EXPECT_TRUE(g->components().empty());
    EXPECT_EQ(TaxComponent::encode(g->components()), QString());
    // A group built outside a store, with no taxes, also gives an empty mix.
    EXPECT_TRUE(TaxGroup("Standalone", {}, 0).components().empty());
}

TEST(TaxMix, ZeroAndNegativeRatesStayInTheMix)
{
    ModelTestStore store;
    Tax* zero = store.ctx.create<Tax>("New Tax", 0.0, false, 1);
    Tax* rebate = store.ctx.create<Tax>("Rebate", -0.05, false, 2);
    Tax* vat = store.ctx.create<Tax>("VAT", 0.15, true, 3);
    TaxGroup* g = store.ctx.create<TaxGroup>("Odd", std::vector<Tax*>{vat, rebate, zero}, 0);
    // The zero rate and the rebate stay in the mix. The rebate lowers VAT's base to 1 + 0 − 0.05 =
    // 0.95.
    const std::vector<TaxComponent> expected{{"New Tax (0%)", 0.0}, {"Rebate (-5%)", -0.05}, {"VAT (15%)", 0.15 * 0.95}};
    EXPECT_EQ(g->components(), expected) << show(g->components());
    // A whole number keeps a digit after the point, so zero is written "0.0".
    EXPECT_EQ(TaxComponent::encode({{"New Tax (0%)", 0.0}}), QStringLiteral("New Tax (0%)|0.0"));
}

TEST(TaxMix, SortOrderThenNameByCodePointThenGroupOrder)
{
    ModelTestStore store;
    Tax* b = store.ctx.create<Tax>("b", 0.01, false, 0);
    Tax* capB = store.ctx.create<Tax>("B", 0.01, false, 0);
    Tax* a = store.ctx.create<Tax>("a", 0.01, false, 0);
    Tax* capA = store.ctx.create<Tax>("A", 0.01, false, 0);
    Tax* first = store.ctx.create<Tax>("Zed", 0.01, false, -1);
    Tax* vat2 = store.ctx.create<Tax>("VAT2", 0.01, false, 5);
    Tax* vat = store.ctx.create<Tax>("VAT", 0.01, false, 5);
    Tax* accent = store.ctx.create<Tax>(QStringLiteral("\u00c9co"), 0.01, false, 5); // É composed
    Tax* plainE = store.ctx.create<Tax>("Eco", 0.01, false, 5);
    TaxGroup* g = store.ctx.create<TaxGroup>("Mixed", std::vector<Tax*>{b, capB, a, capA, first, vat2, vat, accent, plainE}, 0);
    // Zed, with sort order −1, comes first. Among the sort order 0 names, capitals (65, 66) come
    // before lowercase (97, 98). Among the sort order 5 names, É (U+00C9) sorts after every ASCII
    // letter, and VAT sorts before VAT2 as its prefix.
    EXPECT_EQ(names(g->sortedTaxes()), (QStringList{"Zed", "A", "B", "a", "b", "Eco", "VAT", "VAT2", QStringLiteral("\u00c9co")}));
}

TEST(TaxMix, EqualSortOrderAndNameKeepTheGroupOrder)
{
    ModelTestStore store;
    Tax* one = store.ctx.create<Tax>("Levy", 0.01, false, 0);
    Tax* two = store.ctx.create<Tax>("Levy", 0.02, false, 0);
    // The same name, once composed and once decomposed, counts as one name.
    Tax* composed = store.ctx.create<Tax>(QStringLiteral("\u00c9"), 0.03, false, 1);
    Tax* decomposed = store.ctx.create<Tax>(QStringLiteral("E\u0301"), 0.04, false, 1);
    // Equal keys keep the group's order: the two "Levy" taxes and the two forms of É each come out
    // as the group lists them. g2 lists them the other way round and gets them back reversed.
    TaxGroup* g1 = store.ctx.create<TaxGroup>("G1", std::vector<Tax*>{two, one, decomposed, composed}, 0);
    const auto sorted1 = g1->sortedTaxes();
    ASSERT_EQ(sorted1.size(), 4u);
    EXPECT_EQ(sorted1[0], two);
    EXPECT_EQ(sorted1[1], one);
    EXPECT_EQ(sorted1[2], decomposed);
    EXPECT_EQ(sorted1[3], composed);
    TaxGroup* g2 = store.ctx.create<TaxGroup>("G2", std::vector<Tax*>{composed, one, decomposed, two}, 0);
    const auto sorted2 = g2->sortedTaxes();
    EXPECT_EQ(sorted2[0], one);
    EXPECT_EQ(sorted2[1], two);
    EXPECT_EQ(sorted2[2], composed);
    EXPECT_EQ(sorted2[3], decomposed);
}

TEST(TaxMix, NamesCompareByCodePointBeyondTheBasicPlane)
{
    ModelTestStore store;
    // U+1D400 is above U+FFFD as a code point although its first UTF-16 unit is below.
    Tax* astral = store.ctx.create<Tax>(QString::fromUcs4(U"\U0001D400"), 0.01, false, 0);
    Tax* replacement = store.ctx.create<Tax>(QString(QChar(0xFFFD)), 0.01, false, 0);
    TaxGroup* g = store.ctx.create<TaxGroup>("G", std::vector<Tax*>{astral, replacement}, 0);
    const auto sorted = g->sortedTaxes();
    // Compared by UTF-16 units, U+1D400 would come first, since its high surrogate 0xD835 is below
    // 0xFFFD.
    EXPECT_EQ(sorted[0], replacement);
    EXPECT_EQ(sorted[1], astral);
}

TEST(TaxComponentText, NumberTextIsShortestRoundTripWithADigitEachSide)
{
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers gain ".0". 0.0001 stays decimal while 0.00005 switches to exponent form with
    // at least two exponent digits. 0.1 + 0.2 needs all 17 digits to come back exact.
    const std::vector<Case> cases{
        {0.15, "0.15"},
        {0.025, "0.025"},
        {0.1575, "0.1575"},
        {0.10500000000000001, "0.10500000000000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1, "1.0"},
        {0, "0.0"},
        {-0.15, "-0.15"},
        {12, "12.0"},
        {0.0001, "0.0001"},
        {0.00005, "5e-05"},
        {-0.00005, "-5e-05"},
        {1.5e-7, "1.5e-07"},
        {1e-123, "1e-123"},
    };
    for (const Case& c : cases) {
        const QString text = TaxComponent::numberText(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
        // Each text must decode back to exactly the value it came from.
        const auto back = TaxComponent::decode(QStringLiteral("X|") + text);
        ASSERT_EQ(back.size(), 1u) << c.text;
        EXPECT_EQ(back[0].share, c.value) << c.text;
    }
}

TEST(TaxComponentText, EncodeJoinsLinesWithSingleLineFeeds)
{
    EXPECT_EQ(TaxComponent::encode({}), QString());
    EXPECT_EQ(TaxComponent::encode({{"VAT (15%)", 0.15}}), QStringLiteral("VAT (15%)|0.15"));
    // An empty label is kept, and a share of 5e-05 is written in exponent form.
    EXPECT_EQ(TaxComponent::encode({{"A", 0.1}, {"", 0.2}, {"C", 5e-05}}), QStringLiteral("A|0.1\n|0.2\nC|5e-05"));
}

TEST(TaxComponentText, DecodeTable)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QString text;
        std::vector<TaxComponent> expected;
    };
    // A line feed that follows a carriage return ends no line. A line whose text after its one bar
    // is not wholly a number, blanks included, is dropped, while the other lines are kept. Signs,
    // a missing digit on either side of the point, capital E, inf and hexadecimal are accepted;
    // commas, trailing text, a bare exponent and non-ASCII digits are not.
    const std::vector<Case> cases{
        {"empty text", "", {}},
        {"line feeds only", "\n\n\n", {}},
        {"empty label", "|0.15", {{"", 0.15}}},
        {"blank after the bar", "VAT (15%)| 0.15", {}},
        {"blank after the number", "VAT (15%)|0.15 ", {}},
        {"blank before the bar is part of the label", "VAT (15%) |0.15", {{"VAT (15%) ", 0.15}}},
        {"repeated line feeds", "A|0.1\n\nB|0.2", {{"A", 0.1}, {"B", 0.2}}},
        {"leading and trailing line feeds", "\nA|0.1\n", {{"A", 0.1}}},
        {"exponent form", "X|5e-05", {{"X", 5e-05}}},
        {"one point zero", "X|1.0", {{"X", 1.0}}},
        {"whole number", "X|1", {{"X", 1.0}}},
        {"signs", "X|-0.5\nY|+0.5", {{"X", -0.5}, {"Y", 0.5}}},
        {"no leading digit", "X|.5", {{"X", 0.5}}},
        {"no trailing digit", "X|5.", {{"X", 5.0}}},
        {"capital exponent", "X|2E-3", {{"X", 0.002}}},
        {"infinity", "X|inf\nY|-inf", {{"X", inf}, {"Y", -inf}}},
        {"hexadecimal", "X|0x1p-3", {{"X", 0.125}}},
        {"decimal comma", "X|0,15", {}},
        {"thousands separator", "X|1,000.5", {}},
        {"empty number", "X|", {}},
        {"no bar", "VAT 0.15", {}},
        {"two bars", "a||0.1", {}},
        {"bar in label", "A|B (5%)|0.05\nC|0.1", {{"C", 0.1}}},
        {"trailing junk", "X|0.15%", {}},
        {"bare exponent", "X|1e", {}},
        {"double sign", "X|+-1", {}},
        {"other digits", QStringLiteral("X|\u0663"), {}},
        {"carriage return line feed does not split", "A|0.1\r\nB|0.2", {}},
        {"carriage return line feed inside a label", "A\r\nB|0.1\nC|0.2", {{"A\r\nB", 0.1}, {"C", 0.2}}},
        {"carriage return before a line feed pair", "A|0.1\r\n\nB|0.2", {{"B", 0.2}}},
        {"lone carriage return ends no line", "A|0.1\rB|0.2", {}},
        {"unicode label", QStringLiteral("Levy \u20b5 (1%)|0.01"), {{QStringLiteral("Levy \u20b5 (1%)"), 0.01}}},
    };
    for (const Case& c : cases) {
        const auto got = TaxComponent::decode(c.text);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << show(got);
    }
}

TEST(TaxComponentText, NotANumberDecodesButNeverEqualsItself)
{
    const auto got = TaxComponent::decode(QStringLiteral("X|nan"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::isnan(got[0].share));
    // A decoded nan is kept but never compares equal, so a list that holds one never equals itself
    // and cannot take part in round-trip checks.
    EXPECT_FALSE(got[0] == got[0]);
}

TEST(TaxComponentText, NamesWithABarOrLineFeedDoNotSurviveEncoding)
{
    const std::vector<TaxComponent> withBar{{"A|B (5%)", 0.05}, {"C (10%)", 0.1}};
    // The label's bar gives its line two bars, so that line is dropped and only the other
    // component survives.
    EXPECT_EQ(TaxComponent::decode(TaxComponent::encode(withBar)), (std::vector<TaxComponent>{{"C (10%)", 0.1}}));
    const std::vector<TaxComponent> withLineFeed{{"Line\nFeed (5%)", 0.05}};
    // The line feed splits the label. "Line" has no bar and is dropped, and "Feed (5%)|0.05" is
    // read as a component of its own.
    EXPECT_EQ(TaxComponent::decode(TaxComponent::encode(withLineFeed)), (std::vector<TaxComponent>{{"Feed (5%)", 0.05}}));
}

TEST(TaxComponentText, RoundTripGivesAnEqualList)
{
    const std::vector<std::vector<TaxComponent>> lists{
        {},
        {{"VAT (15%)", 0.15}},
        {{"NHIL (2.5%)", 0.025}, {"GETFund Levy (2.5%)", 0.025}, {"VAT (15%)", 0.15}},
        {{"", 0.0}, {" spaced ", -0.0}, {"Tiny", 5e-05}, {"Huge", 1e20}, {"Neg", -0.125}},
        {{"Odd", 0.1 + 0.2}, {"Compound", 0.10500000000000001}, {"Third", 1.0 / 3.0}},
        {{QStringLiteral("\u20b5 Levy"), 0.01}, {"Same", 0.1}, {"Same", 0.1}},
        {{"Max", std::numeric_limits<double>::max()}, {"Min", std::numeric_limits<double>::denorm_min()}},
        {{"CR\rInside", 0.2}},
    };
    for (const auto& list : lists) {
        const QString text = TaxComponent::encode(list);
        const auto back = TaxComponent::decode(text);
        EXPECT_EQ(back, list) << text.toStdString();
        // −0.0 equals 0.0 under ==, so only signbit shows whether the " spaced " entry kept its
        // minus sign through the text.
        for (std::size_t i = 0; i < back.size() && i < list.size(); ++i)
            EXPECT_EQ(std::signbit(back[i].share), std::signbit(list[i].share)) << text.toStdString();
    }
}

TEST(TaxComponentText, LabelKeepsRoundedPercentButShareStaysExact)
{
    ModelTestStore store;
    Tax* x = store.ctx.create<Tax>("X", 0.12345, false, 0);
    TaxGroup* g = store.ctx.create<TaxGroup>("G", std::vector<Tax*>{x}, 0);
    // The label rounds the rate to 12.35%, while the share keeps 0.12345 unrounded, in the list
    // and in the text alike.
    EXPECT_EQ(g->components(), (std::vector<TaxComponent>{{"X (12.35%)", 0.12345}}));
    EXPECT_EQ(TaxComponent::encode(g->components()), QStringLiteral("X (12.35%)|0.12345"));
}
