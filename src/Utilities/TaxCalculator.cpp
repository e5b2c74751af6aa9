#include "Utilities/TaxCalculator.h"

#include "Utilities/Rounding.h"

#include <algorithm>

CartCalculation TaxCalculator::calculate(const std::vector<LineInput>& lines, double saleDiscount, bool taxInclusive, double pointsValue,
                                         std::int64_t pointsRedeemed)
{
    CartCalculation result;
    if (lines.empty())
        return result;

    // A discount is never more than the gross it comes off, so no line is worth less than nothing.
    std::vector<double> discounts, nets;
    discounts.reserve(lines.size());
    nets.reserve(lines.size());
    double netSum = 0;
    for (const LineInput& l : lines) {
        const double gross = std::max(l.grossAmount, 0.0);
        const double discount = std::clamp(l.lineDiscount, 0.0, gross);
        discounts.push_back(discount);
        nets.push_back(gross - discount);
        netSum += gross - discount;
    }
    const double cashier = std::max(saleDiscount, 0.0);
    const double effectiveSaleDiscount = std::min(cashier + std::max(pointsValue, 0.0), netSum);
    // The cashier's discount first; the points take what is left of what the lines can bear.
    const double cut = Rounding::money(effectiveSaleDiscount);
    const double cashierPart = std::min(cashier, cut);
    const double pointsPart = effectiveSaleDiscount > 0 ? (effectiveSaleDiscount - std::min(cashier, effectiveSaleDiscount)) : 0.0;

    double gross = 0, lineDiscounts = 0, taxable = 0, tax = 0;
    std::vector<PesewaShares::LineInput> exact;
    exact.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double net = nets[i];
        double share = 0, lineTaxable = net;
        if (netSum > 0) {
            share = effectiveSaleDiscount * (net / netSum);
            lineTaxable = std::max(net - share, 0.0);
        }
        const double rate = lines[i].taxRate;
        const double lineTax = taxInclusive ? rate * lineTaxable / (1 + rate) : rate * lineTaxable;
        const double linePoints = effectiveSaleDiscount > 0 ? share * (pointsPart / effectiveSaleDiscount) : 0.0;
        exact.push_back({std::max(lines[i].grossAmount, 0.0), discounts[i] + (net - lineTaxable), linePoints, lineTax, lines[i].levies});
        gross += lines[i].grossAmount;
        lineDiscounts += discounts[i];
        taxable += lineTaxable;
        tax += lineTax;
    }

    PesewaShares::Figures figures;
    figures.subtotal = Rounding::cents(gross);
    figures.lineDiscounts = Rounding::cents(lineDiscounts);
    figures.saleDiscount = Rounding::cents(cashierPart);
    figures.pointsDiscount = Rounding::cents(cut - cashierPart);
    figures.tax = Rounding::cents(tax);
    figures.total = Rounding::cents(taxInclusive ? taxable : taxable + tax);
    figures.pointsRedeemed = pointsRedeemed;
    figures.taxIncluded = taxInclusive;
    const PesewaShares::Sale shared = PesewaShares::shareSale(figures, exact);

    using PesewaShares::money;
    result.lines.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PesewaShares::Line& s = shared.lines[i];
        LineCalculation line;
        line.grossAmount = money(s.goods);
        // The line's own discount as far as its share of the discounts reaches; the rest is its
        // share of the sale's.
        const PesewaShares::Cents own = std::min(Rounding::cents(discounts[i]), s.discount);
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
