#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Money shared in whole pesewas. A whole (a sale's subtotal, discounts, tax, total; a refund) is
// shared over its parts so that the parts add up to it exactly and each part is its exact share
// rounded down or up; an exact share that is already whole pesewas stays as it is. Every figure
// of a sale's lines (the cart, each form of the receipt, refunds, reports) comes from here, on
// integers, so no document has a pesewa that does not add up.
namespace PesewaShares {

using Cents = std::int64_t;
// An exact amount in fixed point: a millionth of a pesewa. Sums of these are exact, so a line's
// goods − discount + tax is its amount to the last unit.
using Exact = __int128;
inline constexpr Exact perCent = 1000000;

// Money (a double in the currency's unit) as an exact amount, to the nearest unit.
Exact exact(double money);
inline Exact exactCents(Cents cents) { return Exact(cents) * perCent; }
// Whole pesewas as money: 1.96 for 196.
double money(Cents cents);
// quantity × price as on paper: the quantity in thousandths times the price, so 0.700 kg at 12.65
// is 8.855 exactly, where the binary product is 8.85499….
Exact product(double quantity, double price);
// An exact amount in whole pesewas, half away from zero: 8.855 is 8.86.
Cents rounded(Exact amount);
// An exact amount as money: the double nearest it.
double exactMoney(Exact amount);
// quantity × price as money: the double nearest the exact product, so rounding it to cents rounds
// the product as on paper (0.286 × 12.50 is 3.575, where the binary product is 3.57499…).
inline double productMoney(double quantity, double price) { return exactMoney(product(quantity, price)); }

// `whole` shared in proportion to the weights (negatives count as 0): each part its exact share
// rounded down, the pesewas left one each to the largest remainders (the earlier part on a tie).
// A part of weight 0 gets nothing; with no weight at all the first part takes the whole.
std::vector<Cents> share(Cents whole, const std::vector<Exact>& weights);
// `whole` shared in proportion to signed weights (a day's sales less its refunds): each part
// within a pesewa of its exact share whole × weight / Σ weights, the parts adding up to `whole`. Each
// exact share is rounded down (toward minus for a negative whole), the pesewas left one each to the
// largest remainders (the earlier part on a tie), so a negative whole reads as the mirror of its
// positive. Weights that cancel out share by their sizes; with no weight at all the first part takes
// the whole. On weights of 0 and above it gives what `share` gives.
std::vector<Cents> shareSigned(Cents whole, const std::vector<Exact>& weights);
// The same, parts of equal weight given equal parts whenever whole pesewas allow it with every part
// its exact share rounded down or up: the pesewas left go whole group by whole group, the larger
// remainder first, so two levies of one rate on the same goods read the same. Where no choice of
// whole groups meets what is left, as `shareSigned` (the earlier part takes the odd pesewa).
std::vector<Cents> shareSignedAlike(Cents whole, const std::vector<Exact>& weights);
// The same, each part at most its cap: what a part cannot take goes to the others in turn, the
// largest cap first (a refund shared over what is left of each payment).
std::vector<Cents> shareCapped(Cents whole, const std::vector<Exact>& weights, const std::vector<Cents>& caps);

// A table of exact amounts, rows × columns, signed, rounded to whole pesewas: each column adds up
// to its target, each row to its own target (when given) or else to its exact sum rounded down
// or up (and not below 0 when asked), each cell to its exact value rounded down or up, a cell of
// whole pesewas unchanged. A column whose target is more than a pesewa from its exact sum is
// scaled to it first. When no rounding meets every row and column, the side that is not given
// (`rowTargets` empty: the rows) gives way.
struct Table {
    int rows = 0;
    int columns = 0;
    std::vector<Exact> cells;  // row after row
    std::vector<Cents> columnTargets;
    std::vector<Cents> rowTargets;  // empty, or one per row
    bool rowsAtLeastZero = false;
};
std::vector<Cents> round(const Table& table);

// The first `part` of `whole` shared over `of` (quantities in thousandths), rounded once: half
// up, or half down. A part at or beyond `of` is the whole. As `part` grows the result never moves
// back, so what each step gives back (after − before) is never below 0 and the steps add up to
// the whole.
enum class Half { up, down };
Cents firstPart(Cents whole, double part, double of, Half half = Half::up);
// The first `count` of `whole` units spread over kinds by their own counts `kinds` (which add up
// to `whole`): the units taken one at a time, each kind in turn as evenly as its count allows, so
// a larger count never takes fewer of any kind and `whole` takes them all.
std::vector<Cents> firstUnits(Cents count, const std::vector<Cents>& kinds);

// A sale's figures as the checkout worked them out, in whole pesewas.
struct Figures {
    Cents subtotal = 0;
    Cents lineDiscounts = 0;
    Cents saleDiscount = 0;
    Cents pointsDiscount = 0;
    Cents tax = 0;
    Cents total = 0;
    std::int64_t pointsRedeemed = 0;
    bool taxIncluded = false;

    Cents discounts() const { return lineDiscounts + saleDiscount + pointsDiscount; }
    bool operator==(const Figures&) const = default;
};

// One line of a sale, its figures exact (unrounded).
struct Levy {
    int label = 0;  // the same label on two lines is one row of the receipt
    double weight = 0;
};
struct ExactAmounts {
    Exact goods = 0;
    Exact discount = 0;
    Exact points = 0;
    Exact tax = 0;
};
struct LineInput {
    double goods = 0;     // quantity × price
    double discount = 0;  // all taken off: its own, its share of the sale discount and of the points
    double points = 0;    // of which the points took off
    double tax = 0;
    std::vector<Levy> levies;  // the taxes its tax is made of, by their rates
    // The same amounts as the checkout works them out, exactly; when given, the doubles are not read.
    std::optional<ExactAmounts> exactAmounts{};
};

// One line's share of its sale, in whole pesewas. Its amount is goods − discount (+ tax when tax
// is on top); its levies add up to its tax; points are the redeemed points it carries.
struct Line {
    Cents goods = 0;
    Cents discount = 0;
    Cents tax = 0;
    Cents amount = 0;
    std::vector<Cents> levies;  // one per levy of its input, in order
    std::int64_t points = 0;

    bool operator==(const Line&) const = default;
};

struct Sale {
    Figures figures;  // as shared: subtotal − discounts (+ tax on top) = total
    std::vector<Line> lines;
};

// The figures made to add up: the total always holds, and the figure worked out rather than given
// carries what is missing: the tax when it is on top, else the discounts (the line discounts
// first), else the subtotal; never one that is 0 or would go below it.
Figures reconciled(Figures figures);

// The sale's figures made to add up (the total always holds; the figure worked out rather than
// given carries the pesewa: the tax when it is on top, else the discounts), then each shared over
// the lines: goods by their goods (a line sold by the piece keeps quantity × price), discounts by
// their discounts, tax by their tax, points by their points, each line's tax over its levies; the
// lines add up to the total, no line is below 0, a line without a discount or a tax has none.
// With `kept`, each line's amount and each label's levies are held to what a receipt already
// showed (they must add up to the total and the tax); the rest is shared as above. Whether they
// could be held is for the caller to check.
struct Kept {
    std::vector<Cents> lineAmounts;  // one per line
    std::vector<Cents> levyRows;     // by label; none: the levies are shared as above
};
Sale shareSale(const Figures& figures, const std::vector<LineInput>& lines, const Kept* kept = nullptr);

// What the first `returned` of `sold` units of a shared line come to: each of its parts in
// proportion, rounded once, and the whole line once all of it is back; goods are quantity × price
// where that is whole pesewas. With tax on top the amount is rounded once and the tax is what it
// leaves, so half a line gives back half of it; the tax may then move back a pesewa as `returned`
// grows, which `stepBack` keeps from any refund.
Line returnedPart(const Line& line, bool taxIncluded, double returned, double sold);
// What a refund gives back of a line (or of lines of the same goods taken together) whose earlier
// refunds gave back `given`, when all of them with this one come to `target` (a returnedPart):
// target − given, part by part, each part at least 0 and at most what is left of it. The tax is
// what the amount leaves, so where a bound holds it the amount moves with it and the line still
// adds up. With `last` (the line's last units) it is exactly the rest of every part, levy and point.
Line stepBack(const Line& whole, bool taxIncluded, const Line& target, const Line& given, bool last);
// Two lines' money together, part by part (levy by levy).
Line sum(const Line& a, const Line& b);
// What a step of returns gives back: after − before, part by part.
Line difference(const Line& after, const Line& before);
// The same money the other way, part by part: a refund records what it gives back so.
Line negated(Line line);
Figures negated(Figures figures);

} // namespace PesewaShares
