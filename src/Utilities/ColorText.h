#pragma once

#include <QColor>
#include <QString>

// Colours kept as text ("#1E6FD9"): product-type colours, category colours.
namespace ColorText {

// "#" and two upper-case hex digits per RGB component; alpha is ignored.
QString toHex(const QColor& color);

// Reads a colour text leniently, never failing: surrounding white space and every "#" are
// dropped, then the start of the rest is read as a hex number (an optional "0x", then hex
// digits up to the first other character). When a number was read and the rest is exactly six
// characters long, the number's low 24 bits are red, green and blue; anything else gives
// systemGrey(). So " #8e8e93 " and "##1E6FD9" read as colours, "#FFF" and "zzzzzz" as grey.
QColor fromHex(const QString& text);

// The neutral grey shown for a colour text that cannot be read.
QColor systemGrey();

} // namespace ColorText
