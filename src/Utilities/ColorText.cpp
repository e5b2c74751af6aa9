#include "Utilities/ColorText.h"

#include "Utilities/Graphemes.h"
#include "Utilities/Palette.h"

#include <algorithm>
#include <cmath>

namespace {

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Reads a hex number from the start of the text the way a text scanner does: white space
// before it is skipped, "0x" may lead, and a "0" followed by "0x" without digits still reads
// as the number 0. False when there is no digit at all.
bool scanHex(const QString& text, quint64& value)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    value = 0;
    if (i < text.size() && text.at(i) == QLatin1Char('0')) {
        // The leading zero is a digit in its own right.
        ++i;
        if (i + 1 < text.size() && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X')) && hexDigit(text.at(i + 1)) >= 0)
            ++i;
    } else if (i >= text.size() || hexDigit(text.at(i)) < 0) {
        return false;
    }
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text.at(i));
        if (d < 0)
            break;
        // Only the low 24 bits are used; keep shifting without overflowing.
        value = ((value << 4) | quint64(d)) & 0xFFFFFFFFFFFFull;
    }
    return true;
}


} // namespace

namespace ColorText {

QString toHex(const QColor& color)
{
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        rgb = color;
    // Components are ×255 with halves away from zero (0.5 -> 128); out-of-range ones are clamped.
    auto part = [](float f) {
        const double v = std::round(double(f) * 255.0);
        return int(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 255.0));
    };
    return QStringLiteral("#%1%2%3")
        .arg(part(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(part(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(part(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor systemGrey() { return Palette::grey(); }

QColor fromHex(const QString& text)
{
    QString rest = text.trimmed();
    rest.remove(QLatin1Char('#'));
    quint64 value = 0;
    if (!scanHex(rest, value) || Graphemes::count(rest) != 6)
        return systemGrey();
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace ColorText
