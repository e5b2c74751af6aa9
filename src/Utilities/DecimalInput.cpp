#include "Utilities/DecimalInput.h"

#include "Utilities/Rounding.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape before converting, so that from_chars never sees anything it would read
// differently ("inf", "nan", hexadecimal) or stop early on.
bool hasDecimalShape(const std::string& s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t whole = 0, fraction = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++whole;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++fraction;
    }
    if (whole + fraction == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == s.size();
}

} // namespace

std::optional<double> DecimalInput::read(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const std::string s = text.toStdString();
    if (!hasDecimalShape(s))
        return std::nullopt;
    // from_chars takes no leading "+".
    const char* first = s.data() + (s.front() == '+' ? 1 : 0);
    const char* last = s.data() + s.size();
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString DecimalInput::trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString DecimalInput::groupedThousandsMessage() { return groupedThousandsMessage(QLocale()); }

QString DecimalInput::groupedThousandsMessage(const QLocale& locale, int exampleDecimals)
{
    // The example reads back through this reader in the same locale: no grouping in it.
    QLocale ungrouped(locale);
    ungrouped.setNumberOptions(ungrouped.numberOptions() | QLocale::OmitGroupSeparator);
    return QStringLiteral("Type the amount without thousands separators, like ") + ungrouped.toString(1000.0, 'f', std::max(exampleDecimals, 0))
        + QStringLiteral(".");
}

QString DecimalInput::tooManyDecimalsMessage() { return tooManyDecimalsMessage(QLocale()); }

QString DecimalInput::tooManyDecimalsMessage(const QLocale& locale)
{
    QLocale ungrouped(locale);
    ungrouped.setNumberOptions(ungrouped.numberOptions() | QLocale::OmitGroupSeparator);
    return QStringLiteral("Type the amount in whole pesewas, with at most two decimals, like ") + ungrouped.toString(10.5, 'f', 2)
        + QStringLiteral(".");
}

QString DecimalInput::Typed::message(const QString& fieldMessage) const
{
    if (isGroupedThousands())
        return thousandsMessage.isEmpty() ? groupedThousandsMessage() : thousandsMessage;
    if (hasTooManyDecimals())
        return thousandsMessage.isEmpty() ? tooManyDecimalsMessage() : thousandsMessage;
    return fieldMessage;
}

namespace {

// The only single character of a locale's mark, or none when it is longer.
QChar typedSingleMark(const QString& mark) { return mark.size() == 1 ? mark.at(0) : QChar(); }

// The text in ASCII: the locale's digits, signs and decimal mark as "0"-"9", "-", "+" and ".",
// and every character that groups digits (blanks, apostrophes, the locale's own) as a blank.
// Anything else outside ASCII stays and makes the text unreadable.
QString typedPlainText(const QString& text, const QLocale& locale)
{
    const QChar zero = typedSingleMark(locale.zeroDigit());
    const QChar minus = typedSingleMark(locale.negativeSign());
    const QChar plus = typedSingleMark(locale.positiveSign());
    const QChar point = typedSingleMark(locale.decimalPoint());
    const QChar group = typedSingleMark(locale.groupSeparator());
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!zero.isNull() && zero != QLatin1Char('0') && c.unicode() >= zero.unicode() && c.unicode() <= zero.unicode() + 9)
            out += QLatin1Char(char('0' + (c.unicode() - zero.unicode())));
        else if (c == minus || c == QChar(0x2212))
            out += QLatin1Char('-');
        else if (c == plus)
            out += QLatin1Char('+');
        else if (c == point && c != QLatin1Char(','))
            out += QLatin1Char('.');
        else if (c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x00A0) || c == QChar(0x202F)
                 || c == QChar(0x2009) || (c == group && c != QLatin1Char(',') && c != QLatin1Char('.')))
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

// Digits grouped by threes behind a first group of one to three, with one grouping character
// used throughout, then perhaps decimals and an exponent.
const QRegularExpression& typedGroupedShape()
{
    static const QRegularExpression shape(QStringLiteral(
        "^[+-]?[1-9][0-9]{0,2}(?<groups>(?<g>[ ,.])[0-9]{3}(?:\\k<g>[0-9]{3})*)(?<tail>[.,][0-9]*)?(?:[eE][+-]?[0-9]+)?$"));
    return shape;
}

bool typedGroupsThousands(const QString& plain, bool localeWritesComma)
{
    const QRegularExpressionMatch m = typedGroupedShape().match(plain);
    if (!m.hasMatch())
        return false;
    const QChar g = m.captured(u"g").at(0);
    const bool oneGroup = m.capturedLength(u"groups") == 4 && !m.hasCaptured(u"tail");
    // One mark before three digits is the decimal mark only when it is the locale's own ("99.995"
    // tendered where "." is the decimal point, "1,500" kg where "," is). Otherwise it groups, in
    // every field: "1.000" where "," is the decimal mark means a thousand, never 1.
    const QChar localeMark = localeWritesComma ? QLatin1Char(',') : QLatin1Char('.');
    return !(oneGroup && g == localeMark);
}

} // namespace

DecimalInput::Typed DecimalInput::readTyped(const QString& text, Field field) { return readTyped(text, field, QLocale()); }

DecimalInput::Typed DecimalInput::readTyped(const QString& text, Field field, const QLocale& locale)
{
    const QString trimmed = trimSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return {std::nullopt, Typed::Fault::blank};
    QString plain = typedPlainText(trimmed, locale);
    if (typedGroupsThousands(plain, locale.decimalPoint() == QLatin1String(",")))
        return {std::nullopt, Typed::Fault::groupedThousands, groupedThousandsMessage(locale, field.places == 0 ? 0 : 2)};
    if (plain.count(QLatin1Char(',')) + plain.count(QLatin1Char('.')) > 1)
        return {std::nullopt, Typed::Fault::notANumber};
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> value = read(plain);
    if (!value) {
        // A well-formed number too large for a double ("1e400") is out of range, not junk.
        const bool wellFormed = hasDecimalShape(plain.toStdString());
        return {std::nullopt, wellFormed ? Typed::Fault::outOfRange : Typed::Fault::notANumber};
    }
    if (!(std::fabs(*value) <= field.bound))
        return {std::nullopt, Typed::Fault::outOfRange};
    if (field.refusesMorePlaces && !Rounding::hasAtMostPlaces(*value, field.places))
        return {std::nullopt, Typed::Fault::tooManyDecimals, tooManyDecimalsMessage(locale)};
    return {*value == 0 ? 0.0 : *value, Typed::Fault::none};
}
