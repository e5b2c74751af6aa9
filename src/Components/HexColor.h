#pragma once

#include <QColor>
#include <QString>

// Turns a colour text such as "#1E6FD9" into a colour for display. Lenient where stored texts
// may be untidy (spaces, doubled "#", lower case); anything that is not six hex digits gives the
// neutral system grey, never an error.
namespace HexColor {

QColor color(const QString& text);
// The grey used for unreadable colour texts.
QColor systemGrey();

} // namespace HexColor
