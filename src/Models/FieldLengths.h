#pragma once

#include <QtGlobal>

// The longest text each catalogue field takes, in UTF-16 code units (a line edit's maximum
// length counts the same way, and so no text is longer in characters). The editors' fields stop
// there and the product import refuses a longer cell, so no screen lists a name it cannot draw.
namespace FieldLengths {

constexpr qsizetype productName = 200;
constexpr qsizetype sku = 64;
constexpr qsizetype barcode = 64;
constexpr qsizetype categoryName = 100;
constexpr qsizetype supplierName = 200;
constexpr qsizetype taxGroupName = 100;
// A word picked from a short list (a type, a unit, yes or no) and a number as text.
constexpr qsizetype choiceWord = 32;
constexpr qsizetype numberText = 64;

} // namespace FieldLengths
