#include "Utilities/ColorText.h"

#include <algorithm>
#include <cmath>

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

std::optional<QColor> fromHex(const QString& text)
{
    if (text.size() != 7 || text.at(0) != QLatin1Char('#'))
        return std::nullopt;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QStringView two = QStringView(text).mid(1 + 2 * i, 2);
        for (QChar c : two)
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                  || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
                return std::nullopt;
        parts[i] = two.toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
    }
    return QColor(parts[0], parts[1], parts[2]);
}

} // namespace ColorText
