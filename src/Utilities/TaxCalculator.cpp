#include "Utilities/TaxCalculator.h"

#include "Utilities/Rounding.h"

#include <algorithm>

CartCalculation TaxCalculator::calculate(const std::vector<LineInput>& lines, double saleDiscount, bool taxInclusive)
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
    const double effectiveSaleDiscount = std::min(std::max(saleDiscount, 0.0), netSum);

    double gross = 0, lineDiscounts = 0, taxable = 0, tax = 0;
    result.lines.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double net = nets[i];
        double share = 0, lineTaxable = net;
        if (netSum > 0) {
            share = effectiveSaleDiscount * (net / netSum);
            lineTaxable = std::max(net - share, 0.0);
        }
        const double rate = lines[i].taxRate;
        const double lineTax = taxInclusive ? rate * lineTaxable / (1 + rate) : rate * lineTaxable;
        const double lineTotal = taxInclusive ? lineTaxable : lineTaxable + lineTax;

        result.lines.push_back({Rounding::money(lines[i].grossAmount), Rounding::money(discounts[i]), Rounding::money(share),
                                Rounding::money(lineTaxable), Rounding::money(lineTax), Rounding::money(lineTotal)});
        gross += lines[i].grossAmount;
        lineDiscounts += discounts[i];
        taxable += lineTaxable;
        tax += lineTax;
    }
    result.subtotal = Rounding::money(gross);
    result.lineDiscountTotal = Rounding::money(lineDiscounts);
    result.saleDiscount = Rounding::money(effectiveSaleDiscount);
    result.pointsDiscount = 0;
    result.taxTotal = Rounding::money(tax);
    result.total = Rounding::money(taxInclusive ? taxable : taxable + tax);
    return result;
}
