/*
 * Converts a store's registry entry to and from JSON. Ids are written as upper-case UUID text and
 * parsed strictly. Creation times are seconds from the reference date below. Text goes through
 * jsonString, so the written bytes always take one form. toJson and fromJson are the two ends:
 * what one writes the other reads back, with createdAt rounded to whole milliseconds.
 */
#include "Services/MarketInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kReferenceDateMs = 978307200000LL;

// A JSON string literal; "/" is escaped as "\/" as the registry has always written it.
QByteArray jsonString(const QString& text)
{
    // Serializing a one-element array and dropping its first and last bytes ("[" and "]") leaves
    // just the quoted, escaped literal. For a/b the array text is ["a/b"], the literal is "a/b",
    // and after the replace it is "a\/b".
    QByteArray encoded = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    encoded = encoded.mid(1, encoded.size() - 2);
    encoded.replace("/", "\\/");
    return encoded;
}

} // namespace

QString MarketInfo::idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> MarketInfo::parseId(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString gives a null id when it cannot parse the text, so a null result is let through
    // only for text that spells the null id itself.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

double MarketInfo::secondsSinceReferenceDate(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch() - kReferenceDateMs) / 1000.0;
}

QDateTime MarketInfo::fromSecondsSinceReferenceDate(double seconds)
{
    // Rounds to the nearest millisecond; e.g. 1.0004 seconds becomes 1000 ms after the reference
    // date.
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QByteArray MarketInfo::toJson() const
{
    QByteArray out("{\"id\":");
    out += jsonString(idText(id));
    out += ",\"name\":";
    out += jsonString(name);
    out += ",\"storeFileName\":";
    out += jsonString(storeFileName);
    out += ",\"createdAt\":";
    // Fixed notation at the shortest precision that reads back the same, so 1.5 is written 1.5,
    // with no exponent.
    out += QString::number(secondsSinceReferenceDate(createdAt), 'f', QLocale::FloatingPointShortest).toLatin1();
    out += "}";
    return out;
}

std::optional<MarketInfo> MarketInfo::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue file = object.value(QStringLiteral("storeFileName"));
    const QJsonValue created = object.value(QStringLiteral("createdAt"));
    if (!id.isString() || !name.isString() || !file.isString() || !created.isDouble())
        return std::nullopt;
    const auto parsedId = parseId(id.toString());
    const double seconds = created.toDouble();
    // The 1e13 bound keeps seconds times 1000 well inside qint64, so llround and the addition in
    // fromSecondsSinceReferenceDate cannot overflow.
    if (!parsedId || !std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return std::nullopt;
    return MarketInfo{*parsedId, name.toString(), file.toString(), fromSecondsSinceReferenceDate(seconds)};
}
