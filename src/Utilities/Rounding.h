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

// Money rounded to cents, as a whole number of cents, so sums and comparisons of money are exact
// (50 + 49.99 is 9999 cents, not 100.00). Not a number gives 0; beyond 1e15 in size the value is
// cut to ±1e15 before it is converted.
std::int64_t cents(double value);

// Two amounts of money that round to the same cents (a typed price that is the catalogue's).
inline bool sameCents(double a, double b) { return cents(a) == cents(b); }

// What was handed over covers what is due when, both in whole cents, it falls short by no more
// than a cent: 9.985 and 9.99 cover 10.00, 9.98 does not.
inline bool coversWithinACent(double paid, double due) { return cents(paid) >= cents(due) - 1; }

} // namespace Rounding
