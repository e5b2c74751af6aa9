#include "Utilities/DateHelpers.h"

#include <QRegularExpression>

namespace {

// Qt's long date names the weekday; the long style people expect here does not
// ("dddd, MMMM d, yyyy" -> "MMMM d, yyyy").
QString longDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("[,.\\s]*d{4}[,.]?\\s*"));
    pattern.remove(weekday);
    pattern = pattern.trimmed();
    return pattern.isEmpty() ? locale.dateFormat(QLocale::ShortFormat) : pattern;
}

// Qt has no abbreviated date style; derive one from the long date by shortening the month name
// ("MMMM d, yyyy" -> "MMM d, yyyy").
QString abbreviatedDatePattern(const QLocale& locale)
{
    QString pattern = longDatePattern(locale);
    static const QRegularExpression longMonth(QStringLiteral("M{4}"));
    pattern.replace(longMonth, QStringLiteral("MMM"));
    return pattern;
}

// The full date without its year ("dddd, MMMM d, yyyy" -> "dddd, MMMM d"): the year with the
// separator before it and any year suffix after it ("yyyy年") goes.
QString weekdayDayMonthPattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression year(QStringLiteral("[,.\\s]*y+[^dMh\\s']*"));
    pattern.remove(year);
    static const QRegularExpression edges(QStringLiteral("^[,.\\s]+|[,\\s]+$"));
    pattern.remove(edges);
    return pattern.isEmpty() ? QStringLiteral("dddd, MMMM d") : pattern;
}

} // namespace

namespace DateHelpers {

QDateTime startOfDay(const QDate& day) { return day.startOfDay(Qt::LocalTime); }

QDateTime startOfDay(const QDateTime& instant) { return startOfDay(instant.toLocalTime().date()); }

// The next day's own start, not start + 24 h: days across a clock change are 23 or 25 hours.
QDateTime startOfNextDay(const QDate& day) { return startOfDay(day.addDays(1)); }

QDateTime startOfNextDay(const QDateTime& instant) { return startOfNextDay(instant.toLocalTime().date()); }

DayRange span(const QDateTime& start, const QDateTime& end)
{
    DayRange r{start, end};
    if (start.isValid() && end.isValid()) {
        r.startMs = start.toMSecsSinceEpoch();
        r.endMs = end.toMSecsSinceEpoch();
        r.instantsSet = true;
    }
    return r;
}

DayRange dayRange(const QDate& from, const QDate& to)
{
    const QDateTime start = startOfDay(from);
    const QDateTime end = startOfNextDay(to);
    return span(start, end < start ? start : end);
}

bool contains(const DayRange& range, const QDateTime& instant) { return range.contains(instant); }

QDateTime endOfDay(const QDateTime& instant)
{
    if (!instant.isValid())
        return instant;
    const QDateTime next = startOfNextDay(instant);
    return next.isValid() ? next.addSecs(-1) : instant;
}

QString longDate(const QDateTime& instant, const QLocale& locale)
{
    return locale.toString(instant.toLocalTime().date(), longDatePattern(locale));
}

QString abbreviatedDate(const QDateTime& instant, const QLocale& locale)
{
    return locale.toString(instant.toLocalTime().date(), abbreviatedDatePattern(locale));
}

QString weekdayDayMonth(const QDateTime& instant, const QLocale& locale)
{
    return locale.toString(instant.toLocalTime().date(), weekdayDayMonthPattern(locale));
}

QString shortTimePattern(const QLocale& locale)
{
    // Seconds go with the separator before them and any fraction after them; quoted text stays.
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted || c != QLatin1Char('s')) {
            out += c;
            continue;
        }
        if (!out.isEmpty() && (out.back() == QLatin1Char(':') || out.back() == QLatin1Char('.')))
            out.chop(1);
        while (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s'))
            ++i;
        if (i + 2 < pattern.size() && (pattern[i + 1] == QLatin1Char('.') || pattern[i + 1] == QLatin1Char(',')) && pattern[i + 2] == QLatin1Char('z')) {
            i += 2;
            while (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('z'))
                ++i;
        }
    }
    return out.trimmed().isEmpty() ? QStringLiteral("HH:mm") : out;
}

QString shortTime(const QTime& time, const QLocale& locale) { return locale.toString(time, shortTimePattern(locale)); }

QString abbreviatedDateTime(const QDateTime& instant, const QLocale& locale)
{
    const QDateTime local = instant.toLocalTime();
    return locale.toString(local.date(), abbreviatedDatePattern(locale)) + QStringLiteral(", ")
        + shortTime(local.time(), locale);
}

} // namespace DateHelpers
