/*
 * Finds one store's backups in a folder, moves files to the Trash and works out the reminders an
 * administrator sees. backups() picks files by name pattern, confirms each by reading its manifest
 * through StoreBackupService::read, and orders them by the stamp in the name. moveToTrash() and
 * isReachable() act through FileIO. reminders() reads the chosen folder and the reminder days from
 * AppSettings.
 */
#include "Services/BackupHousekeeping.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Services/BackupError.h"
#include "Services/ServicesLog.h"
#include "Services/StoreBackupService.h"
#include "Utilities/FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace BackupHousekeeping {

QStringList backups(const QUuid& storeID, const QString& folder)
{
    // Group 1 is the date-and-time stamp (date, space, four-digit time) and group 3 the optional
    // copy number in " (n)", before the .mvtbackup extension.
    static const QRegularExpression pattern(QStringLiteral("^.* (\\d{4}-\\d{2}-\\d{2} \\d{4})( \\((\\d+)\\))?\\.mvtbackup$"));
    // With a null id no file is read at all, and the result is empty.
    if (storeID.isNull())
        return {};
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    struct Found {
        QString path;
        QString stamp;
        qint64 copy;
    };
    std::vector<Found> found;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const auto match = pattern.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        try {
            if (StoreBackupService::read(entry.absoluteFilePath()).storeID != storeID)
                continue;
        } catch (const BackupError& e) {
            // A file that does not read as a backup is never counted, so never removed.
            qCWarning(lcServices).noquote() << "Left alone in the backup folder:" << entry.absoluteFilePath() << "-" << e.message();
            continue;
        }
        bool ok = false;
        const qint64 copy = match.captured(3).toLongLong(&ok);
        // A name without " (n)" counts as copy 1, so within the same minute it sorts after " (2)".
        found.push_back({entry.absoluteFilePath(), match.captured(1), ok ? copy : 1});
    }
    // The stamps compare as text, which orders them by time because every field is zero-padded and
    // of fixed width. The stable sort keeps name order for files with equal keys.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.copy > b.copy;
    });
    QStringList paths;
    for (const Found& f : found)
        paths << f.path;
    return paths;
}

int moveToTrash(const QStringList& files, FileIO& io)
{
    int moved = 0;
    for (const QString& file : files)
        if (io.moveToTrash(file) == 0)
            ++moved;
    return moved;
}

bool isReachable(const QString& path, FileIO& io) { return !path.isEmpty() && io.isWritableFolder(path); }

std::vector<Reminder> reminders(const User* user, const AppSettings* settings, const QDateTime& now, const QString& defaultFolder,
                                FileIO& io)
{
    if (!user || !user->isAdmin() || !settings)
        return {};
    std::vector<Reminder> list;
    const QString chosen = settings->backupFolderPath().trimmed();
    if (!chosen.isEmpty() && !isReachable(chosen, io))
        list.push_back(Reminder::folderUnavailable(chosen, defaultFolder));
    const qint64 limit = settings->backupReminderDays();
    // A setting of zero or less turns the overdue reminder off.
    if (limit >= 1) {
        // Clamped only for display, e.g. a limit of 5000000 is shown as 1000000 while the age is
        // still compared with the full limit.
        const int shownLimit = int(std::min<qint64>(limit, 1000000));
        const auto last = settings->lastBackupAt();
        // No backup ever made counts as overdue, with no age to show.
        if (!last) {
            list.push_back(Reminder::overdue(std::nullopt, shownLimit));
        } else {
            // Whole local calendar days, e.g. a backup at 23:50 checked at 00:10 the next day is 1
            // day old.
            const qint64 age = last->toLocalTime().date().daysTo(now.toLocalTime().date());
            if (age >= limit)
                list.push_back(Reminder::overdue(int(std::min<qint64>(age, 1000000000)), shownLimit));
        }
    }
    return list;
}

} // namespace BackupHousekeeping
