#pragma once

#include <cstdint>

// The one rounding rule for amounts the system works out: half away from zero, judged on the
// decimal value a person sees (2.675 -> 2.68), not on the binary double beneath it.
namespace Rounding {

// Values that are not finite or of 1e15 or more in size come back unchanged; a zero result is
// always positive zero.
double round(double value, int places);
inline double money(double value) { return round(value, 2); }
inline double quantity(double value) { return round(value, 3); }
inline double cost(double value) { return round(value, 4); }

// The value a person sees has no more than `places` decimals: 9.99 has two, 9.995 three (its
// binary form, 9.99499…, is not what is judged). Not a number: false.
inline bool hasAtMostPlaces(double value, int places) { return round(value, places) == value; }
// Money in whole cents (pesewas).
inline bool isWholeCents(double value) { return hasAtMostPlaces(value, 2); }

// Money rounded to cents, as a whole number of cents, so sums and comparisons of money are exact
// (50 + 49.99 is 9999 cents, not 100.00). Not a number gives 0; beyond 1e15 in size the value is
// cut to ±1e15 before it is converted.
std::int64_t cents(double value);

// Two amounts of money that round to the same cents (a typed price that is the catalogue's).
inline bool sameCents(double a, double b) { return cents(a) == cents(b); }

// What was handed over covers what is due: both rounded to cents, at least as many cents. So
// 49.995 covers 50.00 (it is 50.00), while 10.19 and 9.985 (9.99) fall short of 10.20 and 10.00.
inline bool covers(double paid, double due) { return cents(paid) >= cents(due); }

} // namespace Rounding
