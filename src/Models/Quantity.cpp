/*
 * Formats quantities as locale-free text and checks them against a selling unit. Both use the
 * three-decimal rounding of Rounding::quantity, so what is shown and what is checked agree.
 */
#include "Models/Quantity.h"

#include "Utilities/DecimalText.h"
#include "Utilities/Rounding.h"

#include <cmath>

QString Quantity::format(double quantity)
{
    if (std::isnan(quantity))
        return QStringLiteral("nan");
    if (std::isinf(quantity))
        return quantity < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    const double r = Rounding::quantity(quantity);
    // The shortest form of the rounded value has no trailing zeros and at most three decimals.
    const auto d = DecimalText::shortest(r);
    // A negative value that rounds to zero has no digits left, so no minus is written; −0.0004
    // reads "0".
    const bool negative = d.negative && !d.digits.empty();
    return (negative ? QStringLiteral("-") : QString()) + QString::fromStdString(DecimalText::positional(d));
}

QString Quantity::enterMessage(SellingUnit unit)
{
    if (SellingUnits::allowsFractions(unit))
        return QStringLiteral("Enter an amount in ") + SellingUnits::shortName(unit) + QStringLiteral(", e.g. 2.5.");
    return QStringLiteral("Enter a whole number.");
}

bool Quantity::fitsUnit(double quantity, SellingUnit unit)
{
    if (!std::isfinite(quantity))
        return false;
    if (SellingUnits::allowsFractions(unit))
        return true;
    const double rounded = Rounding::quantity(quantity);
    // 2.9996 rounds to 3 and fits a whole unit; 2.5 does not.
    return rounded == std::trunc(rounded);
}

QString Quantity::format(double quantity, SellingUnit unit)
{
    const QString s = SellingUnits::shortName(unit);
    return s.isEmpty() ? format(quantity) : format(quantity) + QLatin1Char(' ') + s;
}
