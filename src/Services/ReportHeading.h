#pragma once

#include "Services/MarketInfo.h"

#include <QDateTime>
#include <QString>
#include <optional>

class AppSettings;

// The lines above an exported table: whose figures, which period, when they were produced.
struct ReportHeading {
    QString businessName;
    QString addressLine;
    QString phoneNumber;
    std::optional<QString> storeName;
    std::optional<QString> period;
    QDateTime generatedAt;

    // Business details from the settings ("Merovant" and empty texts without a record), the
    // active store's name (pass the registry's activeMarket()), the given period and now.
    static ReportHeading current(const AppSettings* settings, const std::optional<QString>& period,
                                 const std::optional<MarketInfo>& activeMarket);

    // "Store: <name> · Generated <date, time>", or only the generated part.
    QString generatedLine() const;
    // The address and the telephone number that are set, joined with " · ".
    QString contactLine() const;

    // The abbreviated date and short time of the user's locale, e.g. "Jan 5, 2025, 3:04 PM".
    static QString formatGeneratedAt(const QDateTime& instant);

    bool operator==(const ReportHeading& other) const = default;
};
