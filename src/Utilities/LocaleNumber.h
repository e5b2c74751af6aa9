#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Numbers typed into and shown in form fields, in the user's locale (its decimal mark and
// digits), as every field the program fills uses them. Fields never show grouping: what a field
// shows reads back through the one reader, which refuses grouped thousands (and so "1.000" for 1
// where the locale writes a decimal comma).
namespace LocaleNumber {

// The typed text as a number, through DecimalInput::readTyped; none for blank text, grouped
// thousands, junk, NaN, infinity, or a magnitude above the bound (a typo of that size is refused
// rather than stored).
std::optional<double> parse(const QString& text, const QLocale& locale = QLocale(), double maxMagnitude = 1e12);
// Exactly `decimals` decimals, rounded half away from zero on the decimal value; no grouping.
QString fixed(double value, int decimals, const QLocale& locale = QLocale());
// At most `maxDecimals` decimals, trailing zeros dropped; no grouping.
QString upTo(double value, int maxDecimals, const QLocale& locale = QLocale());
// At least `minDecimals` and at most `maxDecimals` decimals, trailing zeros beyond the least
// dropped; no grouping: 4.5 -> "4.50", 4.3333 -> "4.3333" for a cost.
QString between(double value, int minDecimals, int maxDecimals, const QLocale& locale = QLocale());

} // namespace LocaleNumber
