/*
 * Checks a PIN's length, 4 to 6, then each character against the ASCII 0–9 range.
 */
#include "Services/PinRules.h"

namespace PinRules {

bool isValid(const QString& pin)
{
    if (pin.size() < 4 || pin.size() > 6)
        return false;
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace PinRules
