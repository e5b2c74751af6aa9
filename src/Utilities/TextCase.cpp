#include "Utilities/TextCase.h"

#include <QChar>
#include <QList>
#include <algorithm>

namespace {

constexpr char32_t capitalSigma = 0x03A3;

bool isCased(char32_t c)
{
    return QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c);
}

// Marks, format characters, modifiers and the apostrophes and points that may sit inside a word.
bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x055F: case 0x05F4:
    case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFE13: case 0xFE52: case 0xFE55:
    case 0xFF07: case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// The final-sigma rule: a cased letter before it and none after it, skipping case-ignorables.
bool isFinalSigma(const QList<uint>& cps, qsizetype at)
{
    bool before = false;
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (isCaseIgnorable(cps[i]))
            continue;
        before = isCased(cps[i]);
        break;
    }
    if (!before)
        return false;
    for (qsizetype i = at + 1; i < cps.size(); ++i) {
        if (isCaseIgnorable(cps[i]))
            continue;
        return !isCased(cps[i]);
    }
    return true;
}

bool isAscii(QStringView text)
{
    // One pass without a branch per character: a search tests this on every product's texts.
    const char16_t* c = text.utf16();
    char16_t seen = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        seen |= c[i];
    return seen < 0x80;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether the ASCII text holds the lower-cased ASCII fragment, letter case aside. Qt's own
// case-insensitive search folds every character through the Unicode tables, several times slower.
bool asciiContainsLowered(QStringView text, QStringView lowered)
{
    const qsizetype m = lowered.size();
    if (m == 0)
        return true;
    const char16_t first = lowered[0].unicode();
    for (qsizetype i = 0, last = text.size() - m; i <= last; ++i) {
        if (asciiLower(text[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < m && asciiLower(text[i + k].unicode()) == lowered[k].unicode())
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

} // namespace

QString TextCase::lowercased(const QString& text)
{
    // Qt's lower-casing is the full, locale-free mapping except for the context of a final sigma.
    if (!text.contains(QChar(char16_t(capitalSigma))))
        return text.toLower();
    const QList<uint> cps = text.toUcs4();
    QString out;
    out.reserve(text.size());
    QList<uint> run;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        if (cps[i] != capitalSigma) {
            run.append(cps[i]);
            continue;
        }
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size()).toLower();
        run.clear();
        out += QChar(char16_t(isFinalSigma(cps, i) ? 0x03C2 : 0x03C3));
    }
    out += QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size()).toLower();
    return out;
}

bool TextCase::contains(const QString& text, const QString& fragment)
{
    return text.normalized(QString::NormalizationForm_C).contains(fragment.normalized(QString::NormalizationForm_C), Qt::CaseSensitive);
}

bool TextCase::containsLowered(const QString& text, const QString& loweredFragment)
{
    // Digits and signs alone (a scanned code) match only themselves, whatever the text's case.
    if (std::all_of(loweredFragment.begin(), loweredFragment.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x80 && !(u >= 'a' && u <= 'z') && !(u >= 'A' && u <= 'Z');
        }))
        return text.contains(loweredFragment);
    // For ASCII on both sides (and a fragment truly lower-cased), ignoring case is exactly
    // comparing lower-cased forms.
    const bool fragmentLowered = std::none_of(loweredFragment.begin(), loweredFragment.end(), [](QChar c) {
        return c.unicode() >= 'A' && c.unicode() <= 'Z';
    });
    if (fragmentLowered && isAscii(loweredFragment) && isAscii(text))
        return asciiContainsLowered(text, loweredFragment);
    return lowercased(text).contains(loweredFragment);
}

bool TextCase::containsIgnoringCase(const QString& text, const QString& fragment)
{
    return containsFolded(text, folded(fragment));
}

QString TextCase::folded(const QString& fragment)
{
    return lowercased(fragment).normalized(QString::NormalizationForm_C);
}

namespace {

// Appends the ASCII text lower-cased; false, appending nothing, for a text beyond ASCII.
bool appendAsciiLowered(QString& out, const QString& text)
{
    if (!isAscii(text))
        return false;
    const qsizetype at = out.size();
    out.resize(at + text.size());
    const char16_t* from = reinterpret_cast<const char16_t*>(text.utf16());
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        to[i] = asciiLower(from[i]);
    return true;
}

} // namespace

void TextCase::appendFolded(QString& out, const QString& text)
{
    if (!appendAsciiLowered(out, text))
        out += folded(text);
}

void TextCase::appendLowered(QString& out, const QString& text)
{
    if (!appendAsciiLowered(out, text))
        out += lowercased(text);
}

bool TextCase::containsFolded(const QString& text, const QString& foldedFragment)
{
    return containsFolded(QStringView(text), foldedFragment);
}

bool TextCase::containsFolded(QStringView text, const QString& foldedFragment)
{
    // An ASCII text stays ASCII lower-cased and composed, so it holds no other fragment.
    if (isAscii(text))
        return isAscii(foldedFragment) && asciiContainsLowered(text, foldedFragment);
    return folded(text.toString()).contains(foldedFragment);
}
