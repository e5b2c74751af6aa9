#include "Services/BackupInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace {

std::optional<qint64> manifestCount(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QByteArray BackupInfo::toJson() const
{
    // A JSON object keeps its keys sorted.
    QJsonObject o;
    o.insert(QStringLiteral("StoreName"), storeName);
    o.insert(QStringLiteral("BusinessName"), businessName);
    o.insert(QStringLiteral("CreatedAt"), createdAt.toUTC().toString(Qt::ISODate));
    o.insert(QStringLiteral("AppVersion"), appVersion);
    o.insert(QStringLiteral("SchemaVersion"), schemaVersion);
    o.insert(QStringLiteral("ProductCount"), double(productCount));
    o.insert(QStringLiteral("SaleCount"), double(saleCount));
    o.insert(QStringLiteral("Platform"), platform);
    if (storeID)
        o.insert(QStringLiteral("StoreID"), storeID->toString(QUuid::WithoutBraces).toUpper());
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<BackupInfo> BackupInfo::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    BackupInfo info;
    for (auto [key, field] : {std::pair{"StoreName", &info.storeName}, std::pair{"BusinessName", &info.businessName},
                              std::pair{"AppVersion", &info.appVersion}, std::pair{"SchemaVersion", &info.schemaVersion},
                              std::pair{"Platform", &info.platform}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        *field = v.toString();
    }
    const QJsonValue created = o.value(QStringLiteral("CreatedAt"));
    if (!created.isString())
        return std::nullopt;
    info.createdAt = QDateTime::fromString(created.toString(), Qt::ISODate);
    if (!info.createdAt.isValid())
        return std::nullopt;
    info.createdAt = info.createdAt.toUTC();
    const auto products = manifestCount(o.value(QStringLiteral("ProductCount")));
    const auto sales = manifestCount(o.value(QStringLiteral("SaleCount")));
    if (!products || !sales)
        return std::nullopt;
    info.productCount = *products;
    info.saleCount = *sales;
    const QJsonValue id = o.value(QStringLiteral("StoreID"));
    if (id.isString()) {
        const QUuid uuid = QUuid::fromString(id.toString());
        if (!uuid.isNull())
            info.storeID = uuid;
    }
    return info;
}
