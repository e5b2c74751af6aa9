/*
 * Formats numbers for form fields: each formatter turns NaN and infinity into 0, rounds with
 * Rounding::round to its decimal limit, turns a negative zero into 0 and prints through a copy of
 * the locale that omits group separators; parsing goes to DecimalInput.
 */
#include "Utilities/LocaleNumber.h"

#include "Utilities/DecimalInput.h"
#include "Utilities/DecimalText.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace LocaleNumber {

namespace {

QLocale localeNumberUngrouped(const QLocale& locale)
{
    QLocale out(locale);
    // Without this an English locale could print 1234.5 as "1,234.5", which parse() refuses as
    // grouped.
    out.setNumberOptions(out.numberOptions() | QLocale::OmitGroupSeparator);
    return out;
}

} // namespace

std::optional<double> parse(const QString& text, const QLocale& locale, double maxMagnitude)
{
    // Rates and settings take up to four decimals, so "12.125" is a rate and not a grouping.
    return DecimalInput::readTyped(text, DecimalInput::Field{4, maxMagnitude}, locale).value;
}

QString fixed(double value, int decimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        value = 0;
    double r = Rounding::round(value, decimals);
    if (r == 0)
        r = 0; // no "-0.00"
    return localeNumberUngrouped(locale).toString(r, 'f', decimals);
}

QString upTo(double value, int maxDecimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        value = 0;
    double r = Rounding::round(value, maxDecimals);
    if (r == 0)
        r = 0;
    // The shortest form of the rounded value: 2.5 with maxDecimals 3 prints "2.5", not "2.500".
    return localeNumberUngrouped(locale).toString(r, 'f', QLocale::FloatingPointShortest);
}

QString between(double value, int minDecimals, int maxDecimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        value = 0;
    double r = Rounding::round(value, maxDecimals);
    if (r == 0)
        r = 0;
    const DecimalText::Digits d = DecimalText::shortest(r);
    // The decimals the shortest form needs, held between the two limits: a value needing 1 decimal
    // with limits 2 and 4 is shown with 2.
    const int shown = std::clamp(int(d.digits.size()) - d.pointPos, minDecimals, maxDecimals);
    return localeNumberUngrouped(locale).toString(r, 'f', shown);
}

} // namespace LocaleNumber
