/*
 * Builds the two kinds of notice through named constructors that fill only their kind's fields,
 * and turns each into its sentence.
 */
#include "Services/BackupReminder.h"

BackupReminder BackupReminder::overdue(std::optional<int> days, int limit)
{
    BackupReminder r;
    r.kind = Kind::overdue;
    r.days = days;
    r.limit = limit;
    return r;
}

BackupReminder BackupReminder::folderUnavailable(const QString& path, const QString& fallback)
{
    BackupReminder r;
    r.kind = Kind::folderUnavailable;
    r.path = path;
    r.fallback = fallback;
    return r;
}

QString BackupReminder::message() const
{
    if (kind == Kind::folderUnavailable)
        return QStringLiteral("The backup folder \"%1\" can't be reached — is the USB drive plugged in? Until it is, backups are saved in \"%2\".")
            .arg(path, fallback);
    // An overdue notice without a day count gets its own sentence, whatever its limit.
    if (!days)
        return QStringLiteral("This store has never been backed up.");
    // Only a count of exactly one drops the plural: 1 gives "1 day ago", while 0 or 2 give "days".
    return QStringLiteral("The last backup was %1 day%2 ago (the reminder is set to %3).")
        .arg(*days)
        .arg(*days == 1 ? QString() : QStringLiteral("s"))
        .arg(limit);
}
