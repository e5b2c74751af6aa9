#include "Utilities/LocaleNumber.h"

#include "Utilities/Rounding.h"

#include <cmath>

namespace LocaleNumber {

std::optional<double> parse(const QString& text, const QLocale& locale, double maxMagnitude)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > maxMagnitude)
        return std::nullopt;
    return value == 0 ? 0.0 : value;
}

QString fixed(double value, int decimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        value = 0;
    double r = Rounding::round(value, decimals);
    if (r == 0)
        r = 0; // no "-0.00"
    return locale.toString(r, 'f', decimals);
}

QString upTo(double value, int maxDecimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        value = 0;
    double r = Rounding::round(value, maxDecimals);
    if (r == 0)
        r = 0;
    return locale.toString(r, 'f', QLocale::FloatingPointShortest);
}

} // namespace LocaleNumber
