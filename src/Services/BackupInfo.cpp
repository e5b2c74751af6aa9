/*
 * Writes and reads the JSON manifest a backup carries, and cleans the names taken from it.
 * fromJson() rejects the whole manifest unless the five text keys are strings, CreatedAt passes
 * manifestDate's strict form and both counts pass manifestCount. Only then are the texts cleaned
 * through cleanedName(). StoreID alone is optional.
 */
#include "Services/BackupInfo.h"

#include "Utilities/Graphemes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>

namespace {

std::optional<qint64> manifestCount(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers are doubles, so a count must be finite, whole and between 0 and 9e15, where
    // doubles are still exact. For example, 3.5, -1 or 1e16 each give none.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

// Only "yyyy-MM-ddTHH:mm:ssZ": UTC, whole seconds, a real date and time.
std::optional<QDateTime> manifestDate(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    const QString text = v.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    // Written back the same way, or it was no such moment (a 30 February, a 24:00).
    if (!at.isValid() || at.toUTC().toString(Qt::ISODate) != text)
        return std::nullopt;
    return at.toUTC();
}

bool isDirectionMark(char32_t c)
{
    // These are the bidirectional marks, embeddings, overrides and isolates, which can change the
    // order in which a name's text is shown.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString BackupInfo::cleanedName(const QString& name)
{
    QString kept;
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || isDirectionMark(c))
            continue;
        kept += QString::fromUcs4(&c, 1);
    }
    // Trimmed before counting, so leading and trailing spaces use none of the limit.
    kept = kept.trimmed();
    QString shortened;
    qsizetype characters = 0;
    // Counts user-perceived characters from Graphemes::split, so an emoji of several code points
    // counts once, and a name of 150 letters keeps its first 100.
    for (const QStringView character : Graphemes::split(kept)) {
        if (characters == kNameLimit)
            break;
        shortened += character;
        ++characters;
    }
    // A character heaped with marks counts once but is not shown whole: cut at code points.
    if (shortened.size() > 4 * kNameLimit) {
        // For example, 100 clusters of one letter with ten marks each (1100 UTF-16 units) are cut
        // to their first 100 code points.
        const QList<uint> points = shortened.toUcs4().first(kNameLimit);
        shortened = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    }
    // Trimmed again because the cut can end on a space.
    return shortened.trimmed();
}

QByteArray BackupInfo::toJson() const
{
    // A JSON object keeps its keys sorted.
    QJsonObject o;
    o.insert(QStringLiteral("StoreName"), storeName);
    o.insert(QStringLiteral("BusinessName"), businessName);
    o.insert(QStringLiteral("CreatedAt"), createdAt.toUTC().toString(Qt::ISODate));
    o.insert(QStringLiteral("AppVersion"), appVersion);
    o.insert(QStringLiteral("SchemaVersion"), schemaVersion);
    // Counts are stored as doubles because JSON numbers are doubles; fromJson() takes them back
    // only up to 9e15.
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
    // Each of the five text keys must be present and hold a string; anything else rejects the
    // whole manifest.
    for (auto [key, field] : {std::pair{"StoreName", &info.storeName}, std::pair{"BusinessName", &info.businessName},
                              std::pair{"AppVersion", &info.appVersion}, std::pair{"SchemaVersion", &info.schemaVersion},
                              std::pair{"Platform", &info.platform}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        *field = v.toString();
    }
    const auto created = manifestDate(o.value(QStringLiteral("CreatedAt")));
    if (!created)
        return std::nullopt;
    info.createdAt = *created;
    // The names come from a file from outside: they go into menus and the registry, and a newer
    // version's number into a message.
    info.storeName = cleanedName(info.storeName);
    info.businessName = cleanedName(info.businessName);
    info.appVersion = cleanedName(info.appVersion);
    info.schemaVersion = cleanedName(info.schemaVersion);
    const auto products = manifestCount(o.value(QStringLiteral("ProductCount")));
    const auto sales = manifestCount(o.value(QStringLiteral("SaleCount")));
    // Both counts are required; one missing or invalid count rejects the manifest.
    if (!products || !sales)
        return std::nullopt;
    info.productCount = *products;
    info.saleCount = *sales;
    // A missing, non-string, unparsable or null StoreID leaves storeID absent instead of failing,
    // so such backups are never matched by store.
    const QJsonValue id = o.value(QStringLiteral("StoreID"));
    if (id.isString()) {
        const QUuid uuid = QUuid::fromString(id.toString());
        if (!uuid.isNull())
            info.storeID = uuid;
    }
    return info;
}
