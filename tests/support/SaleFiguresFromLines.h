#pragma once

// A test sale's figures as the checkout records them from its lines: each summed over the lines
// and rounded to cents once.

#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Utilities/Rounding.h"

inline void setSaleFiguresFromLines(Sale& sale)
{
    double gross = 0, discounts = 0, tax = 0, total = 0;
    for (const SaleItem* line : sale.items()) {
        gross += line->grossAmount();
        discounts += line->lineDiscount();
        tax += line->taxAmount();
        total += line->lineTotal();
    }
    sale.setSubtotal(Rounding::money(gross));
    sale.setLineDiscountTotal(Rounding::money(discounts));
    sale.setTaxTotal(Rounding::money(tax));
    sale.setTotal(Rounding::money(total));
}
