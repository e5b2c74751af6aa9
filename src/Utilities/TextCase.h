#pragma once

#include <QString>

// Case-insensitive matching in the catalogue (searches, look-ups by SKU or barcode).
namespace TextCase {

// Full Unicode lower-casing without any locale: one character may become several ("İ" becomes
// "i̇"), and a capital sigma ending a word becomes "ς". Nothing is trimmed or normalised.
QString lowercased(const QString& text);

// True when the fragment occurs in the text, letter case counting, with canonically equivalent
// forms alike (an accent typed as one character or as letter plus mark). An empty fragment is
// contained in every text.
bool contains(const QString& text, const QString& fragment);
// Whether the lower-cased text holds a fragment that is already lower-cased, as a plain search
// (no normalising). Plain ASCII texts, and fragments of digits and signs alone, are compared
// without making a lower-cased copy, which keeps filtering thousands of products on every
// keystroke cheap.
bool containsLowered(const QString& text, const QString& loweredFragment);
// contains() on the lower-cased text and fragment.
bool containsIgnoringCase(const QString& text, const QString& fragment);
// The fragment as containsFolded() takes it: lower-cased, in canonically composed form.
QString folded(const QString& fragment);
// Append folded(text) or lowercased(text) to `out`: a plain ASCII text without a copy of its own,
// which keeps making the search texts of 100,000 products quick.
void appendFolded(QString& out, const QString& text);
void appendLowered(QString& out, const QString& text);
// containsIgnoringCase() for a fragment made once by folded(), for a search that tests it against
// many texts: a plain ASCII text is compared without making a lower-cased copy.
bool containsFolded(const QString& text, const QString& foldedFragment);
bool containsFolded(QStringView text, const QString& foldedFragment);

} // namespace TextCase
