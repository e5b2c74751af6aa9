#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// One store registered on this computer.
struct MarketInfo {
    QUuid id;
    QString name;
    // "__default__" for the first store's file at the default location; otherwise a file name
    // inside the Markets folder ("<UUID>.store").
    QString storeFileName;
    QDateTime createdAt;

    bool operator==(const MarketInfo& other) const = default;

    // Upper-case hyphenated UUID text, as the registry stores ids.
    static QString idText(const QUuid& id);
    // Strict: exactly 36 characters, 8-4-4-4-12 hex digits (either case).
    static std::optional<QUuid> parseId(const QString& text);

    // Compact JSON object, members in the order id, name, storeFileName, createdAt; createdAt as
    // seconds since 2001-01-01 00:00:00 UTC.
    QByteArray toJson() const;
    // None when a member is missing or of the wrong type, or the id is not UUID text.
    static std::optional<MarketInfo> fromJson(const QJsonObject& object);

    static double secondsSinceReferenceDate(const QDateTime& t);
    static QDateTime fromSecondsSinceReferenceDate(double seconds);
};
