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

    // What a backup takes from the open store before the copy starts.
    struct Prepared {
        QString storeFile;
        QString storeName;
        QString businessName;
        std::optional<QUuid> storeID;
    };

    // Returns the new backup file: prepareBackup and writeBackup in one go.
    static QString createBackup(const Source& source, const QString& folder, const QDateTime& now, FileIO& io);
    // On the context's thread: saves its pending changes so that the copy holds them, and reads
    // what the manifest needs from it.
    static Prepared prepareBackup(const Source& source, const QString& folder);
    // The check, the snapshot, the archive and its read-back, on connections of their own: runs
    // on any thread and touches no context. `damaged` is set when the check found the store
    // damaged; the caller then marks the open store's context damaged (kDamagedByCheck).
    static QString writeBackup(const Prepared& prepared, const QString& folder, const QDateTime& now, FileIO& io, bool* damaged = nullptr);
    static inline const QString kDamagedByCheck = QStringLiteral("the backup's integrity check failed");
    // The manifest of a backup file; changes nothing.
    static BackupInfo read(const QString& backupFile);
    // Adds the backup as a further store of the registry (not made active) and returns it. A backup
    // whose application or store version is newer than this one's is refused before anything is
    // written; an older store is brought up to this version as it is opened.
    static MarketInfo restore(const QString& backupFile, MarketRegistry& registry, FileIO& io);

    // base/"<product name> Backups", or the older base/"Halvorn POS Backups" when only that exists.
    static QString defaultFolder(const QString& base);
    // "<cleaned store name> yyyy-MM-dd HHmm.mvtbackup", the time in local time.
    static QString fileName(const QString& storeName, const QDateTime& at);
    // The proposed file, or the first free "<base> (n).mvtbackup" from n = 2 in its folder.
    static QString uniqueURL(const QString& proposed);
};
