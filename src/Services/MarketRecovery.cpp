/*
 * Finds store files in the data folder that the list of stores does not name and builds entries
 * for them. unlistedStores looks first at the default store's file, then at each allowed
 * "<UUID>.store" in Markets. For each file it tests the SQLite header, reads the business name and
 * backup folder read-only with readFacts, and asks identityFromBackups for an id that the store's
 * own backups agree on. Entries found earlier in the same pass count as taken, so no two entries
 * end up with one id.
 */
#include "Services/MarketRecovery.h"

#include "Models/AppSettings.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteGuards.h"
#include "Services/BackupError.h"
#include "Services/BackupInfo.h"
#include "Services/BackupLeftovers.h"
#include "Services/MarketRegistry.h"
#include "Services/ServicesLog.h"
#include "Services/StoreBackupService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <set>
#include <sqlite3.h>

namespace {

// A store file begins with SQLite's header; an empty or foreign file is no store to list.
bool looksLikeStore(const QString& path)
{
    QFile file(path);
    // A file shorter than 16 bytes, or one that cannot be opened, fails the comparison; the
    // header's trailing NUL is among the 16 bytes compared.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // A NULL column gives a null pointer and so an empty string.
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// Whether the file has a table (not a view or anything else) of that name.
bool hasTable(sqlite3* db, const QString& name)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray bytes = name.toUtf8();
    bool found = false;
    // A failed prepare or bind leaves found false; finalizing a null statement does nothing, so
    // cleanup runs on every path.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK)
        found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

} // namespace

namespace MarketRecovery {

StoreFacts readFacts(const QString& storeFile)
{
    StoreFacts facts;
    sqlite3* db = nullptr;
    // A file no list names may be anything: read as the store's own connections read.
    if (sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_busy_timeout(db, 2000) == SQLITE_OK && guardAgainstTheFile(db) == SQLITE_OK
        && hasTable(db, AppSettings::entityDescriptor().name)) {
        // Reads only the first row. When there is no row, or a missing column makes prepare fail,
        // the facts stay empty.
        const QByteArray sql = (QStringLiteral("SELECT ") + quotedSqlName(QStringLiteral("businessName")) + QStringLiteral(", ")
                                + quotedSqlName(QStringLiteral("backupFolderPath")) + QStringLiteral(" FROM ")
                                + quotedSqlName(AppSettings::entityDescriptor().name) + QStringLiteral(" LIMIT 1"))
                                   .toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
            facts.businessName = columnText(statement, 0);
            facts.backupFolder = columnText(statement, 1);
        }
        sqlite3_finalize(statement);
    }
    // Closed even when the open failed, since sqlite3_open_v2 may still hand back a connection;
    // closing null does nothing.
    sqlite3_close_v2(db);
    return facts;
}

std::optional<std::pair<QUuid, QString>> identityFromBackups(const QString& businessName, const QString& folder,
                                                             const std::vector<MarketInfo>& taken)
{
    // With no business name, no backup can be matched to this store.
    if (businessName.isEmpty())
        return std::nullopt;
    std::optional<BackupInfo> newest;
    std::set<QUuid> ids;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.") + StoreBackupService::kExtension}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        try {
            const BackupInfo info = StoreBackupService::read(file.absoluteFilePath());
            if (info.businessName != businessName || !info.storeID)
                continue;
            ids.insert(*info.storeID);
            if (!newest || info.createdAt > newest->createdAt)
                newest = info;
        } catch (const BackupError& e) {
            qCInfo(lcServices).noquote() << "Not read for a lost store's id:" << file.absoluteFilePath() << "-" << e.message();
        }
    }
    // Zero ids, or backups of this business that name two stores, give none, and the store keeps a
    // fresh id.
    if (ids.size() != 1)
        return std::nullopt;
    const QUuid id = *ids.begin();
    // An id already listed, or given to another file earlier in this pass, is refused so two
    // entries never share one.
    if (std::any_of(taken.begin(), taken.end(), [&](const MarketInfo& m) { return m.id == id; }))
        return std::nullopt;
    // newest is set here: the single id came from a matching backup, and that backup also set
    // newest.
    return std::make_pair(id, newest->storeName);
}

std::vector<MarketInfo> unlistedStores(const MarketRegistry& registry, const std::vector<MarketInfo>& listed, const QDateTime& now,
                                       const QString& documents)
{
    std::set<QString> names;
    for (const MarketInfo& m : listed)
        names.insert(m.storeFileName);
    std::vector<MarketInfo> found;
    const auto add = [&](const QString& path, const QString& fileName, const QString& fallbackName) {
        if (!looksLikeStore(path)) {
            qCWarning(lcServices).noquote() << "A file in the data folder that no store lists is not a store and stays unlisted:" << path;
            return;
        }
        const StoreFacts facts = readFacts(path);
        // found is added so that a second unlisted file cannot claim the id a first one already
        // took from the same backups.
        std::vector<MarketInfo> taken = listed;
        taken.insert(taken.end(), found.begin(), found.end());
        // The settings' backup folder counts only when it names an existing folder; otherwise the
        // default folder under documents is searched.
        const QString backups = !facts.backupFolder.isEmpty() && QFileInfo(facts.backupFolder).isDir()
            ? facts.backupFolder
            : StoreBackupService::defaultFolder(documents);
        // The default store is named Default Market; any other starts with its business name. The
        // fresh id stands unless the backups give one.
        MarketInfo market{QUuid::createUuid(), fallbackName.isEmpty() ? facts.businessName : fallbackName, fileName, now.toUTC()};
        if (const auto known = identityFromBackups(facts.businessName, backups, taken)) {
            market.id = known->first;
            if (!known->second.isEmpty())
                market.name = known->second;
        }
        if (market.name.isEmpty())
            market.name = QStringLiteral("Recovered Store");
        qCWarning(lcServices).noquote() << "A store file that the list of stores did not name is listed again as" << market.name << ":" << path;
        found.push_back(market);
    };
    // Checked first, so the default store comes before the Markets files in the result, which then
    // follow in name order.
    if (names.count(MarketRegistry::kDefaultStoreFileName) == 0 && QFileInfo::exists(registry.defaultStoreLocation()))
        add(registry.defaultStoreLocation(), MarketRegistry::kDefaultStoreFileName, MarketRegistry::kDefaultMarketName);
    const QDir markets(registry.marketsDirectory());
    for (const QFileInfo& file : markets.entryInfoList({QStringLiteral("*.store")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString fileName = file.fileName();
        // Only names like "<UUID>.store" are taken, so stray files and files already listed are
        // passed over.
        if (!MarketRegistry::isAllowedStoreFileName(fileName) || fileName == MarketRegistry::kDefaultStoreFileName || names.count(fileName) > 0)
            continue;
        // A restore not finished yet: it registers its store itself, or its leftovers go.
        if (QFileInfo::exists(BackupLeftovers::restoringMark(file.absoluteFilePath())))
            continue;
        add(file.absoluteFilePath(), fileName, QString());
    }
    return found;
}

} // namespace MarketRecovery
