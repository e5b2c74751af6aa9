#pragma once

#include <QtGlobal>
#include <optional>

// Bounds for the amounts people type and callers pass. A value outside them is a typo or a
// fault, refused with the field's usual message rather than stored or multiplied further.
namespace AmountLimits {

// Money: prices, discounts, payments, floats, counts.
inline constexpr double maxMoney = 1e12;
// Quantities in a product's selling unit.
inline constexpr double maxQuantity = 1e9;
// Loyalty points.
inline constexpr qint64 maxPoints = 1'000'000'000'000LL;

// Finite and no larger than maxMoney in size.
bool isMoney(double value);
// Finite, above zero, no larger than maxQuantity, and not 0 once rounded to three places.
bool isSaleQuantity(double value);
// A whole number already floored or rounded by the caller, as points: none when it is not finite
// or lies beyond maxPoints in size, so no conversion ever overflows.
std::optional<qint64> points(double wholeNumber);
// A whole number cut to ±limit before it is converted (not a number gives 0).
qint64 clampedInteger(double wholeNumber, qint64 limit = maxPoints);

} // namespace AmountLimits
