#include "Utilities/CSVWriter.h"

#include <QRegularExpression>

namespace {

bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@')
        || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// A number or an amount as the system writes them: a sign, a currency symbol, digits grouped by
// "," with "." before the decimals, a per cent sign. Nothing a spreadsheet could run.
bool isPlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\p{Sc}? ?(?:\d{1,3}(?:,\d{3})+|\d*)(?:\.\d+)?%?$)"));
    static const QRegularExpression digit(QStringLiteral(R"(\d)"));
    return number.match(text).hasMatch() && text.contains(digit);
}

} // namespace

namespace CSVWriter {

bool needsFormulaGuard(const QString& text)
{
    // Apostrophes already in front are kept and one more is added, so reading removes just one.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('\''))
        ++start;
    const QString rest = text.mid(start);
    return startsLikeFormula(rest) && !isPlainNumber(rest);
}

QString withoutFormulaGuard(const QString& cell)
{
    if (cell.startsWith(QLatin1Char('\'')) && needsFormulaGuard(cell.mid(1)))
        return cell.mid(1);
    return cell;
}

QString field(const QString& text)
{
    const QString guarded = needsFormulaGuard(text) ? QLatin1Char('\'') + text : text;
    // A carriage return ends the row in a spreadsheet unless the cell is quoted.
    if (!guarded.contains(QLatin1Char(',')) && !guarded.contains(QLatin1Char('"')) && !guarded.contains(QLatin1Char('\n'))
        && !guarded.contains(QLatin1Char('\r')))
        return guarded;
    QString escaped = guarded;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString line(const QStringList& cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& c : cells)
        out << field(c);
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace CSVWriter
