/*
 * Fixed RGB values behind the named colours; each call builds a new QColor.
 */
#include "Utilities/Palette.h"

namespace Palette {

QColor accent() { return QColor(0x00, 0x7A, 0xFF); }
QColor error() { return QColor(0xD7, 0x00, 0x15); }
QColor warning() { return QColor(0xE0, 0x7A, 0x00); }
QColor success() { return QColor(0x1E, 0x8E, 0x3E); }
QColor grey() { return QColor(0x8E, 0x8E, 0x93); }

QColor blue() { return QColor(0x1E, 0x6F, 0xD9); }
QColor teal() { return QColor(0x0F, 0x8A, 0x7E); }
QColor purple() { return QColor(0x8E, 0x44, 0xD6); }
QColor pink() { return QColor(0xD6, 0x33, 0x84); }

// QColor::name() gives "#rrggbb", so textStyle(error()) returns "color: #d70015;".
QString textStyle(const QColor& color) { return QStringLiteral("color: %1;").arg(color.name()); }

} // namespace Palette
