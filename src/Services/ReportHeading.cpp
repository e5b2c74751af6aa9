/*
 * Builds the text that heads an exported report. current takes the business name, address and
 * phone from the settings, or only the product name when none are given, and adds the active
 * store's name, the period and the present time. generatedLine and contactLine join their
 * non-empty parts with a middle dot.
 */
#include "Services/ReportHeading.h"

#include "Models/AppSettings.h"
#include "Utilities/Clock.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Brand.h"

namespace {

// This is the same separator the PDF footer joins its parts with.
const QString separator = QStringLiteral(" · ");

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
        // Without settings, the address and phone stay empty, so contactLine is empty too.
        h.businessName = Brand::productName();
    }
    if (activeMarket)
        h.storeName = activeMarket->name;
    h.period = period;
    // The time is taken from Clock when the heading is built, not when it is written out.
    h.generatedAt = Clock::now();
    return h;
}

QString ReportHeading::formatGeneratedAt(const QDateTime& instant)
{
    return DateHelpers::abbreviatedDateTime(instant);
}

QString ReportHeading::generatedLine() const
{
    QStringList parts;
    // The first store's registry name says nothing useful on a report.
    if (storeName && !storeName->isEmpty() && *storeName != businessName && *storeName != QStringLiteral("Default Market"))
        parts << QStringLiteral("Store: ") + *storeName;
    // The generated part is always present. Example: store "Osu" under a different business name
    // gives "Store: Osu · Generated …".
    parts << QStringLiteral("Generated ") + formatGeneratedAt(generatedAt);
    return parts.join(separator);
}

QString ReportHeading::contactLine() const
{
    QStringList parts;
    // Empty parts are skipped, so no separator dangles. With neither part the line is empty, which
    // the PDF heading takes as no contact line.
    if (!addressLine.isEmpty())
        parts << addressLine;
    if (!phoneNumber.isEmpty())
        parts << phoneNumber;
    return parts.join(separator);
}
