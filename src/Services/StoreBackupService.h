#pragma once

#include "Services/BackupInfo.h"
#include "Services/MarketInfo.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

class FileIO;
class MarketRegistry;
class ModelContext;

// Turns the open store into one backup file and a backup file back into a store.
//
// A backup is never reported before it is safe: the store is checked, copied by SQLite on a
// second connection into a private temporary folder, archived into a ".partial" file that is
// flushed to disk, moved to its final name without replacing anything, and read back (both
// members, their CRCs) before the call returns. A restore writes the new store file, flushes
// it and opens it as a file from outside (defensive mode, quick_check, a settings record and an
// account) before it is registered. Failures throw BackupError; a failed restore leaves the
// registry and the Markets folder as they were.
class StoreBackupService {
public:
    static inline const QString kStoreMember = QStringLiteral("store.sqlite");
    static inline const QString kManifestMember = QStringLiteral("manifest.json");
    static inline const QString kExtension = QStringLiteral("mvtbackup");

    // The open store to back up.
    struct Source {
        ModelContext* context = nullptr;
        // The store's database file; empty when it is not known.
        QString storeFile;
        QString storeName;
        std::optional<QUuid> storeID;
    };

    // Returns the new backup file.
    static QString createBackup(const Source& source, const QString& folder, const QDateTime& now, FileIO& io);
    // The manifest of a backup file; changes nothing.
    static BackupInfo read(const QString& backupFile);
    // Adds the backup as a further store of the registry (not made active) and returns it.
    static MarketInfo restore(const QString& backupFile, MarketRegistry& registry, FileIO& io);

    // base/"<product name> Backups", or the older base/"Halvorn POS Backups" when only that exists.
    static QString defaultFolder(const QString& base);
    // "<cleaned store name> yyyy-MM-dd HHmm.mvtbackup", the time in local time.
    static QString fileName(const QString& storeName, const QDateTime& at);
    // The proposed file, or the first free "<base> (n).mvtbackup" from n = 2 in its folder.
    static QString uniqueURL(const QString& proposed);
};
