/*
 * Turns a colour text into a QColor, falling back to a fixed grey for anything it cannot read. The
 * text is trimmed, every '#' is dropped and an optional 0x prefix is skipped. Hex digits are then
 * read up to the first other character. The six-character check counts the whole remaining text,
 * so "#FF8000" gives (255, 128, 0).
 */
#include "Components/HexColor.h"

namespace HexColor {

QColor systemGrey() { return QColor(142, 142, 147); }

QColor color(const QString& text)
{
    QString rest = text.trimmed();
    rest.remove(QLatin1Char('#'));

    // Read hex digits from the start, after an optional 0x, as a text scanner would.
    int i = 0;
    if (rest.size() >= 2 && rest.at(0) == QLatin1Char('0') && (rest.at(1) == QLatin1Char('x') || rest.at(1) == QLatin1Char('X')))
        i = 2;
    quint64 value = 0;
    int digits = 0;
    for (; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        if (d < 0)
            break;
        // Past 2^56 the value stops growing, so further digits are counted but cannot overflow the
        // 64-bit accumulator.
        if (value <= (quint64(1) << 56))
            value = value * 16 + quint64(d);
        ++digits;
    }
    // Nothing readable, or a text that is not six characters long once the '#' signs are gone,
    // gives the grey.
    if (digits == 0 || rest.size() != 6)
        return systemGrey();
    // Bits 16–23 are red, 8–15 green and 0–7 blue: 0xFF8000 gives 255, 128, 0.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace HexColor
