#include "Services/PrintingSystemText.h"

#include "Utilities/Graphemes.h"

#include <QStringView>

namespace {

// Ends a line, or is one: shown as a space so that words stay apart.
bool breaksText(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// Changes the direction of what follows, or has no width at all.
bool isInvisibleFormat(char32_t c)
{
    switch (c) {
    case 0x061C:  // Arabic letter mark
    case 0x180E:  // Mongolian vowel separator
    case 0x200B:  // zero-width space
    case 0x200C:  // zero-width non-joiner
    case 0x200D:  // zero-width joiner
    case 0x200E:  // left-to-right mark
    case 0x200F:  // right-to-left mark
    case 0x2060:  // word joiner
    case 0xFEFF:  // zero-width no-break space
        return true;
    default:
        // Embeddings and overrides (U+202A–U+202E), isolates (U+2066–U+2069), invisible operators.
        return (c >= 0x202A && c <= 0x202E) || (c >= 0x2061 && c <= 0x2069);
    }
}

// A joiner between two parts of one character (an emoji of several people, say) belongs there.
bool isJoinerWithin(QStringView grapheme, qsizetype at)
{
    return grapheme[at] == QChar(0x200D) && at > 0 && at + 1 < grapheme.size();
}

// Calls `visit(code point, hidden kind)` for each code point of each character.
template<typename Visit>
void forEachCodePoint(const QString& text, Visit visit)
{
    for (const QStringView grapheme : Graphemes::split(text)) {
        for (qsizetype i = 0; i < grapheme.size();) {
            const qsizetype start = i;
            char32_t c = grapheme[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < grapheme.size() && grapheme[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(grapheme[i], grapheme[i + 1]);
                ++i;
            }
            ++i;
            visit(grapheme.mid(start, i - start), c, breaksText(c), isInvisibleFormat(c) && !isJoinerWithin(grapheme, start));
        }
    }
}

} // namespace

bool PrintingSystemText::holdsHiddenCharacters(const QString& text)
{
    bool hidden = false;
    forEachCodePoint(text, [&hidden](QStringView, char32_t, bool breaks, bool invisible) { hidden = hidden || breaks || invisible; });
    return hidden;
}

QString PrintingSystemText::shown(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    forEachCodePoint(text, [&cleaned](QStringView codePoint, char32_t, bool breaks, bool invisible) {
        if (breaks)
            cleaned += QLatin1Char(' ');
        else if (!invisible)
            cleaned += codePoint;
    });
    cleaned = cleaned.trimmed();
    const std::vector<QStringView> characters = Graphemes::split(cleaned);
    if (qsizetype(characters.size()) <= kShownLength)
        return cleaned;
    // Whole characters only, and room for the ellipsis.
    const QStringView last = characters[std::size_t(kShownLength - 2)];
    const qsizetype end = (last.data() - cleaned.constData()) + last.size();
    return cleaned.left(end).trimmed() + QChar(0x2026);
}
