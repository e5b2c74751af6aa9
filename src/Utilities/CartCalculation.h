#pragma once

#include "Utilities/PesewaShares.h"

#include <vector>

// The money of one line of a sale: its share of the sale's figures, in whole pesewas.
struct LineCalculation {
    double grossAmount = 0;
    // The line's own discount, never more than its gross amount.
    double lineDiscount = 0;
    // Its share of the sale discount and of the points.
    double saleDiscountShare = 0;
    // What tax is worked out on; with tax-inclusive prices it still holds the tax.
    double taxableAmount = 0;
    double taxAmount = 0;
    double lineTotal = 0;
    // The same in pesewas, with the line's tax by levy and the redeemed points it carries: what
    // the sale stores with the line.
    PesewaShares::Line shared;

    bool operator==(const LineCalculation&) const = default;
};

// The money of a whole sale: its lines in order and its totals, the totals rounded to cents from
// the unrounded line values and then shared over the lines, so the lines add up to them.
struct CartCalculation {
    std::vector<LineCalculation> lines;
    double subtotal = 0;
    double lineDiscountTotal = 0;
    double saleDiscount = 0;
    double pointsDiscount = 0;
    double taxTotal = 0;
    double total = 0;

    bool operator==(const CartCalculation&) const = default;
};
