/*
 * Drives the backup, clean-up, folder and restore flows of BackupActions against a real store
 * whose outside effects are faked by BackupActionsHarness. A test runs a flow, then reads back
 * what the fake platform recorded: alerts with their titles, text and buttons, opened URLs,
 * dialogs, relaunches and files queued for removal. It also checks the files in the backup folder
 * and the settings the flow saved. Alert answers and picked files are queued on the fake
 * beforehand and used in order, so each queue must be filled before the call that reads it. Some
 * tests swap in a held or pooled task runner to show that the copy runs away from the window's
 * thread and that its result comes back there.
 */
#include "Models/ModelTestStore.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupError.h"
#include "Services/BackupProgress.h"
#include "Services/TaskRunner.h"
#include "Services/BackupActionsHarness.h"
#include "Services/BackupTestStore.h"
#include "Services/SessionStore.h"
#include "Services/StoreFiles.h"
#include "support/FakeBackupPlatform.h"
#include "Utilities/ZipArchive.h"
#include "support/FaultyFileIO.h"
#include "support/HeldTaskRunner.h"

#include <QJsonDocument>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <set>

// Members are built in declaration order, so the zone and the clock are in force before the
// harness creates its store, and they outlive it because members are destroyed in reverse order.
class BackupActionsTest : public ::testing::Test {
protected:
    // UTC makes local time equal kBackupNow's UTC time, so the file-name stamps that the tests
    // expect line up with the clock.
    TimeZoneGuard zone{"UTC"};
    FixedClock clock{kBackupNow};
    BackupActionsHarness h;
    AppEnvironment& env() { return *h.environment; }
};

namespace {

// The tail of a failure alert when the backup folder refused the file; a failure in the temporary
// folder ends with a different hint, as the failure cases show.
const QString kBackupHint = QStringLiteral("\n\nCheck that the backup folder is available (Settings > Backup & Restore), then use Back Up Now.");

} // namespace

TEST_F(BackupActionsTest, BackUpNowRecordsTheTimeAndOffersTheFolder)
{
    // Moving the clock after kBackupNow shows that lastBackupAt takes the clock's time when the
    // backup runs, not a fixed value.
    clock.advanceSeconds(5);
    const auto file = backUpAndWait(env(), true, false);
    ASSERT_TRUE(file);
    EXPECT_EQ(QFileInfo(*file).absolutePath(), h.store.backupFolder());
    EXPECT_EQ(QFileInfo(*file).fileName(), StoreBackupService::fileName(QStringLiteral("Ama's Café — Ɔdɔ ₵"), kBackupNow));
    EXPECT_EQ(h.settings()->lastBackupAt(), kBackupNow.addSecs(5));
    // Recording the backup time leaves no unsaved changes in the store's context.
    EXPECT_FALSE(h.store.context().hasChanges());
    ASSERT_EQ(h.platform.alerts.size(), 1u);
    const Alert& done = h.platform.alerts[0];
    EXPECT_EQ(done.title, QStringLiteral("Backup complete"));
    EXPECT_EQ(done.text, QStringLiteral("Backup saved:\n") + *file);
    EXPECT_EQ(done.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Show in File Manager")}));
    // No answer was queued, so "Show in File Manager" was not chosen and nothing was opened.
    EXPECT_TRUE(h.platform.opened.isEmpty());

    // Not announced: nothing shown; "Show in File Manager" opens the folder.
    h.platform.alerts.clear();
    // With announce false, a successful backup puts up no alert; the file is still returned to the
    // caller.
    EXPECT_TRUE(backUpAndWait(env(), false, true));
    EXPECT_TRUE(h.platform.alerts.empty());
    // Answer index 1 picks the second button, "Show in File Manager", so the backup folder is
    // opened.
    h.platform.answers = {1};
    backUpAndWait(env(), true, true);
    EXPECT_EQ(h.platform.opened, QList<QUrl>{QUrl::fromLocalFile(h.store.backupFolder())});
}

// Each case builds its own zone, clock and harness inside the loop, so a fault, the alerts and the
// saved settings never carry over from one case to the next.
TEST(BackupActionsFailure, AFailedBackupIsAlwaysShownAndRecordsNothing)
{
    struct Case {
        const char* what;
        std::function<void(FaultyFileIO&)> fault;
        // Where it stopped, and so what the person is asked to do.
        QString hint;
    };
    // A failure must show exactly one critical alert naming the folder, record no backup time,
    // leave no file behind and give the till no message.
    const Case cases[] = {
        // The store's copy is made first, in the temporary folder.
        {"a disk that fills up", [](FaultyFileIO& io) { io.diskSpace = 4096; },
         QStringLiteral("\n\nMake room on the disk that holds the temporary folder, then use Back Up Now.")},
        {"a backup folder that takes no file",
         [](FaultyFileIO& io) {
             // The fake fails each of the first four rename calls with EACCES, so moving the
             // finished copy into the backup folder fails.
             for (int nth = 1; nth <= 4; ++nth)
                 io.failures.push_back({FaultyFileIO::Op::rename, nth, EACCES});
         },
         kBackupHint},
    };
    // Every case must give the same title and prefix; only the hint at the end differs, since the
    // hint depends on where the backup stopped.
    for (const Case& c : cases) {
        TimeZoneGuard zone("UTC");
        FixedClock clock(kBackupNow);
        BackupActionsHarness h;
        c.fault(h.io);
        EXPECT_FALSE(backUpAndWait(*h.environment, false, true)) << c.what;
        ASSERT_EQ(h.platform.alerts.size(), 1u) << c.what;
        EXPECT_EQ(h.platform.alerts[0].title, QStringLiteral("Backup failed"));
        EXPECT_EQ(h.platform.alerts[0].style, Alert::Style::critical);
        EXPECT_TRUE(h.platform.alerts[0].text.startsWith(QStringLiteral("Couldn't save the backup to \"") + h.store.backupFolder() + QStringLiteral("\": ")))
            << c.what << ": " << h.platform.alerts[0].text.toStdString();
        EXPECT_TRUE(h.platform.alerts[0].text.endsWith(c.hint)) << c.what << ": " << h.platform.alerts[0].text.toStdString();
        EXPECT_FALSE(h.settings()->lastBackupAt());
        EXPECT_TRUE(h.store.backupFiles().isEmpty());
        // The till gets no message: the failure was shown.
        EXPECT_FALSE(tillBackupMessage(*h.environment));
    }
}

// Covers three settings in turn: a chosen folder that doesn't exist, a chosen folder that does,
// and end-of-day backup switched off.
TEST_F(BackupActionsTest, AnUnreachableFolderFallsBackWithANoteAndTheTillSaysWhere)
{
    // The stored path has whitespace around it; the note quotes it trimmed, and folder() falls
    // back to the default backup folder because the path doesn't exist.
    h.settings()->setBackupFolderPath(QStringLiteral("  /media/usb-that-is-not-there \n"));
    EXPECT_EQ(BackupActions::folder(env(), h.settings()), h.store.backupFolder());
    const QString note =
        QStringLiteral("Your backup folder \"/media/usb-that-is-not-there\" can't be reached, so this backup was saved in the default folder instead.");
    EXPECT_EQ(BackupActions::fallbackNote(env(), h.settings()), note);
    const auto file = backUpAndWait(env(), true, false);
    ASSERT_TRUE(file);
    // The fallback note follows the saved path after a blank line in the success alert.
    EXPECT_EQ(h.platform.alerts.back().text, QStringLiteral("Backup saved:\n") + *file + QStringLiteral("\n\n") + note);

    const auto message = tillBackupMessage(env());
    ASSERT_TRUE(message);
    // The till message gives the full path of the new file, then a space and the same note, as the
    // two checks on its start and end show.
    EXPECT_TRUE(message->startsWith(QStringLiteral("Till closed. End-of-day backup saved: ") + h.store.backupFolder()));
    EXPECT_TRUE(message->endsWith(QStringLiteral(".mvtbackup ") + note));

    // A chosen folder that exists is used as it is.
    const QString usb = h.store.dir.filePath(QStringLiteral("usb"));
    QDir().mkpath(usb);
    h.settings()->setBackupFolderPath(usb);
    EXPECT_EQ(BackupActions::folder(env(), h.settings()), usb);
    EXPECT_FALSE(BackupActions::fallbackNote(env(), h.settings()));
    // With no note, the text after the last ": " is the file path, and its parent folder is the
    // chosen usb folder.
    EXPECT_EQ(QFileInfo(tillBackupMessage(env()).value().split(QStringLiteral(": ")).last()).absolutePath(), usb);

    // Switched off: closing the till backs nothing up.
    h.settings()->setAutoBackupOnTillClose(false);
    // The file list is taken before the till closes, so the check after it proves that no backup
    // was written while the setting is off.
    const QStringList before = QDir(usb).entryList(QDir::Files);
    EXPECT_FALSE(tillBackupMessage(env()));
    EXPECT_EQ(QDir(usb).entryList(QDir::Files), before);
}

TEST_F(BackupActionsTest, StoreNameFallsBackToTheRegistryThenStore)
{
    // A business name that is blank after trimming falls back to the open market's name; with no
    // market open, the fixed name "Store" is used.
    h.settings()->setBusinessName(QStringLiteral(" \n"));
    EXPECT_EQ(BackupActions::storeName(env(), h.settings()), QStringLiteral("Default Market"));
    env().setOpenStore(std::nullopt, h.store.storeFile);
    EXPECT_EQ(BackupActions::storeName(env(), h.settings()), QStringLiteral("Store"));
}

// Clean-up keeps the newest N of this store's backups, asks before moving the rest to the Trash,
// and ignores files from other stores in the same folder.
TEST_F(BackupActionsTest, CleanUpOffersOnlyThisStoresOlderBackups)
{
    AppSettings* settings = h.settings();
    settings->setKeepOnlyNewestBackups(true);
    QStringList made;
    // Twelve backups one hour apart; made[0] is the oldest, 12 hours before kBackupNow.
    for (int i = 0; i < 12; ++i)
        made << h.backupAt(kBackupNow.addSecs(-3600 * (12 - i)));
    // A store of the same business name backs up into the same folder.
    BackupTestStore twin;
    // The twin's backup is older than all twelve and shares their name pattern, yet it is not
    // offered, and the folder holds 13 files in all.
    StoreBackupService::createBackup(twin.source(settings->businessName()), h.store.backupFolder(), kBackupNow.addSecs(-3600 * 20),
                                     FileIO::system());

    // "Keep Them" changes nothing.
    BackupActions::cleanUp(env(), true);
    ASSERT_EQ(h.platform.alerts.size(), 1u);
    const Alert& offer = h.platform.alerts[0];
    // 12 of this store's backups with 10 kept leaves 2 to offer; the oldest named in the text is
    // made[0].
    EXPECT_EQ(offer.title, QStringLiteral("Move 2 older backups to the Trash?"));
    EXPECT_EQ(offer.text, QStringLiteral("12 backups of Ama's Café — Ɔdɔ ₵ are in %1. Keeping the newest 10; the oldest to go is %2.\n\nThey go to "
                                         "the Trash, so you can still put them back. Other stores' backups and other files aren't touched.")
                              .arg(h.store.backupFolder(), QFileInfo(made[0]).fileName()));
    EXPECT_EQ(offer.buttons, (QStringList{QStringLiteral("Keep Them"), QStringLiteral("Move to Trash")}));
    EXPECT_EQ(h.store.backupFiles().size(), 13);

    h.platform.answers = {1};
    BackupActions::cleanUp(env(), true);
    // Answer 1 is "Move to Trash"; the surplus is trashed newest first, made[1] and then made[0].
    EXPECT_EQ(h.io.trashed, (QStringList{QFileInfo(made[1]).fileName(), QFileInfo(made[0]).fileName()}));
    EXPECT_EQ(h.platform.alerts.size(), 2u);

    // Exactly the number to keep: said only when asked.
    BackupActions::cleanUp(env(), false);
    EXPECT_EQ(h.platform.alerts.size(), 2u);
    BackupActions::cleanUp(env(), true);
    EXPECT_EQ(h.platform.alerts.back().title, QStringLiteral("Nothing to clean up"));
    EXPECT_EQ(h.platform.alerts.back().text,
              QStringLiteral("10 backup(s) of Ama's Café — Ɔdɔ ₵ in %1 — within the 10 to keep.").arg(h.store.backupFolder()));

    // One over: singular. A count below 1 keeps one.
    settings->setKeepBackupCount(9);
    // Ten backups with 9 kept leaves 1, so the title uses the singular. A keep count of 0 keeps
    // one, so 9 are offered. No answer is queued here, so these offers move nothing.
    BackupActions::cleanUp(env(), true);
    EXPECT_EQ(h.platform.alerts.back().title, QStringLiteral("Move 1 older backup to the Trash?"));
    settings->setKeepBackupCount(0);
    BackupActions::cleanUp(env(), true);
    EXPECT_EQ(h.platform.alerts.back().title, QStringLiteral("Move 9 older backups to the Trash?"));

    // A folder whose files cannot be moved: the shortfall is reported.
    h.io.readOnlyFolders.insert(h.store.backupFolder());
    h.platform.answers = {1};
    BackupActions::cleanUp(env(), true);
    EXPECT_EQ(h.platform.alerts.back().title, QStringLiteral("Some backups weren't moved"));
    EXPECT_EQ(h.platform.alerts.back().text, QStringLiteral("0 of 9 went to the Trash. Check the folder is on a drive you can change."));
}

// The two earlier backups are stamped 1 and 2 hours after the clock, so the new backup has the
// oldest stamp. With one backup kept, clean-up still offers only the two earlier ones and keeps
// the file just made.
TEST_F(BackupActionsTest, TheBackupJustMadeIsNeverOfferedEvenWithTheClockSetBack)
{
    AppSettings* settings = h.settings();
    settings->setKeepOnlyNewestBackups(true);
    settings->setKeepBackupCount(1);
    const QString newer = h.backupAt(kBackupNow.addSecs(7200));
    const QString older = h.backupAt(kBackupNow.addSecs(3600));
    h.platform.answers = {1};
    // offerCleanUp true runs clean-up after the backup; answer 1 accepts its offer.
    const auto made = backUpAndWait(env(), false, true);
    ASSERT_TRUE(made);
    ASSERT_EQ(h.platform.alerts.size(), 1u);
    EXPECT_EQ(h.platform.alerts[0].title, QStringLiteral("Move 2 older backups to the Trash?"));
    EXPECT_EQ(h.io.trashed, (QStringList{QFileInfo(newer).fileName(), QFileInfo(older).fileName()}));
    EXPECT_TRUE(QFileInfo::exists(*made));
}

TEST_F(BackupActionsTest, ChoosingAndShowingTheFolder)
{
    const QString usb = h.store.dir.filePath(QStringLiteral("usb"));
    // The first folder pick is cancelled, which leaves the setting blank; the second picks usb.
    h.platform.folders = {std::nullopt, usb};
    BackupActions::chooseFolder(env());
    EXPECT_EQ(h.settings()->backupFolderPath(), QString());
    BackupActions::chooseFolder(env());
    EXPECT_EQ(h.settings()->backupFolderPath(), usb);
    // Choosing a folder saves the setting in the store at once.
    EXPECT_FALSE(h.store.context().hasChanges());
    // The fake records a dialog as title, button and starting folder joined by " | "; the picker
    // starts in the default backup folder.
    EXPECT_EQ(h.platform.dialogs.first(),
              QStringLiteral("Choose Backup Folder | Use This Folder | ") + h.store.backupFolder());

    // The folder in use is made when it is shown.
    BackupActions::showFolder(env());
    // showFolder creates the folder in use before it opens it, so a missing default folder still
    // opens.
    EXPECT_TRUE(QFileInfo(h.store.backupFolder()).isDir());
    EXPECT_EQ(h.platform.opened, QList<QUrl>{QUrl::fromLocalFile(h.store.backupFolder())});
}

TEST_F(BackupActionsTest, RestoreAsksFirstAndRefusesWhatItCannotRestore)
{
    // A real backup of this store, made without any alert, to restore from below.
    const QString backup = *backUpAndWait(env(), false, false);
    const auto registryBefore = h.store.registry->allMarkets();

    // Cancelled picker; a text file; Return on the confirmation cancels.
    const QString text = h.store.dir.filePath(QStringLiteral("notes.mvtbackup"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes");
    }
    // Three restores in turn use these picks: cancel, the text file, then the real backup.
    h.platform.files = {std::nullopt, text, backup};
    BackupActions::restore(env());
    // A cancelled picker shows nothing. The picker's record adds the file filter after the
    // starting folder.
    EXPECT_TRUE(h.platform.alerts.empty());
    EXPECT_EQ(h.platform.dialogs.first(), QStringLiteral("Restore from Backup | Restore | %1 | Merovant backups (*.mvtbackup);;All files (*)")
                                               .arg(h.store.backupFolder()));
    BackupActions::restore(env());
    ASSERT_EQ(h.platform.alerts.size(), 1u);
    EXPECT_EQ(h.platform.alerts[0].title, QStringLiteral("Restore from Backup"));
    EXPECT_EQ(h.platform.alerts[0].text, BackupError::notABackup().message());
    BackupActions::restore(env());
    ASSERT_EQ(h.platform.alerts.size(), 2u);
    const Alert& confirm = h.platform.alerts[1];
    EXPECT_EQ(confirm.title, QStringLiteral("Restore \"Ama's Café — Ɔdɔ ₵\"?"));
    EXPECT_EQ(confirm.style, Alert::Style::informational);
    EXPECT_EQ(confirm.buttons, (QStringList{QStringLiteral("Restore"), QStringLiteral("Cancel")}));
    // The default button is 1, "Cancel", so accepting the confirmation without choosing, with no
    // answer queued, restores nothing, as the unchanged registry shows.
    EXPECT_EQ(confirm.defaultButton, 1);
    EXPECT_TRUE(confirm.text.contains(QStringLiteral(" — 2 product(s), 2 sale(s).\n\nIt's added as a separate store on this computer and Merovant "
                                                     "restarts to open it. The store you have open now isn't changed.")))
        << confirm.text.toStdString();
    EXPECT_EQ(h.store.registry->allMarkets(), registryBefore);
    EXPECT_EQ(h.platform.relaunches, 0);

    // A newer version passes the confirmation and is refused at the restore.
    QJsonObject manifest = QJsonDocument::fromJson(*ZipArchive::read(StoreBackupService::kManifestMember, backup)).object();
    manifest["AppVersion"] = "9.0";
    const QString newer = h.store.dir.filePath(QStringLiteral("newer.mvtbackup"));
    ZipArchive::write({{StoreBackupService::kStoreMember, *ZipArchive::read(StoreBackupService::kStoreMember, backup, 1 << 30)},
                       {StoreBackupService::kManifestMember, QJsonDocument(manifest).toJson()}},
                      newer, FileIO::system());
    h.platform.files = {newer};
    h.platform.answers = {0};
    BackupActions::restore(env());
    // After the two earlier alerts come the confirmation and then the refusal, which is titled
    // like the picker and names the version.
    EXPECT_EQ(h.platform.alertTitles().mid(2), (QStringList{QStringLiteral("Restore \"Ama's Café — Ɔdɔ ₵\"?"), QStringLiteral("Restore from Backup")}));
    EXPECT_TRUE(h.platform.alerts.back().text.contains(QStringLiteral("newer version of Merovant (9.0)")));
    EXPECT_EQ(h.store.registry->allMarkets(), registryBefore);
}

// Restoring while the open store has accounts adds the backup as a second market, makes it active
// and relaunches once. The open store's file stays and nothing is queued for removal.
TEST_F(BackupActionsTest, RestoringBesideAStoreWithAccountsAddsItAndRelaunches)
{
    const QString backup = *backUpAndWait(env(), false, false);
    h.platform.files = {backup};
    h.platform.answers = {0};
    BackupActions::restore(env());
    const auto markets = h.store.registry->allMarkets();
    ASSERT_EQ(markets.size(), 2u);
    EXPECT_EQ(h.store.registry->activeMarketID(), markets[1].id);
    EXPECT_EQ(h.platform.relaunches, 1);
    EXPECT_TRUE(h.platform.removedAfterClose.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(h.store.storeFile));

    // A cashier may not restore over a store with accounts: nothing is even asked.
    User* cashier = h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("yaa")));
    h.session.setCurrentUser(cashier);
    EXPECT_FALSE(BackupActions::mayRestore(env()));
    EXPECT_FALSE(BackupActions::mayBackUp(env()));
    h.platform.dialogs.clear();
    BackupActions::restore(env());
    EXPECT_TRUE(h.platform.dialogs.isEmpty());
}

// On a first run the open store has no accounts, so a restore takes its place instead of sitting
// beside it.
TEST(BackupActionsFirstRun, ARestoreReplacesTheOpenEmptyStoreOnlyAndDeletesItAfterItCloses)
{
    TimeZoneGuard zone("UTC");
    FixedClock clock(kBackupNow);
    // A backup made elsewhere.
    BackupActionsHarness elsewhere;
    // A backup taken from a separate harness with its own store, as if made on another computer.
    const QString backup = *backUpAndWait(*elsewhere.environment, false, false);

    // This computer: a store without accounts is open, while the registry's active id names
    // another store (switched to, not yet relaunched).
    BackupActionsHarness fresh(false);
    MarketRegistry& registry = *fresh.store.registry;
    const MarketInfo other = registry.createMarket(QStringLiteral("Other Shop"));
    const QString otherFile = registry.storeFilePath(other);
    // Opening and at once closing the container creates the other store's file on disk, so the
    // test can check that it survives.
    ModelContainer::open(otherFile, POSSchema::all()).reset();
    registry.setActive(other);
    // Restoring is allowed here though no one is signed in, because the open store has no
    // accounts.
    ASSERT_TRUE(BackupActions::mayRestore(*fresh.environment));

    fresh.platform.files = {backup};
    fresh.platform.answers = {0};
    BackupActions::restore(*fresh.environment);
    ASSERT_EQ(fresh.platform.alerts.size(), 1u);
    EXPECT_TRUE(fresh.platform.alerts[0].text.endsWith(QStringLiteral(
        "It becomes this computer's store and Merovant restarts to open it. Sign in with the same usernames and passwords as before.")));

    // Only the other store and the restored one remain in the registry. The empty store's entry is
    // gone, and the restored store becomes active although the active id had named the other
    // store.
    const auto markets = registry.allMarkets();
    ASSERT_EQ(markets.size(), 2u);
    EXPECT_EQ(markets[0], other);
    EXPECT_EQ(markets[1].name, QStringLiteral("Ama's Café — Ɔdɔ ₵"));
    EXPECT_EQ(registry.activeMarketID(), markets[1].id);
    EXPECT_TRUE(QFileInfo::exists(otherFile));
    // The open store's files go only once it is closed, before the new process starts.
    EXPECT_EQ(fresh.platform.removedAfterClose, QStringList{fresh.store.storeFile});
    EXPECT_EQ(fresh.platform.relaunches, 1);
    EXPECT_TRUE(QFileInfo::exists(fresh.store.storeFile));
}

// HeldTaskRunner keeps the copy until finish() is called, so the test can look at the state while
// a backup is under way.
TEST_F(BackupActionsTest, TheCopyRunsAwayFromTheWindowAndItsResultComesBackThere)
{
    HeldTaskRunner runner;
    env().setTaskRunner(&runner);
    std::vector<bool> running;
    QObject::connect(&env().backupProgress(), &BackupProgress::runningChanged, [&running](bool r) { running.push_back(r); });
    // The outer optional records whether the callback ran at all; the inner one holds the file it
    // was given.
    std::optional<std::optional<QString>> first;
    BackupActions::backUpNow(env(), true, false, nullptr, [&first](const std::optional<QString>& file) { first = file; });

    // Under way: nothing of it is on disk or shown yet, and the store goes on taking changes.
    EXPECT_TRUE(runner.holdsWork());
    EXPECT_TRUE(env().backupProgress().isRunning());
    EXPECT_EQ(running, std::vector<bool>{true});
    EXPECT_FALSE(first);
    EXPECT_TRUE(h.platform.alerts.empty());
    EXPECT_TRUE(h.store.backupFiles().isEmpty());
    EXPECT_FALSE(h.settings()->lastBackupAt());
    // A save made during the backup succeeds, so the pending copy doesn't lock the store.
    h.store.context().create<Category>(QStringLiteral("Added meanwhile"), QStringLiteral("#00FF00"), 1);
    EXPECT_NO_THROW(h.store.context().save());
    // A second one asked for meanwhile starts when the first has ended; a caller that is gone by
    // then is not called back, but the backup is still made and said.
    auto gone = std::make_unique<QObject>();
    bool secondCalledBack = false;
    // The second request is queued, not started: the runner's started count stays at 1 until the
    // first backup ends.
    BackupActions::backUpNow(env(), true, false, gone.get(), [&](const std::optional<QString>&) { secondCalledBack = true; });
    EXPECT_EQ(runner.started, 1);

    runner.finish();
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    EXPECT_EQ(h.store.backupFiles(), QStringList{QFileInfo(**first).fileName()});
    EXPECT_EQ(h.settings()->lastBackupAt(), kBackupNow);
    // Finishing the first backup starts the second, and backupProgress stays running between them,
    // so runningChanged fires only once each way.
    EXPECT_EQ(runner.started, 2);
    EXPECT_TRUE(env().backupProgress().isRunning());
    // Destroying the context object before the second backup ends stops its callback, but the
    // alert and the file still appear.
    gone.reset();
    runner.finish();
    EXPECT_FALSE(secondCalledBack);
    EXPECT_EQ(h.platform.alertTitles(), (QStringList{QStringLiteral("Backup complete"), QStringLiteral("Backup complete")}));
    EXPECT_EQ(h.store.backupFiles().size(), 2);
    EXPECT_FALSE(env().backupProgress().isRunning());
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

// With a real thread pool, every file operation of a backup is recorded and must not run on the
// application's main thread.
TEST_F(BackupActionsTest, OnThePoolEveryFileOperationOfTheBackupIsOffTheWindowsThread)
{
    ThreadPoolTaskRunner pool;
    env().setTaskRunner(&pool);
    std::mutex mutex;
    std::set<QThread*> threads;
    // The hook runs on pool threads, so the set is guarded by the mutex.
    h.io.beforeOperation = [&](qint64, FaultyFileIO::Op) {
        const std::lock_guard<std::mutex> guard(mutex);
        threads.insert(QThread::currentThread());
    };
    QEventLoop loop;
    std::optional<QString> made;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // a guard, not a wait: the loop ends at the result
    BackupActions::backUpNow(env(), true, false, nullptr, [&](const std::optional<QString>& file) {
        made = file;
        loop.quit();
    });
    // The loop runs only if the result hasn't come in yet, so a callback that has already fired
    // doesn't leave exec() waiting until the guard timer ends.
    if (!made)
        loop.exec();
    ASSERT_TRUE(made);
    EXPECT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    const std::lock_guard<std::mutex> guard(mutex);
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(threads.count(QCoreApplication::instance()->thread()), 0u);
}

TEST_F(BackupActionsTest, AStoreFoundDamagedByTheBackupTakesNoMoreWrites)
{
    HeldTaskRunner runner;
    env().setTaskRunner(&runner);
    BackupActions::backUpNow(env(), false, false);
    // Damaged on disk while the copy waits for its turn, as a failing disk would.
    {
        QFile f(h.store.storeFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file must be larger than the overwritten span, so the junk lands inside the store
        // and doesn't extend it.
        ASSERT_GT(f.size(), 4096 * 6);
        f.seek(4096 * 4 + 100);
        f.write(QByteArray(4000, char(0xA5)));
    }
    runner.finish();
    EXPECT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Backup failed")});
    EXPECT_TRUE(h.platform.alerts[0].text.contains(QStringLiteral("damaged"))) << h.platform.alerts[0].text.toStdString();
    // The failure alert says "damaged", the open context is marked damaged so it takes no more
    // writes, and progress ends.
    EXPECT_TRUE(h.store.context().isDamaged());
    EXPECT_FALSE(env().backupProgress().isRunning());
}
