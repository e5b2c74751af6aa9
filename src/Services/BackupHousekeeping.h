#pragma once

#include "Services/BackupReminder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <vector>

class AppSettings;
class FileIO;
class User;

// Which files of a folder are a store's backups and in which order, moving old ones to the
// Trash, whether a backup folder can be used, and the reminders an administrator sees.
namespace BackupHousekeeping {

using Reminder = BackupReminder;

// The backups of one store in the folder, newest first (later time stamp first, then the
// higher copy number). A file counts when its name is a backup file name and its manifest
// records this store's id: never by the business name, which two stores may share. Empty
// when the folder cannot be listed.
QStringList backups(const QUuid& storeID, const QString& folder);

// Moves each file to the Trash; returns how many went.
int moveToTrash(const QStringList& files, FileIO& io);

// Exists, is a folder (a link to one counts) and may be written into.
bool isReachable(const QString& path, FileIO& io);

// The notices for the signed-in user: none unless an administrator is signed in and there is
// a settings record; the unreachable folder first, then an overdue backup. Days are counted
// between local calendar days.
std::vector<Reminder> reminders(const User* user, const AppSettings* settings, const QDateTime& now, const QString& defaultFolder,
                                FileIO& io);

} // namespace BackupHousekeeping
