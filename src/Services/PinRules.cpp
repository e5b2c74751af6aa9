#include "Services/PinRules.h"

#include <QTextBoundaryFinder>

namespace PinRules {

bool isValid(const QString& pin)
{
    if (pin.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, pin);
    int characters = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView character = QStringView(pin).mid(start, end - start);
        start = end;
        ++characters;
        // One code point (possibly a surrogate pair) of a numeric category, in any script.
        const auto codePoints = character.toUcs4();
        if (codePoints.size() != 1 || !QChar::isNumber(codePoints.front()))
            return false;
    }
    return characters >= 4 && characters <= 6;
}

} // namespace PinRules
