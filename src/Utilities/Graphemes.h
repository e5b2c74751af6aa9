#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// Characters as a person counts them (grapheme clusters), not UTF-16 units: a letter with its
// accent marks, or an emoji made of a surrogate pair, is one character.
namespace Graphemes {

qsizetype count(const QString& text);
std::vector<QStringView> split(const QString& text);

} // namespace Graphemes
