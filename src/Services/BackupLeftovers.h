#pragma once

#include <QString>

class FileIO;
class MarketRegistry;

// The work files of backups, restores and print jobs, and what an interrupted one (a killed
// process, a power cut) leaves of them. Each is named so that it is recognisably ours and guarded
// by a lock file while a running copy uses it; what no running copy holds is removed at the next
// start-up (and the backups' before each backup). A registered store and a finished backup are
// never touched:
// - the snapshot of a backup: a folder "dravik-backup-XXXXXX" in the temporary folder, with its
//   lock "work.lock" inside;
// - the archive being written: "<backup name>.mvtbackup.partial" beside the backups, with its
//   lock "<…>.partial.lock";
// - a store being restored: "<UUID>.store" in the Markets folder, with its store lock and the
//   mark "<UUID>.store.restoring" until it is registered;
// - the files of a print job (a receipt's PDF holds the business, the items and the customer): a
//   folder "dravik-print-XXXXXX" in the temporary folder, with its lock "work.lock" inside
//   (WorkFolder).
// - a file being saved whole (OutputFile::replace): ".<name>.<hex>.saving" beside it, in the data
//   folder (the copy of the list of stores) and the settings folder; it takes no lock.
// A work file without a lock file (made by an older version) counts as left over once nothing
// has touched it for ten minutes.
namespace BackupLeftovers {

inline const QString kSnapshotPrefix = QStringLiteral("dravik-backup-");
inline const QString kPrintPrefix = QStringLiteral("dravik-print-");
inline const QString kSnapshotLock = QStringLiteral("work.lock");
inline const QString kPartialSuffix = QStringLiteral(".partial");
inline const QString kRestoringSuffix = QStringLiteral(".restoring");

// The lock of a backup file being written.
QString partialLock(const QString& partialFile);
// The mark of a store file being restored.
QString restoringMark(const QString& storeFile);

// Each returns how many leftovers it removed; one that cannot be removed is logged and kept.
int removeSnapshots(const QString& tempFolder, FileIO& io);
int removePrintFolders(const QString& tempFolder, FileIO& io);
int removePartialBackups(const QString& backupFolder, FileIO& io);
int removeUnfinishedRestores(const MarketRegistry& registry, FileIO& io);
int removeUnfinishedSaves(const QString& folder, FileIO& io);

} // namespace BackupLeftovers
