#include "Services/PinRules.h"

#include "Utilities/Graphemes.h"

#include <QList>

namespace PinRules {

bool isValid(const QString& pin)
{
    if (pin.isEmpty())
        return false;
    const std::vector<QStringView> characters = Graphemes::split(pin);
    for (QStringView character : characters) {
        // One code point (possibly a surrogate pair) of a numeric category, in any script.
        const auto codePoints = character.toUcs4();
        if (codePoints.size() != 1 || !QChar::isNumber(codePoints.front()))
            return false;
    }
    return characters.size() >= 4 && characters.size() <= 6;
}

} // namespace PinRules
