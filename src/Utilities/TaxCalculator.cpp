#include "Utilities/TaxCalculator.h"

#include <algorithm>
#include <cmath>

namespace {

using PesewaShares::Cents;
using PesewaShares::Exact;

// A rate times an exact amount, to the nearest unit: a rate like 0.15 is a hair off in binary, and
// the unit absorbs it, so 6.70 × 0.15 is 1.005 exactly.
Exact timesRate(Exact amount, long double factor)
{
    return static_cast<Exact>(std::roundl(static_cast<long double>(amount) * factor));
}

// `whole` shared over the weights in exact units, the parts adding up to it exactly; the units left
// over go to the last of the largest.
std::vector<Exact> sharedExactly(Exact whole, const std::vector<Exact>& weights, Exact weightSum)
{
    std::vector<Exact> out(weights.size(), 0);
    if (weights.empty() || whole == 0 || weightSum <= 0)
        return out;
    Exact given = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        out[i] = static_cast<Exact>(std::floor(static_cast<long double>(whole) * static_cast<long double>(weights[i])
                                               / static_cast<long double>(weightSum)));
        given += out[i];
        if (weights[i] >= weights[largest])
            largest = i;
    }
    out[largest] += whole - given;
    return out;
}

} // namespace

CartCalculation TaxCalculator::calculate(const std::vector<LineInput>& lines, double saleDiscount, bool taxInclusive, double pointsValue,
                                         std::int64_t pointsRedeemed)
{
    CartCalculation result;
    if (lines.empty())
        return result;

    // Every figure from the exact decimal amounts (quantity in thousandths × price), rounded once
    // to whole pesewas, so an exact half rounds the same way in the subtotal and the total.
    // A discount is never more than the gross it comes off, so no line is worth less than nothing.
    const std::size_t n = lines.size();
    std::vector<Exact> gross(n), discounts(n), nets(n);
    Exact grossSum = 0, discountSum = 0, netSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        gross[i] = std::max<Exact>(PesewaShares::exact(lines[i].grossAmount), 0);
        discounts[i] = std::clamp<Exact>(PesewaShares::exact(lines[i].lineDiscount), 0, gross[i]);
        nets[i] = gross[i] - discounts[i];
        grossSum += gross[i];
        discountSum += discounts[i];
        netSum += nets[i];
    }
    const Exact cashier = std::max<Exact>(PesewaShares::exact(saleDiscount), 0);
    const Exact points = std::max<Exact>(PesewaShares::exact(pointsValue), 0);
    const Exact effective = std::min(cashier + points, netSum);
    // The cashier's discount first; the points take what is left of what the lines can bear.
    const Cents cut = PesewaShares::rounded(effective);
    const Cents cashierPart = std::min(PesewaShares::rounded(cashier), cut);
    const Exact pointsPart = effective - std::min(cashier, effective);

    const std::vector<Exact> shares = sharedExactly(effective, nets, netSum);
    Exact taxable = 0, tax = 0;
    std::vector<PesewaShares::LineInput> exact(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Exact lineTaxable = std::max<Exact>(nets[i] - shares[i], 0);
        const long double rate = lines[i].taxRate;
        const Exact lineTax = timesRate(lineTaxable, taxInclusive ? rate / (1 + rate) : rate);
        const Exact linePoints = effective > 0 ? timesRate(shares[i], static_cast<long double>(pointsPart) / static_cast<long double>(effective)) : 0;
        PesewaShares::LineInput& in = exact[i];
        in.levies = lines[i].levies;
        in.exactAmounts = PesewaShares::ExactAmounts{gross[i], discounts[i] + (nets[i] - lineTaxable), linePoints, lineTax};
        taxable += lineTaxable;
        tax += lineTax;
    }

    PesewaShares::Figures figures;
    figures.subtotal = PesewaShares::rounded(grossSum);
    figures.lineDiscounts = PesewaShares::rounded(discountSum);
    figures.saleDiscount = cashierPart;
    figures.pointsDiscount = cut - cashierPart;
    figures.tax = PesewaShares::rounded(tax);
    figures.total = PesewaShares::rounded(taxInclusive ? taxable : taxable + tax);
    figures.pointsRedeemed = pointsRedeemed;
    figures.taxIncluded = taxInclusive;
    const PesewaShares::Sale shared = PesewaShares::shareSale(figures, exact);

    using PesewaShares::money;
    result.lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PesewaShares::Line& s = shared.lines[i];
        LineCalculation line;
        line.grossAmount = money(s.goods);
        // The line's own discount as far as its share of the discounts reaches; the rest is its
        // share of the sale's.
        const Cents own = std::min(PesewaShares::rounded(discounts[i]), s.discount);
        line.lineDiscount = money(own);
        line.saleDiscountShare = money(s.discount - own);
        line.taxableAmount = money(s.goods - s.discount);
        line.taxAmount = money(s.tax);
        line.lineTotal = money(s.amount);
        line.shared = s;
        result.lines.push_back(std::move(line));
    }
    const PesewaShares::Figures& f = shared.figures;
    result.subtotal = money(f.subtotal);
    result.lineDiscountTotal = money(f.lineDiscounts);
    result.saleDiscount = money(f.saleDiscount);
    result.pointsDiscount = money(f.pointsDiscount);
    result.taxTotal = money(f.tax);
    result.total = money(f.total);
    return result;
}
