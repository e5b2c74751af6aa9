#pragma once

#include <QString>

class QCollator;

// Name order as a file manager shows it: the user's language, letter case ignored, runs of digits
// by their value ("Item 9" before "Item 10"). A bare "C" locale sorts by the language-neutral order.
namespace LocalizedOrder {

// The collator of this order for the running language, made once per language (for sort keys).
const QCollator& collator();
// Below, equal to or above zero, like a comparison function.
int compare(const QString& a, const QString& b);
inline bool less(const QString& a, const QString& b) { return compare(a, b) < 0; }
// The same text but for letter case, under the user's language.
bool sameIgnoringCase(const QString& a, const QString& b);

} // namespace LocalizedOrder
