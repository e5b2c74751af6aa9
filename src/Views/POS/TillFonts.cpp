/*
 * Makes till fonts from a base font: a copy of it, or the system fixed-width font when digits must
 * line up, sized as a multiple of the base's point size.
 */
#include "Views/POS/TillFonts.h"

#include <QFontDatabase>

QFont TillFonts::scaled(const QFont& base, double factor, bool bold, bool equalWidthDigits)
{
    QFont f = equalWidthDigits ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : base;
    // The size always comes from the base, even when the fixed font replaces it. For example, a 12
    // pt base with factor 1.5 gives 18 pt.
    f.setPointSizeF(base.pointSizeF() * factor);
    f.setBold(bold);
    return f;
}
