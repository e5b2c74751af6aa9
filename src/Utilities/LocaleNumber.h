#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Numbers typed into and shown in form fields, in the user's locale (its decimal and grouping
// marks), as the product editor's price, reorder-level and commission fields use them.
namespace LocaleNumber {

// The typed text as a number; none for text with junk, NaN, infinity, or a magnitude above the
// bound (a typo of that size is refused rather than stored).
std::optional<double> parse(const QString& text, const QLocale& locale = QLocale(), double maxMagnitude = 1e12);
// Exactly `decimals` decimals, rounded half away from zero on the decimal value.
QString fixed(double value, int decimals, const QLocale& locale = QLocale());
// At most `maxDecimals` decimals, trailing zeros dropped.
QString upTo(double value, int maxDecimals, const QLocale& locale = QLocale());

} // namespace LocaleNumber
