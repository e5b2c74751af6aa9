#include "Services/MarketRecovery.h"

#include "Models/AppSettings.h"
#include "Persistence/SqlNames.h"
#include "Services/BackupLeftovers.h"
#include "Services/MarketRegistry.h"
#include "Services/ServicesLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <set>
#include <sqlite3.h>

namespace {

// A store file begins with SQLite's header; an empty or foreign file is no store to list.
bool looksLikeStore(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

namespace MarketRecovery {

QString businessName(const QString& storeFile)
{
    sqlite3* db = nullptr;
    QString name;
    if (sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        const QByteArray sql = (QStringLiteral("SELECT ") + quotedSqlName(QStringLiteral("businessName")) + QStringLiteral(" FROM ")
                                + quotedSqlName(AppSettings::entityDescriptor().name) + QStringLiteral(" LIMIT 1"))
                                   .toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).trimmed();
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return name;
}

std::vector<MarketInfo> unlistedStores(const MarketRegistry& registry, const std::vector<MarketInfo>& listed, const QDateTime& now)
{
    std::set<QString> names;
    for (const MarketInfo& m : listed)
        names.insert(m.storeFileName);
    std::vector<MarketInfo> found;
    const auto add = [&](const QString& path, const QString& fileName, const QString& name) {
        if (!looksLikeStore(path)) {
            qCWarning(lcServices).noquote() << "A file in the data folder that no store lists is not a store and stays unlisted:" << path;
            return;
        }
        qCWarning(lcServices).noquote() << "A store file that the list of stores did not name is listed again as" << name << ":" << path;
        found.push_back({QUuid::createUuid(), name, fileName, now.toUTC()});
    };
    if (names.count(MarketRegistry::kDefaultStoreFileName) == 0 && QFileInfo::exists(registry.defaultStoreLocation()))
        add(registry.defaultStoreLocation(), MarketRegistry::kDefaultStoreFileName, MarketRegistry::kDefaultMarketName);
    const QDir markets(registry.marketsDirectory());
    for (const QFileInfo& file : markets.entryInfoList({QStringLiteral("*.store")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString fileName = file.fileName();
        if (!MarketRegistry::isAllowedStoreFileName(fileName) || fileName == MarketRegistry::kDefaultStoreFileName ||
            names.count(fileName) > 0)
            continue;
        // A restore not finished yet: it registers its store itself, or its leftovers go.
        if (QFileInfo::exists(BackupLeftovers::restoringMark(file.absoluteFilePath())))
            continue;
        QString name = businessName(file.absoluteFilePath());
        if (name.isEmpty())
            name = QStringLiteral("Recovered Store");
        add(file.absoluteFilePath(), fileName, name);
    }
    return found;
}

} // namespace MarketRecovery
