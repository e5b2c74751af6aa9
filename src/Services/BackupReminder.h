#pragma once

#include <QString>
#include <optional>

// One notice about a store's backups, with its sentence.
struct BackupReminder {
    enum class Kind { overdue, folderUnavailable };

    Kind kind = Kind::overdue;
    // overdue: days since the last backup (none when there never was one) and the period set.
    std::optional<int> days;
    int limit = 0;
    // folderUnavailable: the chosen folder, and the one backups go to meanwhile.
    QString path;
    QString fallback;

    static BackupReminder overdue(std::optional<int> days, int limit);
    static BackupReminder folderUnavailable(const QString& path, const QString& fallback);

    QString message() const;
    bool operator==(const BackupReminder& other) const = default;
};
