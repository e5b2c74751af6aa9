#include "Utilities/Rounding.h"

#include "Utilities/DecimalText.h"

#include <algorithm>
#include <cmath>

double Rounding::round(double value, int places)
{
    // Beyond 1e15 a double holds no cents worth rounding.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return value;
    if (value == 0.0)
        return 0.0;
    const double r = DecimalText::toDouble(DecimalText::rounded(DecimalText::shortest(value), places, DecimalText::Half::awayFromZero));
    return r == 0.0 ? 0.0 : r;
}

std::int64_t Rounding::cents(double value)
{
    if (std::isnan(value))
        return 0;
    // Money already in whole cents (every stored amount) needs no decimal rounding: its binary
    // noise is far from a half.
    if (std::fabs(value) < 1e13) {
        const double scaled = value * 100;
        const double whole = std::nearbyint(scaled);
        if (std::fabs(scaled - whole) < 1e-6)
            return std::int64_t(whole);
        // Far from a half the binary value rounds as its decimal form does; only near one does
        // the decimal form decide (2.675 is 2.67499… in binary).
        const double fraction = scaled - std::floor(scaled);
        if (std::fabs(value) < 1e7 && std::fabs(fraction - 0.5) > 1e-6)
            return std::int64_t(std::floor(scaled + 0.5));
    }
    const double r = money(std::clamp(value, -1e15, 1e15));
    return std::int64_t(std::llround(r * 100));
}
