/*
 * Exercises the backup reminder model, which works out its lines when someone signs in, when
 * refresh is called and when the saved last-backup time changes. Lines are only produced for an
 * administrator who is signed in. Dismissing hides them until the next sign-in or refresh. backUp
 * makes a backup, shows its alert and then works the list out again. Signing out empties it.
 */
#include "Models/ModelTestStore.h"
#include "Services/BackupActionsHarness.h"
#include "ViewModels/BackupRemindersModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

User* reminderUser(BackupActionsHarness& h, const char* username)
{
    return h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QString::fromLatin1(username)));
}

} // namespace

TEST(BackupRemindersModel, WorkedOutAtSignInAndAfterABackupAndHiddenUntilTheNextSignIn)
{
    // The zone is pinned to UTC and the clock is fixed, so the "days ago" count does not shift
    // with the machine's local zone.
    TimeZoneGuard zone("UTC");
    FixedClock clock(kBackupNow);
    BackupActionsHarness h;
    h.session.setSettings(h.settings());
    h.settings()->setBackupReminderDays(3);
    h.settings()->setLastBackupAt(kBackupNow.addDays(-2));
    h.store.context().save();

    BackupRemindersModel model(*h.environment, h.session);
    // Nobody is signed in yet, so there are no lines, although the last backup was already 2 days
    // back.
    EXPECT_TRUE(model.lines().isEmpty());

    // Three calendar days: a reminder, once someone signs in again.
    clock.set(kBackupNow.addDays(1));
    EXPECT_TRUE(model.lines().isEmpty());
    h.session.setCurrentUser(reminderUser(h, "yaa"));
    EXPECT_TRUE(model.lines().isEmpty()) << "cashiers get no reminders";
    h.session.setCurrentUser(reminderUser(h, "kwame"));
    EXPECT_EQ(model.lines(), QStringList{QStringLiteral("The last backup was 3 days ago (the reminder is set to 3).")});

    // Dismissed: a backup made elsewhere does not bring it back.
    model.dismiss();
    EXPECT_TRUE(model.reminders().empty());
    // The changed time is saved, and processEvents delivers the change notification; the list
    // stays empty because it was dismissed.
    h.settings()->setLastBackupAt(kBackupNow.addDays(-5));
    h.store.context().save();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.reminders().empty());

    // Shown: a change of the last backup's time works the list out again.
    model.refresh();
    ASSERT_EQ(model.reminders().size(), 1u);
    h.settings()->setLastBackupAt(kBackupNow.addDays(1));
    h.store.context().save();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.reminders().empty());

    // The banner's backup: its alert, then the list again.
    h.settings()->setLastBackupAt(std::nullopt);
    h.settings()->setBackupFolderPath(h.store.dir.filePath(QStringLiteral("Unplugged")));
    h.store.context().save();
    model.refresh();
    ASSERT_EQ(model.lines().size(), 2);
    EXPECT_TRUE(model.lines()[0].startsWith(QStringLiteral("The backup folder \"") + h.store.dir.filePath(QStringLiteral("Unplugged"))));
    EXPECT_EQ(model.lines()[1], QStringLiteral("This store has never been backed up."));
    // After the backup, the "never backed up" line goes. The folder-unavailable reminder stays,
    // because the chosen folder is still missing.
    model.backUp();
    EXPECT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    ASSERT_EQ(model.reminders().size(), 1u);
    EXPECT_EQ(model.reminders()[0].kind, BackupReminder::Kind::folderUnavailable);

    // Signing out clears the reminders.
    h.session.setCurrentUser(nullptr);
    EXPECT_TRUE(model.reminders().empty());
}
