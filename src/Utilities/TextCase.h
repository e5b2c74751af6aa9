#pragma once

#include <QString>

// Case-insensitive matching in the catalogue (searches, look-ups by SKU or barcode).
namespace TextCase {

// Full Unicode lower-casing without any locale: one character may become several ("İ" becomes
// "i̇"), and a capital sigma ending a word becomes "ς". Nothing is trimmed or normalised.
QString lowercased(const QString& text);

// True when the lower-cased text contains the lower-cased fragment; an empty fragment is
// contained in every text.
bool containsIgnoringCase(const QString& text, const QString& fragment);

} // namespace TextCase
