#pragma once

#include <QString>
#include <optional>

// Reading numbers that people type, independent of the process locale.
namespace DecimalInput {

// A decimal number with "." as the decimal point: an optional sign, digits with an optional
// fraction (".5" and "5." read too) and an optional exponent ("1e3"). The whole text must be the
// number: no blanks, no grouping, no trailing junk. NaN, infinity, hexadecimal and results too
// large for a double give none.
std::optional<double> read(const QString& text);

// The text with spaces and tabs removed from both ends (line breaks stay).
QString trimSpacesAndTabs(const QString& text);

} // namespace DecimalInput
