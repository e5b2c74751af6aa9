#include "Services/PrintingSystemText.h"

#include "Utilities/Graphemes.h"

#include <QStringView>
#include <algorithm>
#include <vector>

namespace {

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;  // variation selector 16
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kCancelTag = 0xE007F;

// Ends a line, or is one: shown as a space so that words stay apart.
bool breaksText(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// Shows nothing: every format character (direction marks and overrides, zero-width characters,
// the soft hyphen, invisible operators, annotation marks, tags, ...), the unassigned rest of the
// U+2060 block, and the Hangul fillers, letters that are drawn as nothing.
bool isInvisible(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format || (c >= 0x2060 && c <= 0x206F) || c == 0x115F || c == 0x1160 || c == 0x3164 ||
           c == 0xFFA0;
}

bool isTagLetter(char32_t c) { return c >= 0xE0020 && c < kCancelTag; }

// A pictograph that begins an emoji sequence (the blocks of Unicode's Extended_Pictographic), a
// regional indicator of a flag, or a skin tone.
bool startsEmoji(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
        {0x2194, 0x21AA}, {0x231A, 0x23FF}, {0x24C2, 0x24C2}, {0x25AA, 0x25FE}, {0x2600, 0x27BF}, {0x2934, 0x2935},
        {0x2B05, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299}, {0x1F000, 0x1FFFD},
    };
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

struct CodePoint {
    char32_t value;
    QStringView units;
};

std::vector<CodePoint> codePoints(QStringView text)
{
    std::vector<CodePoint> points;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        points.push_back({c, text.mid(i, length)});
        i += length;
    }
    return points;
}

// A pictograph with what belongs to it, a flag, or a keycap (a digit, # or * before U+20E3).
bool isEmojiSequence(const std::vector<CodePoint>& points)
{
    if (points.empty())
        return false;
    const char32_t first = points.front().value;
    if (startsEmoji(first))
        return true;
    const bool keycapBase = (first >= U'0' && first <= U'9') || first == U'#' || first == U'*';
    return keycapBase && std::any_of(points.begin(), points.end(), [](const CodePoint& p) { return p.value == kKeycap; });
}

enum class Kind { shown, breaks, hidden };

// What becomes of each code point of one character. Inside an emoji sequence a joiner between two
// of its parts, the emoji variation selector and a run of tags closed by the cancel tag (the flag
// of England) belong to it; anywhere else they are hidden like every other format character.
std::vector<Kind> kindsIn(const std::vector<CodePoint>& points)
{
    const bool emoji = isEmojiSequence(points);
    std::vector<Kind> kinds(points.size(), Kind::shown);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i].value;
        if (breaksText(c)) {
            kinds[i] = Kind::breaks;
        } else if (emoji && c == kJoiner) {
            kinds[i] = i > 0 && i + 1 < points.size() ? Kind::shown : Kind::hidden;
        } else if (c == kEmojiPresentation) {
            kinds[i] = emoji ? Kind::shown : Kind::hidden;
        } else if (emoji && isTagLetter(c) && i > 0 && !isTagLetter(points[i - 1].value)) {
            std::size_t end = i;
            while (end < points.size() && isTagLetter(points[end].value))
                ++end;
            const bool closed = end < points.size() && points[end].value == kCancelTag;
            for (std::size_t t = i; t < end; ++t)
                kinds[t] = closed ? Kind::shown : Kind::hidden;
            if (closed)
                kinds[end] = Kind::shown;
            i = closed ? end : end - 1;
        } else if (isInvisible(c)) {
            kinds[i] = Kind::hidden;
        }
    }
    return kinds;
}

// The character as shown: control characters as spaces, hidden ones left out; built only up to
// the first code point past `bound` units, so a character of any length costs no more than that.
QString shownCharacter(QStringView grapheme, qsizetype bound)
{
    const std::vector<CodePoint> points = codePoints(grapheme);
    const std::vector<Kind> kinds = kindsIn(points);
    QString out;
    for (std::size_t i = 0; i < points.size() && out.size() <= bound; ++i) {
        if (kinds[i] == Kind::breaks)
            out += QLatin1Char(' ');
        else if (kinds[i] == Kind::shown)
            out += points[i].units;
    }
    return out;
}

// A character too long to show whole: its first code points within `budget` units, without a
// joiner or tags left open at its end.
QString cutCharacter(QStringView character, qsizetype budget)
{
    QString out;
    for (const CodePoint& p : codePoints(character)) {
        if (out.size() + p.units.size() > budget)
            break;
        out += p.units;
    }
    while (!out.isEmpty()) {
        const std::vector<CodePoint> points = codePoints(out);
        const char32_t last = points.back().value;
        if (last != kJoiner && !isTagLetter(last))
            break;
        out.chop(points.back().units.size());
    }
    return out;
}

} // namespace

bool PrintingSystemText::holdsHiddenCharacters(const QString& text)
{
    bool hidden = false;
    Graphemes::forEach(text, [&hidden](QStringView grapheme) {
        const std::vector<Kind> kinds = kindsIn(codePoints(grapheme));
        hidden = std::any_of(kinds.begin(), kinds.end(), [](Kind k) { return k != Kind::shown; });
        return !hidden;
    });
    return hidden;
}

QString PrintingSystemText::shown(const QString& text)
{
    // Cleaned first, from the start only as far as a cut needs: leading blanks and hidden
    // characters take no room.
    QString cleaned;
    qsizetype characters = 0;
    bool readWhole = true;
    Graphemes::forEach(text, [&](QStringView grapheme) {
        QString character = shownCharacter(grapheme, kCharacterUnits);
        if (cleaned.isEmpty())
            character = character.trimmed();
        if (character.isEmpty())
            return true;
        cleaned += character;
        ++characters;
        readWhole = characters <= kShownLength && cleaned.size() <= kShownUnits + kCharacterUnits;
        return readWhole;
    });
    cleaned = cleaned.trimmed();
    const std::vector<QStringView> parts = Graphemes::split(cleaned);
    const auto tooLong = [](QStringView c) { return c.size() > kCharacterUnits; };
    if (readWhole && qsizetype(parts.size()) <= kShownLength && cleaned.size() <= kShownUnits && std::none_of(parts.begin(), parts.end(), tooLong))
        return cleaned;
    // Whole characters, with room for the ellipsis; a character too long to show whole is cut
    // and the text ends with it.
    const QChar ellipsis(0x2026);
    QString cut;
    qsizetype kept = 0;
    for (const QStringView character : parts) {
        const qsizetype room = kShownUnits - 1 - cut.size();
        if (kept + 1 >= kShownLength)
            break;
        if (tooLong(character)) {
            cut += cutCharacter(character, std::min(kCharacterUnits, room));
            break;
        }
        if (character.size() > room)
            break;
        cut += character;
        ++kept;
    }
    return cut.trimmed() + ellipsis;
}
