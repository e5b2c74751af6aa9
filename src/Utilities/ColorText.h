#pragma once

#include <QColor>
#include <QString>
#include <optional>

// Colours stored as text ("#1E90FF"), as category colours are.
namespace ColorText {

// "#" and two upper-case hex digits per RGB component; alpha is ignored.
QString toHex(const QColor& color);
// "#" followed by exactly six hex digits (either case); anything else gives none.
std::optional<QColor> fromHex(const QString& text);

} // namespace ColorText
