#pragma once

#include <QFont>

// The type scale of the till's sheets: a font a given factor of the base size, bold or not, and
// with digits of equal width for amounts that change as the cashier types.
namespace TillFonts {

QFont scaled(const QFont& base, double factor, bool bold = false, bool equalWidthDigits = false);

} // namespace TillFonts
