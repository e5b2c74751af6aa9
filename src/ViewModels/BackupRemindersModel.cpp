/*
 * Keeps the backup reminders for the signed-in user, and the banner's backup button. refresh reads
 * the current user and the settings from the session, remembers the user's id and the last
 * backup's time, and asks BackupHousekeeping for the reminders. A change of signed-in user, a
 * store change to the settings and the end of a banner backup can each call refresh. A change in
 * whether a backup is running only re-emits changed, so the button's text follows.
 */
#include "ViewModels/BackupRemindersModel.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupHousekeeping.h"
#include "Services/BackupProgress.h"
#include "Services/SessionStore.h"
#include "Services/StoreBackupService.h"
#include "Utilities/Clock.h"

namespace {

// The empty optional stands for nobody signed in, so it compares as a value of its own against the
// remembered id.
std::optional<QUuid> reminderUserID(const SessionStore& session)
{
    if (const User* user = session.currentUser())
        return user->id();
    return std::nullopt;
}

std::optional<QDateTime> reminderLastBackup(const SessionStore& session)
{
    if (const AppSettings* settings = session.settings())
        return settings->lastBackupAt();
    return std::nullopt;
}

} // namespace

BackupRemindersModel::BackupRemindersModel(AppEnvironment& environment, SessionStore& session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session)
{
    // A user change that ends on the same id does not refresh, so a dismissed banner stays hidden.
    connect(&m_session, &SessionStore::currentUserChanged, this, [this] {
        if (reminderUserID(m_session) != m_userID)
            refresh();
    });
    connect(&m_environment.modelContext(), &ModelContext::didChange, this, &BackupRemindersModel::onStoreChanged);
    connect(&m_environment.backupProgress(), &BackupProgress::runningChanged, this, &BackupRemindersModel::changed);
    refresh();
}

QStringList BackupRemindersModel::lines() const
{
    QStringList out;
    for (const BackupReminder& r : m_reminders)
        out << r.message();
    return out;
}

void BackupRemindersModel::refresh()
{
    m_userID = reminderUserID(m_session);
    m_lastBackupAt = reminderLastBackup(m_session);
    m_reminders = BackupHousekeeping::reminders(m_session.currentUser(), m_session.settings(), Clock::now(),
                                                StoreBackupService::defaultFolder(m_environment.documentsFolder()), m_environment.fileIO());
    emit changed();
}

bool BackupRemindersModel::isBackingUp() const { return m_environment.backupProgress().isRunning(); }

QString BackupRemindersModel::backUpText() const { return isBackingUp() ? BackupProgress::text() : QStringLiteral("Back Up Now"); }

void BackupRemindersModel::backUp()
{
    // A press while any backup is running, from anywhere, is ignored.
    if (isBackingUp())
        return;
    // The completion refreshes whatever the outcome; the text it is given is not used.
    BackupActions::backUpNow(m_environment, true, true, this, [this](const std::optional<QString>&) { refresh(); });
}

void BackupRemindersModel::dismiss()
{
    // With nothing shown there is nothing to hide, and no signal is sent.
    if (m_reminders.empty())
        return;
    m_reminders.clear();
    emit changed();
}

// Only changes naming the settings entity count, and only when the last backup's time differs from
// the one remembered. The time is remembered even while the banner is dismissed, so a later
// settings save that leaves it alone does not count as a new backup.
void BackupRemindersModel::onStoreChanged(const QStringList& types)
{
    if (!types.contains(AppSettings::entityDescriptor().name))
        return;
    const auto last = reminderLastBackup(m_session);
    if (last == m_lastBackupAt)
        return;
    m_lastBackupAt = last;
    // A backup made elsewhere clears the overdue line of a banner on screen; a dismissed banner
    // stays hidden.
    if (!m_reminders.empty())
        refresh();
}
