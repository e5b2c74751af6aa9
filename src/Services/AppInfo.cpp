/*
 * Decides whether one dotted version string is newer than another by reading each into integer
 * pieces and comparing the pieces from left to right.
 */
#include "Services/AppInfo.h"

#include <QStringList>
#include <vector>

namespace {

// Splits on dots and drops empty pieces, so "2..4" reads as [2, 4]. A piece that does not parse as
// an integer, such as "4b", becomes 0.
std::vector<qint64> versionPieces(const QString& version)
{
    std::vector<qint64> pieces;
    for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        pieces.push_back(ok ? n : 0);
    }
    return pieces;
}

} // namespace

namespace AppInfo {

bool isVersion(const QString& version, const QString& newerThan)
{
    const auto a = versionPieces(version);
    const auto b = versionPieces(newerThan);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace AppInfo
