/*
 * PesewaShares turns exact money into whole pesewas whose parts add up. share, shareSigned,
 * shareSignedAlike and shareCapped split a whole in Cents by Exact weights, and firstUnits hands
 * out units to kinds in turn. shareSale fits a sale's lines to its separately rounded figures, and
 * returnedPart, stepBack and difference work out refunds. The helpers build a checkout basket in
 * doubles, derive its exact line inputs and rounded figures, and expectAddsUp checks every sum and
 * bound a shared sale must keep.
 */
#include "Utilities/PesewaShares.h"

#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using PesewaShares::Cents;
using PesewaShares::Exact;

namespace {

// Converts each money amount with PesewaShares::exact, so the tables can write weights as plain
// money.
std::vector<Exact> exactWeights(std::initializer_list<double> money)
{
    std::vector<Exact> out;
    for (double m : money)
        out.push_back(PesewaShares::exact(m));
    return out;
}

// Uses Rounding::cents, the same rounding that gives the sale's figures below.
Cents centsOf(double money) { return Rounding::cents(money); }

// A basket as the checkout works it out: exact lines, and its figures each rounded on its own.
struct BasketLine {
    double quantity = 1;
    double price = 0;
    // Money off this line alone; exactBasket clamps it to between 0 and the line's goods.
    double ownDiscount = 0;
    // Tax rate as a fraction: 0.2 is 20 %. A rate of 0 gives the line no levies.
    double rate = 0;
    // True for lines sold in whole units, whose shared goods must stay quantity × price rounded;
    // false for weighed lines.
    bool piece = true;
};

struct Basket {
    std::vector<BasketLine> lines;
    // Money off the whole sale. It is taken before points when off is capped.
    double saleDiscount = 0;
    // Money off paid with points. pointsRedeemed is the whole number of points behind it, and the
    // lines' points must add up to that number.
    double points = 0;
    std::int64_t pointsRedeemed = 0;
    // Whether tax is already inside the prices (taken out of the taxable net) or added on top of
    // it.
    bool included = false;
};

// What shareSale is given, plus each line's exact amount, so the shared amounts can be checked to
// lie within a pesewa of it.
struct ExactBasket {
    PesewaShares::Figures figures;
    std::vector<PesewaShares::LineInput> lines;
    std::vector<double> amounts;  // each line's exact amount
};

// Works the basket out as the checkout would. Each line's net is its goods less its clamped own
// discount, and the sale discount and points are spread over the lines by net. Tax is rate ×
// taxable on top, or rate × taxable / (1 + rate) when included. Each figure is then rounded from
// its own exact sum, so the figures need not agree with each other to the pesewa.
ExactBasket exactBasket(const Basket& b)
{
    ExactBasket out;
    double netSum = 0;
    std::vector<double> nets;
    for (const BasketLine& l : b.lines) {
        const double goods = l.quantity * l.price;
        const double own = std::clamp(l.ownDiscount, 0.0, goods);
        nets.push_back(goods - own);
        netSum += goods - own;
    }
    // The sale discount and points together never take more than the nets: with nets summing to
    // 30, 25 off stays 25, while 40 off becomes 30.
    const double off = std::min(b.saleDiscount + b.points, netSum);
    // The sale discount is used first and points take the rest: with 10 off and 5 of points capped
    // to 12, the sale discount is 10 and points 2.
    const double cashier = std::min(b.saleDiscount, off);
    double goodsSum = 0, ownSum = 0, taxSum = 0, totalSum = 0;
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        const BasketLine& l = b.lines[i];
        const double goods = l.quantity * l.price;
        const double own = std::clamp(l.ownDiscount, 0.0, goods);
        // A line's share of off goes by its net: nets of 10 and 30 with 8 off give 2 and 6. When
        // the nets sum to 0, every share is 0, avoiding a division by zero.
        const double share = netSum > 0 ? off * nets[i] / netSum : 0;
        const double taxable = std::max(nets[i] - share, 0.0);
        const double tax = b.included ? l.rate * taxable / (1 + l.rate) : l.rate * taxable;
        PesewaShares::LineInput in;
        in.goods = goods;
        in.discount = own + share;
        // The points part of the line's share, in the same ratio as points are to off over the
        // whole sale.
        in.points = off > 0 ? share * (off - cashier) / off : 0;
        in.tax = tax;
        // The tax splits into three labelled levies at 0.75, 0.125 and 0.125 of the rate, which
        // add back up to the rate.
        if (l.rate > 0)
            in.levies = {{0, l.rate * 0.75}, {1, l.rate * 0.125}, {2, l.rate * 0.125}};
        out.lines.push_back(in);
        // With tax included the customer pays the taxable net; with tax on top, the net plus tax.
        out.amounts.push_back(b.included ? taxable : taxable + tax);
        goodsSum += goods;
        ownSum += own;
        taxSum += tax;
        totalSum += out.amounts.back();
    }
    // Each figure is rounded on its own from its exact sum, as the counter shows it; shareSale
    // must then fit the lines to these figures.
    out.figures.subtotal = centsOf(goodsSum);
    out.figures.lineDiscounts = centsOf(ownSum);
    out.figures.saleDiscount = centsOf(cashier);
    out.figures.pointsDiscount = centsOf(off - cashier);
    out.figures.tax = centsOf(taxSum);
    out.figures.total = centsOf(totalSum);
    out.figures.pointsRedeemed = b.pointsRedeemed;
    out.figures.taxIncluded = b.included;
    return out;
}

Cents sumOf(const std::vector<Cents>& v)
{
    Cents s = 0;
    for (Cents c : v)
        s += c;
    return s;
}

// What holds of every shared sale: its lines add up to it every way, each is close to its exact
// figures, none is below nothing.
void expectAddsUp(const ExactBasket& basket, const PesewaShares::Sale& shared, const Basket& b)
{
    const PesewaShares::Figures& f = shared.figures;
    // The total must stay exactly the rounded figure that was paid, even when shareSale moves
    // pesewas between the other figures.
    EXPECT_EQ(f.total, basket.figures.total) << "the total is what the customer paid";
    // The sale's own figures add up: the subtotal less discounts, plus tax only when it was on
    // top.
    EXPECT_EQ(f.subtotal - f.discounts() + (f.taxIncluded ? 0 : f.tax), f.total);
    Cents goods = 0, discount = 0, tax = 0, amount = 0;
    std::int64_t points = 0;
    std::vector<Cents> byLevy(3, 0);
    for (std::size_t i = 0; i < shared.lines.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        const PesewaShares::Line& l = shared.lines[i];
        const PesewaShares::LineInput& in = basket.lines[i];
        goods += l.goods;
        discount += l.discount;
        tax += l.tax;
        amount += l.amount;
        points += l.points;
        EXPECT_EQ(l.amount, l.goods - l.discount + (f.taxIncluded ? 0 : l.tax));
        EXPECT_GE(l.amount, 0);
        EXPECT_GE(l.discount, 0);
        EXPECT_GE(l.tax, 0);
        // Goods must lie within one pesewa of the exact goods × 100; the amount gets 1e-6 more
        // room for floating-point error in the exact amount.
        EXPECT_LT(std::fabs(double(l.goods) - in.goods * 100), 1.0);
        EXPECT_LT(std::fabs(double(l.amount) - basket.amounts[i] * 100), 1.0 + 1e-6);
        // A line whose exact discount or tax is nothing must get 0 pesewas of it.
        if (in.discount == 0) {
            EXPECT_EQ(l.discount, 0);
        }
        if (in.tax == 0) {
            EXPECT_EQ(l.tax, 0);
        }
        if (b.lines[i].piece) {
            EXPECT_EQ(l.goods, centsOf(b.lines[i].quantity * b.lines[i].price)) << "a line sold by the piece keeps quantity × price";
        }
        // A line with levies has them add up to its tax; a line with no levies, from a rate of 0,
        // gives a sum of 0.
        EXPECT_EQ(sumOf(l.levies), in.levies.empty() ? 0 : l.tax);
        for (std::size_t j = 0; j < l.levies.size(); ++j)
            byLevy[std::size_t(in.levies[j].label)] += l.levies[j];
    }
    // Across the lines, each sum equals the sale's figure exactly, with no pesewa lost or made.
    EXPECT_EQ(goods, f.subtotal);
    EXPECT_EQ(discount, f.discounts());
    EXPECT_EQ(tax, f.tax);
    EXPECT_EQ(amount, f.total);
    EXPECT_EQ(points, f.pointsRedeemed);
    // When any levy was given, the levies of all labels together must equal the sale's tax.
    if (byLevy[0] + byLevy[1] + byLevy[2] != 0) {
        EXPECT_EQ(byLevy[0] + byLevy[1] + byLevy[2], f.tax);
    }
}

// A whole, its weights and the parts it is shared into.
struct ShareCase {
    const char* name;
    // The amount to share, in pesewas; it may be negative.
    Cents whole;
    std::vector<Exact> weights;
    // The parts expected, in the order of the weights and adding up to whole.
    std::vector<Cents> expected;
};

} // namespace

TEST(PesewaShares, AWholeIsSharedByLargestRemainder)
{
    // Each part first gets its exact share rounded down, then the pesewas left go one each to the
    // largest remainders, earlier parts first on a tie. For 100 over 1 and 2 the exact shares are
    // 33.33 and 66.67, the floors 33 and 66 leave 1, and the larger remainder takes it, giving 33
    // and 67.
    const std::vector<ShareCase> cases{
        {"three equal parts", 100, exactWeights({1, 1, 1}), {34, 33, 33}},
        {"the larger remainder first", 100, exactWeights({1, 2}), {33, 67}},
        {"a part of nothing gets nothing", 7, exactWeights({0, 1, 0, 1}), {0, 4, 0, 3}},
        {"whole pesewas stay", 500, exactWeights({1.25, 3.75}), {125, 375}},
        {"negative wholes mirror", -100, exactWeights({1, 1, 1}), {-34, -33, -33}},
        {"no weight: the first takes it", 9, exactWeights({0, 0}), {9, 0}},
        {"huge weights", 3, exactWeights({1e15, 1e15, 1e15}), {1, 1, 1}},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PesewaShares::share(c.whole, c.weights), c.expected);
    }
    // 735 over 20.00 and 39.70 gives exact shares of 246.23 and 488.77; the floors 246 and 488
    // leave 1, which goes to the larger remainder, and both parts stay under their caps.
    EXPECT_EQ(PesewaShares::shareCapped(735, exactWeights({20.00, 39.70}), {2000, 3970}), (std::vector<Cents>{246, 489}));
    // Equal weights would give 50 each, but the first is capped at 10, so the other 90 go to the
    // second.
    EXPECT_EQ(PesewaShares::shareCapped(100, exactWeights({1, 1}), {10, 1000}), (std::vector<Cents>{10, 90}));
}

// A day's tax shared over its labels by their exact levies, sales less refunds: signed weights.
TEST(PesewaShares, ASignedWholeIsSharedBySignedWeights)
{
    // Exact shares may take either sign: 10 over 3, -1 and 1 (sum 3) gives 10, -3.33 and 3.33,
    // rounded to 10, -3 and 3, which still add up to 10. When the weights sum to 0, as 2, -1, -1
    // do, sharing goes by their sizes.
    const std::vector<ShareCase> cases{
        {"two equal levies: the odd pesewa to the first", 7, exactWeights({3.5, 3.5}), {4, 3}},
        {"refunds only read as the mirror", -7, exactWeights({-3.5, -3.5}), {-4, -3}},
        {"a part below nothing is its exact share rounded", 10, exactWeights({3, -1, 1}), {10, -3, 3}},
        {"weights below nothing with a whole above it", 5, exactWeights({-2, -3}), {2, 3}},
        {"weights that cancel share by their sizes", 3, exactWeights({2, -1, -1}), {1, 1, 1}},
        {"nothing to share", 0, exactWeights({1, -1}), {0, 0}},
        {"no weight: the first takes it", 9, exactWeights({0, 0}), {9, 0}},
        {"huge weights", -3, exactWeights({-1e15, -1e15, -1e15}), {-1, -1, -1}},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Cents> got = PesewaShares::shareSigned(c.whole, c.weights);
        EXPECT_EQ(got, c.expected);
        // Sharing -whole must give the exact negation of the parts, so the rounding leans toward
        // neither sign.
        std::vector<Cents> mirrored = PesewaShares::shareSigned(-c.whole, c.weights);
        for (Cents& m : mirrored)
            m = -m;
        EXPECT_EQ(mirrored, got) << "the other sign reads the same way";
    }
    // On weights of 0 and above it is `share`; each part is within a pesewa of its exact share.
    std::mt19937 random(5);
    for (int k = 0; k < 200; ++k) {
        std::vector<Exact> plain, signedWeights;
        for (int i = 0; i < 1 + int(random() % 5); ++i) {
            plain.push_back(Exact(random() % 100000000));
            // Taking 50000000 off centres the signed weights on 0, so roughly half of them are
            // negative.
            signedWeights.push_back(Exact(random() % 100000000) - 50000000);
        }
        // Wholes run from -50000 to 49999 pesewas.
        const Cents whole = Cents(random() % 100000) - 50000;
        EXPECT_EQ(PesewaShares::shareSigned(whole, plain), PesewaShares::share(whole, plain));
        const std::vector<Cents> parts = PesewaShares::shareSigned(whole, signedWeights);
        Exact sum = 0, given = 0;
        for (Exact w : signedWeights)
            sum += w;
        for (Cents p : parts)
            given += p;
        EXPECT_EQ(given, whole);
        // The bound is skipped when the weights sum to 0, because the exact share is then
        // undefined.
        for (std::size_t i = 0; i < parts.size() && sum != 0; ++i) {
            const long double exactShare = static_cast<long double>(whole) * static_cast<long double>(signedWeights[i]) / static_cast<long double>(sum);
            EXPECT_LT(std::fabs(static_cast<long double>(parts[i]) - exactShare), 1.0L);
        }
    }
}

// A day's tax over NHIL, GETFund and VAT (2.5, 2.5 and 15 in 20): levies of one rate read alike
// whenever whole pesewas allow it, each part still its exact share rounded down or up.
TEST(PesewaShares, PartsOfEqualWeightAreSharedAlike)
{
    // 27 over 2.5, 2.5 and 15 (sum 20) has exact shares 3.375, 3.375 and 20.25. The floors 3, 3,
    // 20 leave 1, and giving it to one of the pair would split them, so the 15 takes it. For 5 the
    // shares are 0.625, 0.625 and 3.75, and the floors 0, 0, 3 leave 2, one for each of the pair.
    // For 20 the 15 is exactly whole and cannot take more, so the pair must split.
    const std::vector<ShareCase> cases{
        {"the odd pesewa to the larger remainder rather than one of a pair", 27, exactWeights({2.5, 2.5, 15}), {3, 3, 21}},
        {"a pesewa each to a pair rather than one to the larger remainder", 5, exactWeights({2.5, 2.5, 15}), {1, 1, 3}},
        {"refunds only read as the mirror", -27, exactWeights({-2.5, -2.5, -15}), {-3, -3, -21}},
        {"a part of nothing gets nothing", 5, exactWeights({0, 2.5, 2.5, 15, 0}), {0, 1, 1, 3, 0}},
        {"a pair passed over where the pesewas left fit only a trio", 9, exactWeights({1, 1, 2, 2, 2, 4}), {0, 0, 2, 2, 2, 3}},
        {"no choice of pairs meets an odd pesewa: the first takes it", 7, exactWeights({3.5, 3.5}), {4, 3}},
        {"a part of whole pesewas stays, so the first of the pair takes the odd one", 20, exactWeights({2.5, 2.5, 15}), {3, 2, 15}},
        {"no weight: the first takes it", 9, exactWeights({0, 0}), {9, 0}},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PesewaShares::shareSignedAlike(c.whole, c.weights), c.expected);
        std::vector<Cents> mirrored = PesewaShares::shareSignedAlike(-c.whole, c.weights);
        for (Cents& m : mirrored)
            m = -m;
        EXPECT_EQ(mirrored, c.expected) << "the other sign reads the same way";
    }
    // Against every rounding of a few parts: the parts add up, each its exact share rounded down or
    // up; equal weights read alike whenever some rounding lets them; without ties it is `shareSigned`.
    std::mt19937 random(3);
    for (int k = 0; k < 400; ++k) {
        std::vector<Exact> weights;
        const int n = 1 + int(random() % 6);
        // Weights are 1 to 4 times 250000, so ties are common. In every fifth round the first
        // weight is negative, and rounds whose weights do not sum above 0 are skipped.
        for (int i = 0; i < n; ++i)
            weights.push_back(Exact(1 + random() % 4) * 250000 * (k % 5 == 0 && i == 0 ? -1 : 1));
        // Wholes run from -60 to 139 pesewas.
        const Cents whole = Cents(random() % 200) - 60;
        Exact sum = 0;
        for (Exact w : weights)
            sum += w;
        if (sum <= 0)
            continue;
        // Gives the floor of whole × weight / sum with sum above 0. C++ division truncates toward
        // zero, so a negative product with a remainder takes one more off: -7 / 4 gives -1, which
        // becomes -2.
        const auto floorShare = [&](std::size_t i) {
            const Exact p = Exact(whole) * weights[i];
            return Cents(p / sum - (p % sum < 0 ? 1 : 0));
        };
        // True when every pair of parts with equal weights has equal values.
        const auto alike = [&](const std::vector<Cents>& parts) {
            for (std::size_t i = 0; i < parts.size(); ++i)
                for (std::size_t j = 0; j < parts.size(); ++j)
                    if (weights[i] == weights[j] && parts[i] != parts[j])
                        return false;
            return true;
        };
        bool possible = false;
        // Tries every choice of parts to round up, one bit of up per part; with at most 6 parts
        // that is 64 choices. A choice counts only if its parts add up to the whole, it rounds up
        // no exactly whole share, and equal weights get equal parts.
        for (unsigned up = 0; up < (1u << n); ++up) {
            std::vector<Cents> parts;
            Cents given = 0;
            bool rounded = true;
            for (std::size_t i = 0; i < std::size_t(n); ++i) {
                const bool exactlyWhole = Exact(whole) * weights[i] % sum == 0;
                parts.push_back(floorShare(i) + ((up >> i) & 1u));
                rounded = rounded && !(exactlyWhole && ((up >> i) & 1u));
                given += parts.back();
            }
            possible = possible || (rounded && given == whole && alike(parts));
        }
        const std::vector<Cents> got = PesewaShares::shareSignedAlike(whole, weights);
        Cents given = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            given += got[i];
            // Each part is its floor share or one more, and one more only where the exact share is
            // not whole.
            EXPECT_TRUE(got[i] == floorShare(i) || (got[i] == floorShare(i) + 1 && Exact(whole) * weights[i] % sum != 0));
        }
        EXPECT_EQ(given, whole);
        // shareSignedAlike must keep equal weights alike exactly when some valid rounding found
        // above allows it.
        EXPECT_EQ(alike(got), possible);
        std::vector<Exact> distinct = weights;
        std::sort(distinct.begin(), distinct.end());
        if (std::adjacent_find(distinct.begin(), distinct.end()) == distinct.end()) {
            // With no two weights equal there is nothing to keep alike, so the result must match
            // shareSigned.
            EXPECT_EQ(got, PesewaShares::shareSigned(whole, weights));
        }
    }
}

// The baskets found at the counter: each line's figure, and the sale's, in whole pesewas.
TEST(PesewaShares, TheCountersBasketsAddUpLineByLine)
{
    struct Case {
        const char* name;
        Basket basket;
        std::vector<Cents> amounts;
        Cents total;
    };
    // n lines of one unit each at price and rate, sold by the piece, with no discount of their
    // own.
    auto pieces = [](int n, double price, double rate) {
        return std::vector<BasketLine>(std::size_t(n), BasketLine{1, price, 0, rate, true});
    };
    std::vector<BasketLine> pennies = pieces(20, 0.03, 0.2);
    pennies.push_back({1, 0.01, 0, 0.2, true});
    // The goods are 20 × 3 + 1 = 61 pesewas. The sale's tax, 20 × 0.006 + 0.002 = 0.122, rounds to
    // 12, so twelve of the equal lines pay 4 and eight pay 3, and the 0.01 line pays 1, a total of
    // 73.
    std::vector<Cents> pennyAmounts(12, 4);
    pennyAmounts.insert(pennyAmounts.end(), 8, 3);
    pennyAmounts.push_back(1);
    // In the weighed case, 1.48 × 26.99 = 39.9452 of goods with 39.95 off is clamped to the goods,
    // so the line is free, and the other line is 5.33 × 1.125 = 5.99625, or 600. With the sale
    // discount, 10 off three tens leaves 20.00, so each line's exact amount is 666.67 pesewas; the
    // floors of 666 leave 2, one each to the first two lines.
    const std::vector<Case> cases{
        {"two at 1.63, 20 % on top", {pieces(2, 1.63, 0.2)}, {196, 195}, 391},
        {"three at 1.99, 20 % on top", {pieces(3, 1.99, 0.2)}, {239, 239, 238}, 716},
        {"twenty pennies and one", {pennies}, pennyAmounts, 73},
        {"a weighed line given free beside a taxed one",
         {{{1.48, 26.99, 39.95, 0, false}, {1, 5.33, 0, 0.125, true}}},
         {0, 600},
         600},
        {"two at 1.63, 20 % included", {pieces(2, 1.63, 0.2), 0, 0, 0, true}, {163, 163}, 326},
        {"a sale discount over three tens", {pieces(3, 10, 0), 10}, {667, 667, 666}, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each basket is worked out exactly, shared, then checked against its expected amounts and
        // against every rule in expectAddsUp.
        const ExactBasket basket = exactBasket(c.basket);
        const PesewaShares::Sale shared = PesewaShares::shareSale(basket.figures, basket.lines);
        std::vector<Cents> amounts;
        for (const PesewaShares::Line& l : shared.lines)
            amounts.push_back(l.amount);
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_EQ(shared.figures.total, c.total);
        expectAddsUp(basket, shared, c.basket);
    }
}

TEST(PesewaShares, TheFigureWorkedOutCarriesThePesewa)
{
    // Rounded on their own, 1.004 + 0.006 off ... the figures would not add up.
    struct Case {
        const char* name;
        PesewaShares::Figures given;
        std::vector<PesewaShares::LineInput> lines;
        PesewaShares::Figures expected;
    };
    // In the first case goods of 1.004 round to 100 and tax of 0.1648 to 16, but the total of
    // 1.1688 rounds to 117. The total stays fixed, so the tax, worked out from the others, becomes
    // 17; in the next two cases the discounts give way instead.
    const std::vector<Case> cases{
        {"tax on top carries it", {100, 0, 0, 0, 16, 117, 0, false}, {{1.0, 0, 0, 0.164, {}}, {0.004, 0, 0, 0.0008, {}}},
         {100, 0, 0, 0, 17, 117, 0, false}},
        {"no tax: the discounts carry it", {100, 1, 0, 0, 0, 100, 0, false}, {{1.004, 0.006, 0, 0, {}}},
         {100, 0, 0, 0, 0, 100, 0, false}},
        {"tax included: the discounts carry it", {101, 0, 2, 0, 15, 100, 0, true}, {{1.005, 0.015, 0, 0.13, {}}},
         {101, 0, 1, 0, 15, 100, 0, true}},
        {"figures that add up stay", {326, 0, 0, 0, 65, 391, 0, false}, {{1.63, 0, 0, 0.326, {}}, {1.63, 0, 0, 0.326, {}}},
         {326, 0, 0, 0, 65, 391, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PesewaShares::shareSale(c.given, c.lines).figures, c.expected);
    }
}

TEST(PesewaShares, FirstUnitsTakeEachKindInTurn)
{
    // Against the units laid out one by one and sorted.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<Cents> kinds;
        const int n = 1 + int(random() % 4);
        for (int j = 0; j < n; ++j)
            kinds.push_back(Cents(random() % 40));
        struct Unit {
            Cents m, of;
            int kind;
        };
        std::vector<Unit> units;
        for (int j = 0; j < n; ++j)
            for (Cents m = 1; m <= kinds[std::size_t(j)]; ++m)
                units.push_back({m, kinds[std::size_t(j)], j});
        // Each kind's units m = 1..k are ordered by (2m − 1) / 2k, the middle of unit m's slice,
        // compared by cross-multiplying to stay exact, with the lower kind first on a tie. For
        // kinds 1 and 3 the order is kind 1 (1/6), kind 0 (1/2 ties 3/6 and wins), then kind 1
        // twice.
        std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
            const Exact x = Exact(2 * a.m - 1) * b.of, y = Exact(2 * b.m - 1) * a.of;
            return x != y ? x < y : a.kind < b.kind;
        });
        std::vector<Cents> expected(std::size_t(n), 0);
        // count runs up to units.size() inclusive, so handing out every unit must give back kinds
        // itself.
        for (std::size_t count = 0; count <= units.size(); ++count) {
            SCOPED_TRACE(testing::Message() << "round " << round << " count " << count);
            ASSERT_EQ(PesewaShares::firstUnits(Cents(count), kinds), expected);
            if (count < units.size())
                ++expected[std::size_t(units[count].kind)];
        }
    }
}

TEST(PesewaShares, AReturnOfWholeUnitsGivesBackQuantityTimesPrice)
{
    // 1.99 with 0.10 off and 20 % on top, three sold: each one back is 1.99 of goods.
    const PesewaShares::Line line{597, 30, 113, 680, {85, 14, 14}, 0};
    // The line reads goods 597 = 3 × 199, discount 30, tax 113 and amount 680 = 597 − 30 + 113,
    // with levies 85 + 14 + 14 = 113.
    PesewaShares::Line before;
    for (int back = 1; back <= 3; ++back) {
        // returnedPart gives what back of 3 units are worth in all, with tax on top; difference
        // from the previous count gives this unit's refund.
        const PesewaShares::Line after = PesewaShares::returnedPart(line, false, back, 3);
        const PesewaShares::Line step = PesewaShares::difference(after, before);
        // Each unit returned gives back exactly 199 of goods, so the three steps sum to 597 with
        // no pesewa left over.
        EXPECT_EQ(step.goods, 199) << back;
        EXPECT_EQ(step.amount, step.goods - step.discount + step.tax);
        before = after;
    }
    // With all three back, the total given back must equal the line as sold.
    EXPECT_EQ(before, line);
}

// A few hundred baskets of every kind, each line then returned in random parts and orders.
TEST(PesewaShares, RandomBasketsAddUpAndComeBackExactly)
{
    std::mt19937 random(20261216);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const double rates[] = {0, 0.2, 0.125, 0.15};
    for (int round = 0; round < 400; ++round) {
        Basket b;
        // About a third of the baskets have tax included, and about a third of their lines are
        // weighed.
        b.included = random() % 3 == 0;
        const int n = 1 + int(random() % 8);
        for (int i = 0; i < n; ++i) {
            BasketLine l;
            l.piece = random() % 3 != 0;
            l.price = Rounding::money(uniform(0.01, l.piece ? 30 : 40));
            l.quantity = l.piece ? double(1 + random() % 5) : Rounding::quantity(uniform(0.001, 3));
            // Own discounts may reach 1.2 × the goods, so the clamp in exactBasket is exercised.
            if (random() % 3 == 0)
                l.ownDiscount = Rounding::money(uniform(0, l.price * l.quantity * 1.2));
            l.rate = rates[random() % 4];
            b.lines.push_back(l);
        }
        if (random() % 3 == 0)
            b.saleDiscount = Rounding::money(uniform(0, 20));
        if (random() % 4 == 0) {
            b.pointsRedeemed = 1 + std::int64_t(random() % 300);
            // Points are worth 0.05 each here, rounded to money.
            b.points = Rounding::money(double(b.pointsRedeemed) * 0.05);
        }
        SCOPED_TRACE(testing::Message() << "basket " << round);
        const ExactBasket basket = exactBasket(b);
        const PesewaShares::Sale shared = PesewaShares::shareSale(basket.figures, basket.lines);
        expectAddsUp(basket, shared, b);
        // Stops at the first basket that fails, so the refunds below never run on a sale that did
        // not add up.
        if (testing::Test::HasFailure())
            return;

        // Every line back in random steps, the lines taken in turn at random.
        const int m = int(shared.lines.size());
        std::vector<std::int64_t> sold(static_cast<std::size_t>(m)), back(sold.size(), 0);
        std::vector<PesewaShares::Line> given(sold.size());
        for (int i = 0; i < m; ++i) {
            // Quantities are kept in thousandths as integers so steps are exact: 2.5 becomes 2500.
            sold[std::size_t(i)] = std::llround(b.lines[std::size_t(i)].quantity * 1000);
            given[std::size_t(i)].levies.assign(shared.lines[std::size_t(i)].levies.size(), 0);
        }
        for (;;) {
            std::vector<int> open;
            for (int i = 0; i < m; ++i)
                if (back[std::size_t(i)] < sold[std::size_t(i)])
                    open.push_back(i);
            if (open.empty())
                break;
            const int i = open[random() % open.size()];
            const std::int64_t left = sold[std::size_t(i)] - back[std::size_t(i)];
            // Pieces come back in whole units of 1000 thousandths, weighed lines in any number of
            // thousandths.
            const std::int64_t unit = b.lines[std::size_t(i)].piece ? 1000 : 1;
            // A step is between 1 unit and left / unit units, never more than is left: with 3
            // pieces left it is 1000, 2000 or 3000.
            const std::int64_t step = std::min(left, unit * (1 + std::int64_t(random() % std::max<std::int64_t>(left / unit, 1))));
            const PesewaShares::Line& line = shared.lines[std::size_t(i)];
            const double soldQ = double(sold[std::size_t(i)]) / 1000;
            back[std::size_t(i)] += step;
            // after is what everything returned so far is worth, worked out from the line as sold.
            // stepBack gives this step's refund from after and what was already given, and it is
            // told when the step is the last one.
            const PesewaShares::Line after = PesewaShares::returnedPart(line, b.included, double(back[std::size_t(i)]) / 1000, soldQ);
            const PesewaShares::Line d =
                PesewaShares::stepBack(line, b.included, after, given[std::size_t(i)], back[std::size_t(i)] == sold[std::size_t(i)]);
            ASSERT_GE(d.amount, 0);
            ASSERT_GE(d.goods, 0);
            ASSERT_GE(d.discount, 0);
            ASSERT_GE(d.tax, 0);
            ASSERT_EQ(d.amount, d.goods - d.discount + (b.included ? 0 : d.tax));
            ASSERT_EQ(sumOf(d.levies), line.levies.empty() ? 0 : d.tax);
            for (Cents l : d.levies)
                ASSERT_GE(l, 0);
            if (b.lines[std::size_t(i)].piece) {
                // Each step of whole pieces gives back exactly the number of pieces × price,
                // rounded.
                ASSERT_EQ(d.goods, centsOf(double(step / 1000) * b.lines[std::size_t(i)].price));
            }
            PesewaShares::Line& g = given[std::size_t(i)];
            // Adds this step into the running total given back for the line.
            g = PesewaShares::Line{g.goods + d.goods, g.discount + d.discount, g.tax + d.tax, g.amount + d.amount, g.levies, g.points + d.points};
            for (std::size_t j = 0; j < d.levies.size(); ++j)
                g.levies[j] += d.levies[j];
            // All of the line's refunds so far give back its amount in proportion, rounded once;
            // a pesewa over where the tax would otherwise have come back the wrong way.
            ASSERT_GE(g.amount - after.amount, 0);
            ASSERT_LE(g.amount - after.amount, 1);
            // Goods and discount have no such slack and must equal after's exactly.
            ASSERT_EQ(g.goods, after.goods);
            ASSERT_EQ(g.discount, after.discount);
        }
        // Once every line is fully back, the sum of its steps must be exactly the line as sold.
        for (int i = 0; i < m; ++i)
            ASSERT_EQ(given[std::size_t(i)], shared.lines[std::size_t(i)]) << "line " << i << " came back as it was sold";
    }
}
