#pragma once

#include <QString>

// What this build of the application says about itself in its backups.
namespace AppInfo {

inline const QString kVersion = QStringLiteral("2.4.0");
// The platform a backup's manifest names; backups of other platforms are not restored here.
inline const QString kPlatform = QStringLiteral("Linux");

// Dotted versions compared piece by piece as integers; a missing piece or one that is not a
// number counts as 0. "2.10" is newer than "2.4.0"; "2.4" is not.
bool isVersion(const QString& version, const QString& newerThan);

} // namespace AppInfo
