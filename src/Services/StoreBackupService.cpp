#include "Services/StoreBackupService.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/SqlNames.h"
#include "Persistence/SqliteFailure.h"
#include "Services/AppInfo.h"
#include "Services/BackupError.h"
#include "Services/BackupLeftovers.h"
#include "Services/MarketRegistry.h"
#include "Services/ServicesLog.h"
#include "Services/StoreFiles.h"
#include "Services/WorkFolder.h"
#include "Utilities/Brand.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/FileLock.h"
#include "Utilities/OutputFile.h"
#include "Utilities/ZipArchive.h"
#include "Utilities/ZipArchiveError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cerrno>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr qint64 kManifestLimit = 1024 * 1024;
constexpr int kBusyTimeoutMs = 5000;

bool isCutCharacter(char32_t c)
{
    switch (c) {
    case U'/': case U':': case U'\\': case U'?': case U'%': case U'*': case U'|': case U'<': case U'>': case U'"':
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        break;
    }
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isEdgeSpace(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

QString sqliteMessage(sqlite3* db, const QString& fallback)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : fallback;
}

// A second connection to a store file, closed when it goes.
class BackupConnection {
public:
    BackupConnection(const QString& path, int flags, const QByteArray& vfs)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, vfs.isEmpty() ? nullptr : vfs.constData());
        if (m_db)
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~BackupConnection() { sqlite3_close_v2(m_db); }
    bool isOpen() const { return m_rc == SQLITE_OK; }
    // The result code of the last statement that failed.
    int lastError() const { return m_lastError & 0xFF; }
    sqlite3* db() const { return m_db; }

    // The first column of the first row as text; none when the statement fails.
    std::optional<QString> firstText(const QString& sql, const std::optional<QString>& parameter = std::nullopt)
    {
        sqlite3_stmt* s = nullptr;
        m_lastError = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr);
        if (m_lastError != SQLITE_OK)
            return std::nullopt;
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(s, sqlite3_finalize);
        if (parameter) {
            const QByteArray bytes = parameter->toUtf8();
            sqlite3_bind_text(s, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            return QString();
        if (rc != SQLITE_ROW) {
            m_lastError = rc;
            return std::nullopt;
        }
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
    int m_lastError = SQLITE_OK;
};

// Checks the store and copies it, compacted and consistent, into `snapshot`, all on a
// connection of its own: nothing here touches the application's connection. `damaged` tells the
// caller that the check failed.
void snapshotStore(const QString& storeFile, const QString& snapshot, const QString& folder, FileIO& io, bool* damaged)
{
    if (!QFileInfo::exists(storeFile))
        throw BackupError::couldNotSave(folder, QStringLiteral("can't open the store"));
    BackupConnection source(storeFile, SQLITE_OPEN_READWRITE, io.sqliteVfsName());
    if (!source.isOpen())
        throw BackupError::couldNotSave(folder, sqliteMessage(source.db(), QStringLiteral("can't open the store")));
    // A damaged store would give a damaged backup, found out only when it is needed.
    const auto check = source.firstText(QStringLiteral("PRAGMA quick_check"));
    if (!check || *check != QLatin1String("ok")) {
        const int rc = source.lastError();
        if (check || rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
            if (damaged)
                *damaged = true;
            throw BackupError::couldNotSave(folder, SqliteFailure::damagedMessage(storeFile));
        }
        throw BackupError::couldNotSave(folder, sqliteMessage(source.db(), QStringLiteral("can't open the store")));
    }
    // The copy goes to the temporary folder: that is where a full disk stops it, and what is said.
    if (!source.firstText(QStringLiteral("VACUUM INTO ?1"), snapshot)) {
        const int error = source.db() ? sqlite3_system_errno(source.db()) : 0;
        const QString reason = error ? FileIO::describe(error) : sqliteMessage(source.db(), QStringLiteral("can't open the store"));
        throw BackupError::copyNotSaved(folder, reason);
    }
}

qint64 snapshotCount(BackupConnection& snapshot, const QString& sql)
{
    const auto text = snapshot.firstText(sql);
    bool ok = false;
    const qint64 n = text ? text->toLongLong(&ok) : 0;
    return ok ? n : 0;
}

BackupInfo manifestFor(const StoreBackupService::Prepared& prepared, const QString& snapshot, const QDateTime& now)
{
    BackupInfo info;
    info.storeName = prepared.storeName;
    info.businessName = prepared.businessName;
    info.createdAt = now.toUTC();
    info.appVersion = AppInfo::kVersion;
    info.schemaVersion = POSSchema::all().versionText();
    info.platform = AppInfo::kPlatform;
    info.storeID = prepared.storeID;
    // Counted in the copy: history is never loaded for it.
    BackupConnection copy(snapshot, SQLITE_OPEN_READONLY, {});
    if (copy.isOpen()) {
        info.productCount = snapshotCount(copy, QStringLiteral("SELECT count(*) FROM ") + quotedSqlName(Product::entityDescriptor().name));
        info.saleCount = snapshotCount(copy, QStringLiteral("SELECT count(*) FROM ") + quotedSqlName(Sale::entityDescriptor().name)
                                                 + QStringLiteral(" WHERE ") + quotedSqlName(QStringLiteral("refundOfSaleID"))
                                                 + QStringLiteral(" IS NULL"));
    }
    return info;
}

bool pathTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The archive's members are listed and every CRC checked.
void readBack(const QString& backupFile)
{
    if (ZipArchive::entryNames(backupFile) != QStringList{StoreBackupService::kStoreMember, StoreBackupService::kManifestMember})
        throw ZipArchiveError(ZipArchiveError::Kind::corrupt);
    ZipArchive::verify(backupFile);
}

// The store file is locked by the caller while it is checked.
void checkRestoredStore(const QString& storeFile)
{
    QFile file(storeFile);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw BackupError::notABackup();
    file.close();
    try {
        ModelContainer::Options options;
        options.untrusted = true;
        options.lock = false;
        auto container = ModelContainer::open(storeFile, POSSchema::all(), options);
        ModelContext& context = container->mainContext();
        if (context.count<AppSettings>() < 1 || context.count<User>() < 1)
            throw BackupError::notABackup();
    } catch (const StoreError&) {
        throw BackupError::notABackup();
    }
}

QString restoredName(const BackupInfo& info, MarketRegistry& registry)
{
    // The name was cleaned when the manifest was read; nothing may be left of it.
    const QString name = info.storeName.isEmpty() ? QStringLiteral("Store") : info.storeName;
    const QString wanted = name.toLower();
    for (const MarketInfo& m : registry.allMarkets())
        if (m.name.toLower() == wanted)
            return name + QStringLiteral(" (restored ")
                + QLocale(QStringLiteral("en_US_POSIX")).toString(info.createdAt.toLocalTime(), QStringLiteral("MMM d")) + QLatin1Char(')');
    return name;
}

// An empty file that marks a store as still being restored; `made` is set once it exists.
void makeMark(const QString& path, FileIO& io, bool& made)
{
    int fd = -1;
    if (int error = io.openForWriting(path, true, fd))
        throw FileIOError(FileIO::describe(error), error);
    made = true;
    if (int error = io.close(fd))
        throw FileIOError(FileIO::describe(error), error);
}

} // namespace

QString StoreBackupService::defaultFolder(const QString& base)
{
    const QString current = QDir(base).filePath(Brand::productName() + QStringLiteral(" Backups"));
    const QString older = QDir(base).filePath(QStringLiteral("Halvorn POS Backups"));
    if (pathTaken(current))
        return current;
    if (pathTaken(older))
        return older;
    return current;
}

QString StoreBackupService::fileName(const QString& storeName, const QDateTime& at)
{
    QStringList pieces;
    QString piece;
    for (uint code : storeName.toUcs4()) {
        const char32_t c = code;
        if (isCutCharacter(c)) {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += QString::fromUcs4(&c, 1);
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QList<uint> cleaned = pieces.join(QLatin1Char('_')).toUcs4();
    while (!cleaned.isEmpty() && isEdgeSpace(cleaned.front()))
        cleaned.removeFirst();
    while (!cleaned.isEmpty() && isEdgeSpace(cleaned.back()))
        cleaned.removeLast();
    QString name = QString::fromUcs4(reinterpret_cast<const char32_t*>(cleaned.constData()), cleaned.size());
    if (name.isEmpty())
        name = QStringLiteral("Store");
    const QString stamp = QLocale::c().toString(at.toLocalTime(), QStringLiteral("yyyy-MM-dd HHmm"));
    return name + QLatin1Char(' ') + stamp + QLatin1Char('.') + kExtension;
}

QString StoreBackupService::uniqueURL(const QString& proposed)
{
    if (!pathTaken(proposed))
        return proposed;
    const QFileInfo info(proposed);
    const QString base = info.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(kExtension));
        if (!pathTaken(candidate))
            return candidate;
    }
}

StoreBackupService::Prepared StoreBackupService::prepareBackup(const Source& source, const QString& folder)
{
    if (source.context) {
        try {
            source.context->save();
        } catch (const StoreError& e) {
            // The copy then holds what was saved before.
            qCWarning(lcServices).noquote() << "Unsaved changes are not in this backup; saving them failed:" << e.message();
        }
    }
    if (source.storeFile.isEmpty())
        throw BackupError::couldNotSave(folder, QStringLiteral("the store's file couldn't be located."));
    Prepared prepared;
    prepared.storeFile = source.storeFile;
    prepared.storeName = source.storeName;
    prepared.businessName = source.storeName;
    prepared.storeID = source.storeID;
    if (source.context) {
        try {
            if (AppSettings* settings = source.context->first<AppSettings>())
                prepared.businessName = settings->businessName();
        } catch (const StoreError& e) {
            qCWarning(lcServices).noquote() << "The backup names the store, not the business: the settings could not be read:" << e.message();
        }
    }
    return prepared;
}

QString StoreBackupService::createBackup(const Source& source, const QString& folder, const QDateTime& now, FileIO& io)
{
    const Prepared prepared = prepareBackup(source, folder);
    bool damaged = false;
    try {
        return writeBackup(prepared, folder, now, io, &damaged);
    } catch (const BackupError&) {
        if (damaged && source.context)
            source.context->markDamaged(kDamagedByCheck);
        throw;
    }
}

QString StoreBackupService::writeBackup(const Prepared& prepared, const QString& folder, const QDateTime& now, FileIO& io, bool* damaged)
{
    // The snapshot holds the whole store: it goes into a folder only this user can read, locked
    // while it is in use so that a start-up of another copy leaves it alone.
    const WorkFolder temp(BackupLeftovers::kSnapshotPrefix);
    if (!temp.isValid())
        throw BackupError::copyNotSaved(folder, temp.errorString());
    const QString snapshot = temp.filePath(BackupLeftovers::kSnapshotPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                           + QStringLiteral(".sqlite"));
    snapshotStore(prepared.storeFile, snapshot, folder, io, damaged);

    QString partial;
    QString destination;
    std::unique_ptr<FileLock> partialLock;
    try {
        const QByteArray manifest = manifestFor(prepared, snapshot, now).toJson();
        if (const int error = io.makeFolder(folder))
            throw FileIOError(FileIO::describe(error), error);
        // What earlier backups that were stopped left here.
        BackupLeftovers::removePartialBackups(folder, io);
        destination = uniqueURL(QDir(folder).filePath(fileName(prepared.storeName, now)));
        partial = destination + BackupLeftovers::kPartialSuffix;
        partialLock = std::make_unique<FileLock>(BackupLeftovers::partialLock(partial));
        // Where no lock file can be made, writing the backup fails too, and says why.
        if (!partialLock->tryLock() && partialLock->heldElsewhere()) {
            partial.clear();
            throw FileIOError(QStringLiteral("another backup of the same name is being written."), EBUSY);
        }

        QFile copy(snapshot);
        if (!copy.open(QIODevice::ReadOnly))
            throw FileIOError(copy.errorString(), EIO);
        uchar* mapped = copy.map(0, copy.size());
        if (!mapped)
            throw FileIOError(copy.errorString(), EIO);
        {
            OutputFile out(io, partial);
            ZipArchive::write({{kStoreMember, QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), copy.size())},
                               {kManifestMember, manifest}},
                              out, now);
            out.flushToDisk();
            out.close();
        }
        copy.unmap(mapped);
        copy.close();

        // Never over another file: a name taken meanwhile moves the backup to the next free one.
        int error = io.renameNoReplace(partial, destination);
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            destination = uniqueURL(destination);
            error = io.renameNoReplace(partial, destination);
        }
        if (error)
            throw FileIOError(FileIO::describe(error), error);
        partial.clear();
        if (const int syncError = io.syncDirectory(folder))
            throw FileIOError(FileIO::describe(syncError), syncError);
        readBack(destination);
    } catch (const FileIOError& e) {
        if (!partial.isEmpty())
            io.remove(partial);
        // The system's words ("No space left on device") end as a sentence.
        throw BackupError::couldNotSave(folder, e.message().endsWith(QLatin1Char('.')) ? e.message() : e.message() + QLatin1Char('.'));
    } catch (const ZipArchiveError& e) {
        if (!partial.isEmpty())
            io.remove(partial);
        if (e.kind() == ZipArchiveError::Kind::beyondLimits)
            throw BackupError::couldNotSave(folder, QStringLiteral("the store is too large for a backup file (4 GB at most)."));
        // What was written does not read back: it must never pass for a backup.
        if (partial.isEmpty() && !destination.isEmpty())
            io.remove(destination);
        throw BackupError::couldNotSave(folder, QStringLiteral("the backup file didn't read back correctly."));
    }
    return destination;
}

BackupInfo StoreBackupService::read(const QString& backupFile)
{
    std::optional<QByteArray> manifest;
    bool hasStore = false;
    try {
        const QStringList names = ZipArchive::entryNames(backupFile);
        hasStore = names.contains(kStoreMember);
        manifest = ZipArchive::read(kManifestMember, backupFile, kManifestLimit);
    } catch (const FileIOError& e) {
        throw BackupError::couldNotRestore(e.message());
    } catch (const ZipArchiveError&) {
        throw BackupError::notABackup();
    }
    if (!manifest)
        throw BackupError::notABackup();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(*manifest, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw BackupError::notABackup();
    const QJsonValue platform = doc.object().value(QStringLiteral("Platform"));
    const QString platformText = platform.isString() ? platform.toString() : QString();
    if (platformText.compare(AppInfo::kPlatform, Qt::CaseInsensitive) != 0)
        throw BackupError::madeOnAnotherPlatform(platformText);
    if (!hasStore)
        throw BackupError::notABackup();
    auto info = BackupInfo::fromJson(*manifest);
    if (!info)
        throw BackupError::notABackup();
    return *info;
}

MarketInfo StoreBackupService::restore(const QString& backupFile, MarketRegistry& registry, FileIO& io)
{
    const BackupInfo info = read(backupFile);
    if (AppInfo::isVersion(info.appVersion, AppInfo::kVersion))
        throw BackupError::madeByNewerVersion(info.appVersion);
    // A release of this application version may still have moved the store's tables on.
    if (AppInfo::isVersion(info.schemaVersion, POSSchema::all().versionText()))
        throw BackupError::madeByNewerVersion(QStringLiteral("store version %1").arg(info.schemaVersion));

    const QString storeFileName = MarketInfo::idText(QUuid::createUuid()) + QStringLiteral(".store");
    const QString markets = registry.marketsDirectory();
    const QString storeFile = QDir(markets).filePath(storeFileName);
    // Locked and marked as ours until it is registered: a restore that is stopped leaves a store
    // that the next start-up knows to remove.
    if (const int error = io.makeFolder(markets))
        throw BackupError::couldNotRestore(QStringLiteral("the new store's folder couldn't be made: %1.").arg(FileIO::describe(error)));
    FileLock lock(ModelContainer::lockFilePath(storeFile));
    if (!lock.tryLock()) {
        // In use only while a live process holds it; otherwise the disk says why (full, read-only).
        if (lock.heldElsewhere())
            throw BackupError::couldNotRestore(QStringLiteral("the new store's file is in use."));
        throw BackupError::couldNotRestore(QStringLiteral("the new store's file couldn't be made: %1.").arg(lock.problem()));
    }
    const QString mark = BackupLeftovers::restoringMark(storeFile);
    bool marked = false;
    const auto undo = [&] {
        StoreFiles::removeAllButLock(storeFile, io);
        if (marked)
            io.remove(mark);
    };
    try {
        makeMark(mark, io, marked);
        if (const int error = io.syncDirectory(markets))
            throw FileIOError(FileIO::describe(error), error);
        if (!ZipArchive::extract(kStoreMember, backupFile, storeFile, io))
            throw BackupError::notABackup();
        checkRestoredStore(storeFile);
        if (const int error = io.syncDirectory(markets))
            throw FileIOError(FileIO::describe(error), error);
    } catch (const BackupError&) {
        undo();
        throw;
    } catch (const ZipArchiveError&) {
        undo();
        throw BackupError::notABackup();
    } catch (const DravikError& e) {
        undo();
        throw BackupError::couldNotRestore(e.message());
    }
    // Registered only once the file is complete, on disk and checked; a list that cannot be
    // written takes the store's file with it, so nothing is left half restored.
    MarketInfo restored;
    try {
        restored = registry.createMarket(restoredName(info, registry), storeFileName);
    } catch (const DravikError& e) {
        undo();
        throw BackupError::couldNotRestore(e.message());
    }
    // Left behind, the mark of a registered store is only taken away at the next start-up.
    io.remove(mark);
    return restored;
}
