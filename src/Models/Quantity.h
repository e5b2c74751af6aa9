#pragma once

#include "Models/Enums.h"

#include <QString>

// Quantity texts: rounded to three decimals (halves away from zero), no trailing zeros, no
// grouping, the same in every locale. Whole values of any size are written in full; a value that
// is not finite reads "inf", "-inf" or "nan".
namespace Quantity {

QString format(double quantity);
// With a blank and the unit's short name, except for pieces: "1.5 kg", "3".
QString format(double quantity, SellingUnit unit);
// What a field for a quantity in the unit says when its text is no such quantity: "Enter an
// amount in kg, e.g. 2.5.", or "Enter a whole number." for a unit sold whole.
QString enterMessage(SellingUnit unit);
// Whether the quantity is one the unit is counted in: any finite amount for a unit sold by
// measure in fractions (kg, litre, metre, hour), a whole number for the others. Judged at three
// decimals, as the quantity is stored, so 2.0004 pieces are 2 and 0.001 is no piece.
bool fitsUnit(double quantity, SellingUnit unit);

} // namespace Quantity
