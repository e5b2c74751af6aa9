#pragma once

#include "Utilities/CartCalculation.h"

#include <vector>

// Turns the lines of a sale into money: each line's discounts, tax and total, and the sale's
// totals. Pure arithmetic over plain numbers.
class TaxCalculator {
public:
    struct LineInput {
        // Unit price × quantity, unrounded.
        double grossAmount = 0;
        // Money off the whole line.
        double lineDiscount = 0;
        // The product's total tax rate as a fraction (0.15 for 15 %).
        double taxRate = 0;
        // The taxes the rate is made of (a label id and its rate), for the line's tax by levy.
        std::vector<PesewaShares::Levy> levies{};
    };

    // The sale-level discount (the cashier's, then the points' value) is shared over the lines by
    // their net amounts and cut to what the lines can bear. A line discount above the line's gross
    // amount counts only up to that amount, here and in every total. The sale's figures are
    // rounded to cents, made to add up (subtotal − discounts (+ tax on top) = total, the total
    // holding) and shared over the lines in whole pesewas; the redeemed points too.
    static CartCalculation calculate(const std::vector<LineInput>& lines, double saleDiscount, bool taxInclusive, double pointsValue = 0,
                                     std::int64_t pointsRedeemed = 0);
};
