#pragma once

#include "Utilities/ColorText.h"

#include <QColor>
#include <QString>

// Colour texts for display; the rule itself lives in ColorText so that view models and
// services read colour texts the same way.
namespace HexColor {

// ColorText::fromHex: never fails, grey for an unreadable text.
inline QColor color(const QString& text) { return ColorText::fromHex(text); }
inline QColor systemGrey() { return ColorText::systemGrey(); }

} // namespace HexColor
