#pragma once

#include <QString>
#include <QStringList>

class FileIO;

// A store's database file and its companions: the rollback journal, the write-ahead log and its
// index, the lock file and the support folder.
namespace StoreFiles {

QStringList companions(const QString& storeFile);
// Deletes the file and its companions; a missing one counts as deleted. Never fails.
void remove(const QString& storeFile, FileIO& io);
// The same but for the lock file, for a caller that holds the lock and lets it go itself. False
// when something could not be deleted.
bool removeAllButLock(const QString& storeFile, FileIO& io);

} // namespace StoreFiles
