#include "Utilities/ExactSum.h"

#include <cmath>
#include <utility>

void ExactSum::add(double x)
{
    // Each part added to x in turn: the error of that addition, exactly representable, stays as a
    // part, and x carries on with the rounded sum.
    std::size_t kept = 0;
    for (double y : m_parts) {
        if (std::abs(x) < std::abs(y))
            std::swap(x, y);
        const double high = x + y;
        const double low = y - (high - x);
        if (low != 0)
            m_parts[kept++] = low;
        x = high;
    }
    m_parts.resize(kept);
    m_parts.push_back(x);
}

double ExactSum::value() const
{
    std::size_t n = m_parts.size();
    if (n == 0)
        return 0;
    double high = m_parts[--n];
    double low = 0;
    // From the largest part down, until a sum is no longer exact.
    while (n > 0) {
        const double x = high;
        const double y = m_parts[--n];
        high = x + y;
        low = y - (high - x);
        if (low != 0)
            break;
    }
    // Halfway between two doubles, the parts below decide which way the sum rounds.
    if (n > 0 && ((low < 0 && m_parts[n - 1] < 0) || (low > 0 && m_parts[n - 1] > 0))) {
        const double y = low * 2;
        const double x = high + y;
        if (y == x - high)
            high = x;
    }
    return high;
}
