#pragma once

#include "Services/BackupReminder.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

class AppEnvironment;
class SessionStore;

// The backup reminders of the signed-in shell. Worked out when the shell appears (each sign-in),
// when another user signs in, when the last backup's time changes while they are shown, and
// after the banner's own backup; nothing else brings a dismissed banner back.
class BackupRemindersModel : public QObject {
    Q_OBJECT
public:
    BackupRemindersModel(AppEnvironment& environment, SessionStore& session, QObject* parent = nullptr);

    const std::vector<BackupReminder>& reminders() const { return m_reminders; }
    // One sentence per reminder, in order.
    QStringList lines() const;

    void refresh();
    // "Back Up Now": starts a backup (alerts and clean-up offer as always) and works the list out
    // again once it has ended. Nothing while a backup is under way.
    void backUp();
    bool isBackingUp() const;
    // The button: "Back Up Now", or "Backing up…" while a backup runs.
    QString backUpText() const;
    // Hides the reminders until the next refresh that finds some.
    void dismiss();

signals:
    void changed();

private:
    void onStoreChanged(const QStringList& types);

    AppEnvironment& m_environment;
    SessionStore& m_session;
    std::vector<BackupReminder> m_reminders;
    std::optional<QUuid> m_userID;
    std::optional<QDateTime> m_lastBackupAt;
};
