#pragma once

#include <string>

// Decimal digits of a double as a person reads it: its shortest round-tripping form. Rounding and
// formatting work on these digits so that 2.675 is treated as 2.675, not as 2.67499999...
namespace DecimalText {

// value = (negative ? -1 : 1) * 0.d1d2...dn * 10^pointPos; digits has no leading or trailing
// zeros and is empty for zero.
struct Digits {
    bool negative = false;
    std::string digits;
    int pointPos = 0;
};

enum class Half { awayFromZero, toEven };

// The shortest decimal form of a finite value.
Digits shortest(double value);
// Rounded to `places` decimals (may be negative: tens, hundreds...).
Digits rounded(const Digits& d, int places, Half half);
double toDouble(const Digits& d);
// The magnitude in positional notation, with at least `minDecimals` decimals and "," between
// groups of three whole digits when asked. No sign.
std::string positional(const Digits& d, int minDecimals = 0, bool grouping = false);
// A finite value rounded half away from zero to exactly `places` decimals, "-" before it when it
// does not round to zero, no grouping: 12.5 -> "12.50", -3 -> "-3.00", 2.675 -> "2.68".
std::string fixed(double value, int places);

} // namespace DecimalText
