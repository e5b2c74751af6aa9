#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Numbers typed into and shown in form fields, in the user's locale (its decimal mark and
// digits), as the settings, rate and commission fields use them. Fields never show grouping:
// what a field shows reads back through the one reader, which refuses grouped thousands.
namespace LocaleNumber {

// The typed text as a number, through DecimalInput::readTyped; none for blank text, grouped
// thousands, junk, NaN, infinity, or a magnitude above the bound (a typo of that size is refused
// rather than stored).
std::optional<double> parse(const QString& text, const QLocale& locale = QLocale(), double maxMagnitude = 1e12);
// Exactly `decimals` decimals, rounded half away from zero on the decimal value; no grouping.
QString fixed(double value, int decimals, const QLocale& locale = QLocale());
// At most `maxDecimals` decimals, trailing zeros dropped; no grouping.
QString upTo(double value, int maxDecimals, const QLocale& locale = QLocale());

} // namespace LocaleNumber
