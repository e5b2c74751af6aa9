#include "Services/ReportHeading.h"

#include "Models/AppSettings.h"
#include "Utilities/Clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

const QString separator = QStringLiteral(" · ");

// Qt has no abbreviated date style; derive one from the locale's long date by dropping the
// weekday and shortening the month name ("dddd, MMMM d, yyyy" -> "MMM d, yyyy").
QString abbreviatedDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("[,.\\s]*d{4}[,.]?\\s*"));
    pattern.remove(weekday);
    static const QRegularExpression longMonth(QStringLiteral("M{4}"));
    pattern.replace(longMonth, QStringLiteral("MMM"));
    pattern = pattern.trimmed();
    return pattern.isEmpty() ? locale.dateFormat(QLocale::ShortFormat) : pattern;
}

} // namespace

ReportHeading ReportHeading::current(const AppSettings* settings, const std::optional<QString>& period,
                                     const std::optional<MarketInfo>& activeMarket)
{
    ReportHeading h;
    if (settings) {
        h.businessName = settings->businessName();
        h.addressLine = settings->addressLine();
        h.phoneNumber = settings->phoneNumber();
    } else {
        h.businessName = QStringLiteral("Merovant");
    }
    if (activeMarket)
        h.storeName = activeMarket->name;
    h.period = period;
    h.generatedAt = Clock::now();
    return h;
}

QString ReportHeading::formatGeneratedAt(const QDateTime& instant)
{
    const QLocale locale;
    const QDateTime local = instant.toLocalTime();
    return locale.toString(local.date(), abbreviatedDatePattern(locale)) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString ReportHeading::generatedLine() const
{
    QStringList parts;
    // The first store's registry name says nothing useful on a report.
    if (storeName && !storeName->isEmpty() && *storeName != businessName && *storeName != QStringLiteral("Default Market"))
        parts << QStringLiteral("Store: ") + *storeName;
    parts << QStringLiteral("Generated ") + formatGeneratedAt(generatedAt);
    return parts.join(separator);
}

QString ReportHeading::contactLine() const
{
    QStringList parts;
    if (!addressLine.isEmpty())
        parts << addressLine;
    if (!phoneNumber.isEmpty())
        parts << phoneNumber;
    return parts.join(separator);
}
