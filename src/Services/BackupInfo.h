#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// The manifest of a backup: what it holds, by whom and where it was made.
struct BackupInfo {
    QString storeName;
    QString businessName;
    QDateTime createdAt;
    QString appVersion;
    QString schemaVersion;
    qint64 productCount = 0;
    qint64 saleCount = 0;
    QString platform;
    // The registry id of the store that was backed up, so that clean-ups only ever touch that
    // store's backups. Absent in backups that did not record it.
    std::optional<QUuid> storeID;

    bool operator==(const BackupInfo& other) const = default;

    // One JSON object, pretty-printed with sorted keys; "CreatedAt" in ISO 8601, UTC, whole
    // seconds.
    QByteArray toJson() const;
    // None when a required key is missing or of the wrong type, or "CreatedAt" is not an ISO 8601
    // date-time in UTC to whole seconds with "Z". Unknown keys are ignored. The names and the version
    // texts are cleaned.
    static std::optional<BackupInfo> fromJson(const QByteArray& json);

    static constexpr qsizetype kNameLimit = 100;
    // A name from a backup as it may be shown and registered: without control, line-break and
    // direction characters, trimmed, at most kNameLimit characters.
    static QString cleanedName(const QString& name);
};
