#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

// Characters as a person counts them (grapheme clusters), not UTF-16 units: a letter with its
// accent marks, or an emoji made of a surrogate pair, is one character.
namespace Graphemes {

qsizetype count(const QString& text);
std::vector<QStringView> split(const QString& text);
// Calls `visit` with each character in order until it returns false: a long text is read only as
// far as it is needed.
void forEach(const QString& text, const std::function<bool(QStringView character)>& visit);

} // namespace Graphemes
