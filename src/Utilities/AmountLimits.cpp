/*
 * Checks values against the bounds, refusing NaN and infinities before any comparison or
 * conversion to qint64.
 */
#include "Utilities/AmountLimits.h"

#include "Utilities/Rounding.h"

#include <cmath>

bool AmountLimits::isMoney(double value) { return std::isfinite(value) && std::fabs(value) <= maxMoney; }

bool AmountLimits::isSaleQuantity(double value)
{
    // The rounding test refuses a positive value too small to survive three places.
    return std::isfinite(value) && value > 0 && value <= maxQuantity && Rounding::quantity(value) > 0;
}

std::optional<qint64> AmountLimits::points(double wholeNumber)
{
    if (!std::isfinite(wholeNumber) || std::fabs(wholeNumber) > double(maxPoints))
        return std::nullopt;
    // The cast drops any fraction; callers pass whole numbers.
    return qint64(wholeNumber);
}

qint64 AmountLimits::clampedInteger(double wholeNumber, qint64 limit)
{
    if (std::isnan(wholeNumber))
        return 0;
    // The bounds are compared as doubles before the cast, because converting an out-of-range
    // double to qint64 is undefined.
    if (wholeNumber >= double(limit))
        return limit;
    if (wholeNumber <= -double(limit))
        return -limit;
    return qint64(wholeNumber);
}
