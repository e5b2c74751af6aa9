/*
 * Drives the backup, clean-up and restore actions the user starts, with settings read from the
 * store's one settings record. backUpNow saves what was typed in place, prepares the copy on the
 * window's thread, writes it through the task runner, then records the backup's time, announces it
 * and may offer a clean-up. Each BackupProgress::start is paired with exactly one end(), reached
 * through report on every path. The backup folder is the chosen one only while it is an existing
 * folder, else the default under the documents folder. restore reads the backup, asks, closes the
 * open screen's edits, adds the store to the registry, makes it active and relaunches, replacing
 * the open store only when it has no accounts.
 */
#include "Services/BackupActions.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupError.h"
#include "Services/FileWriteError.h"
#include "Services/BackupProgress.h"
#include "Services/BackupHousekeeping.h"
#include "Services/BackupLeftovers.h"
#include "Services/EditsInPlace.h"
#include "Services/MarketRegistry.h"
#include "Services/PlatformServices.h"
#include "Services/ServicesLog.h"
#include "Services/SessionStore.h"
#include "Services/StoreBackupService.h"
#include "Services/TaskRunner.h"
#include "Utilities/Brand.h"
#include "Utilities/Clock.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/FileIO.h"
#include "Utilities/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

// Returns the index of the button the presenter reports, or -1 when there is no presenter; the log
// level follows the style.
int presentAlert(const AppEnvironment& environment, Alert::Style style, const QString& title, const QString& text,
                 const QStringList& buttons = {}, int defaultButton = 0)
{
    AlertPresenter* alerts = environment.alertPresenter();
    if (!alerts) {
        // Nobody to show it to (a tool, a test): the message is not lost.
        if (style == Alert::Style::informational)
            qCInfo(lcServices).noquote() << title << "-" << text;
        else
            qCWarning(lcServices).noquote() << title << "-" << text;
        // -1 matches no button, so callers that act only on 0 or 1 (restore, cleanUp) do nothing
        // destructive when nobody can answer.
        return -1;
    }
    Alert alert;
    alert.style = style;
    alert.title = title;
    alert.text = text;
    alert.buttons = buttons;
    alert.defaultButton = defaultButton;
    return alerts->showAlert(alert);
}

// No settings gives an empty path, which folder() and fallbackNote() both treat as no folder
// chosen.
QString trimmedFolderPath(const AppSettings* settings) { return settings ? settings->backupFolderPath().trimmed() : QString(); }

// Saves one change of the settings record; a failure is shown and the change undone.
void saveSettingsChange(AppEnvironment& environment, UnitOfWork& unit, const QString& what)
{
    // The alert uses what as its title and the store's message as its text; the caller goes on
    // after a failure.
    try {
        unit.commit();
    } catch (const StoreError& e) {
        presentAlert(environment, Alert::Style::warning, what, e.message());
    }
}

// For example, plural(1, "older backup", "older backups") gives "1 older backup" and 3 gives "3
// older backups".
QString plural(qint64 n, const QString& one, const QString& many) { return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many); }

} // namespace

namespace BackupActions {

// The chosen path is used only when it names an existing folder; a path on a drive that is not
// attached falls back to the default folder.
QString folder(const AppEnvironment& environment, const AppSettings* settings)
{
    const QString chosen = trimmedFolderPath(settings);
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        return chosen;
    return StoreBackupService::defaultFolder(environment.documentsFolder());
}

// Business name first, then the open store's listed name, then the fixed "Store".
QString storeName(const AppEnvironment& environment, const AppSettings* settings)
{
    if (settings) {
        const QString business = settings->businessName().trimmed();
        if (!business.isEmpty())
            return business;
    }
    if (environment.openMarket())
        return environment.openMarket()->name;
    return QStringLiteral("Store");
}

// A note only when a folder was chosen and BackupHousekeeping::isReachable says it cannot be
// reached; no choice gives none.
std::optional<QString> fallbackNote(const AppEnvironment& environment, const AppSettings* settings)
{
    const QString chosen = trimmedFolderPath(settings);
    if (chosen.isEmpty() || BackupHousekeeping::isReachable(chosen, environment.fileIO()))
        return std::nullopt;
    return QStringLiteral("Your backup folder \"%1\" can't be reached, so this backup was saved in the default folder instead.").arg(chosen);
}

// Needs a signed-in session whose account is an administrator.
bool mayBackUp(const AppEnvironment& environment) { return environment.session() && environment.session()->isAdmin(); }

// Besides an administrator, anyone may restore into a store with no accounts yet, where nobody
// could sign in as one.
bool mayRestore(const AppEnvironment& environment)
{
    if (mayBackUp(environment))
        return true;
    try {
        return environment.modelContext().count<User>() == 0;
    } catch (const StoreError& e) {
        qCWarning(lcServices).noquote() << "The accounts could not be counted; only an administrator may restore:" << e.message();
        // A store that cannot be counted is treated as having accounts, so a non-administrator is
        // refused.
        return false;
    }
}

bool backUpNow(AppEnvironment& environment, bool announce, bool offerCleanUp, QObject* receiver, Finished finished)
{
    // With a receiver, finished runs only while it still exists (the QPointer becomes null when it
    // is destroyed); without one, finished always runs.
    const bool guarded = receiver != nullptr;
    const QPointer<QObject> caller(receiver);
    BackupProgress& progress = environment.backupProgress();
    // Shared so the work can report a refusal when start runs it before returning; work that runs
    // later leaves it false and the call returns true.
    auto refused = std::make_shared<bool>(false);
    progress.start([&environment, &progress, announce, offerCleanUp, guarded, caller, refused, finished = std::move(finished)] {
        // finished first, then progress.end(); every path below ends in exactly one report, which
        // keeps start and end paired.
        const auto report = [&progress, guarded, caller, finished](const std::optional<QString>& file) {
            if (finished && (!guarded || caller))
                finished(file);
            progress.end();
        };
        // What was typed in place into the shown screen is saved first, so the backup holds it
        // and the backup's own save writes nothing typed; when that fails, the screen says why
        // where it was typed and no backup is made.
        if (!environment.editsInPlace().saveTyped()) {
            qCWarning(lcServices) << "No backup was started: what was typed into the shown screen could not be saved";
            *refused = true;
            report(std::nullopt);
            return;
        }
        // Only the window's-thread paths use this; the background task reports into outcome
        // instead.
        const auto showFailure = [&environment](const QString& message, bool inTemporaryFolder = false) {
            // What to do depends on where it stopped: the backup folder, or the temporary folder.
            presentAlert(environment, Alert::Style::critical, QStringLiteral("Backup failed"),
                         message + (inTemporaryFolder ? QStringLiteral("\n\nMake room on the disk that holds the temporary folder, then use Back Up Now.")
                                                      : QStringLiteral("\n\nCheck that the backup folder is available (Settings > Backup & Restore), "
                                                                       "then use Back Up Now.")));
        };

        // What the copy needs from the store is taken here, on the window's thread.
        StoreBackupService::Prepared prepared;
        QString backupFolder;
        // Taken once here and carried into the background task, so the write uses the time of the
        // request.
        QDateTime now;
        try {
            const AppSettings* settings = environment.loadOrCreateSettings();
            StoreBackupService::Source source;
            source.context = &environment.modelContext();
            source.storeFile = environment.storeFile();
            source.storeName = storeName(environment, settings);
            if (environment.openMarket())
                source.storeID = environment.openMarket()->id;
            backupFolder = folder(environment, settings);
            now = Clock::now();
            // prepareBackup is given the source and folder on the window's thread; any DravikError
            // from the settings or the preparation ends the attempt before the task runs.
            prepared = StoreBackupService::prepareBackup(source, backupFolder);
        } catch (const DravikError& e) {
            showFailure(e.message());
            report(std::nullopt);
            return;
        }

        // The check, the snapshot, the archive and its read-back: away from the window's thread.
        struct Outcome {
            QString file;
            std::optional<QString> error;
            bool inTemporaryFolder = false;
            bool damaged = false;
        };
        // Shared by the background task, which fills it, and the completion, which reads it
        // afterwards.
        auto outcome = std::make_shared<Outcome>();
        // The background task takes the FileIO by pointer and nothing else from the environment.
        FileIO* io = &environment.fileIO();
        environment.taskRunner().run(
            &progress,
            [outcome, prepared, backupFolder, now, io] {
                try {
                    // writeBackup also sets damaged when its check finds the store damaged, even
                    // when it then throws.
                    outcome->file = StoreBackupService::writeBackup(prepared, backupFolder, now, *io, &outcome->damaged);
                } catch (const BackupError& e) {
                    outcome->error = e.message();
                    outcome->inTemporaryFolder = e.inTemporaryFolder();
                } catch (const DravikError& e) {
                    outcome->error = e.message();
                } catch (const std::exception& e) {
                    // Any other exception becomes the could-not-save message for the backup
                    // folder.
                    outcome->error = BackupError::couldNotSave(backupFolder, QString::fromUtf8(e.what())).message();
                }
            },
            [&environment, outcome, announce, offerCleanUp, showFailure, report] {
                // Marked before the error is looked at, so damage found by a backup that failed is
                // still recorded.
                if (outcome->damaged)
                    environment.modelContext().markDamaged(StoreBackupService::kDamagedByCheck);
                if (outcome->error) {
                    showFailure(*outcome->error, outcome->inTemporaryFolder);
                    report(std::nullopt);
                    return;
                }
                const QString file = outcome->file;
                // Typed while the backup ran: saved by its screen, so the save of the backup's
                // time writes nothing typed. A failure was shown there and put the typed fields
                // back; the time is recorded all the same.
                if (!environment.editsInPlace().saveTyped())
                    qCWarning(lcServices) << "What was typed while the backup ran could not be saved; the backup's time is recorded without it";
                try {
                    AppSettings* settings = environment.loadOrCreateSettings();
                    UnitOfWork unit(environment.modelContext());
                    // The recorded time is taken at completion, not the now the backup was written
                    // with.
                    settings->setLastBackupAt(Clock::now());
                    // saveSettingsChange handles a StoreError itself, so the announcement and
                    // clean-up still follow a failed save.
                    saveSettingsChange(environment, unit, QStringLiteral("The backup was saved, but its time couldn't be recorded"));
                    if (announce) {
                        QString text = QStringLiteral("Backup saved:\n") + file;
                        if (const auto note = fallbackNote(environment, settings))
                            text += QStringLiteral("\n\n") + *note;
                        // Button 1 is "Show in File Manager", which opens the folder holding the
                        // new file.
                        const int choice = presentAlert(environment, Alert::Style::informational, QStringLiteral("Backup complete"), text,
                                                        {QStringLiteral("OK"), QStringLiteral("Show in File Manager")});
                        if (choice == 1 && environment.urlOpener())
                            environment.urlOpener()->open(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
                    }
                    // askEvenIfNothing is false, so with nothing over the count to keep nothing is
                    // shown; the new file is named so it is kept first.
                    if (offerCleanUp && settings->keepOnlyNewestBackups())
                        cleanUp(environment, false, file);
                } catch (const DravikError& e) {
                    // The backup is made; only what follows it could not be read or saved.
                    presentAlert(environment, Alert::Style::warning, QStringLiteral("Backup complete"),
                                 QStringLiteral("Backup saved:\n") + file + QStringLiteral("\n\n") + e.message());
                }
                // Reached after the catch as well: the backup exists, so its path is reported.
                report(file);
            });
    });
    // A backup waiting for the one under way counts as started.
    return !*refused;
}

// Returns false without backing up when the setting is off; otherwise the result of backUpNow,
// silent and with a clean-up offer, and finished gets a message instead of the path.
bool backUpAfterTillClose(AppEnvironment& environment, QObject* receiver, std::function<void(const std::optional<QString>&)> finished)
{
    if (!environment.loadOrCreateSettings()->autoBackupOnTillClose())
        return false;
    // A shift closes on the till's screen, which holds nothing typed in place: a screen that did
    // was left (its typed edits saved) before the till showed.
    return backUpNow(environment, false, true, receiver, [&environment, finished = std::move(finished)](const std::optional<QString>& file) {
        if (!finished)
            return;
        // A backup that failed or was refused passes no message on.
        if (!file) {
            finished(std::nullopt);
            return;
        }
        QString message = QStringLiteral("Till closed. End-of-day backup saved: ") + *file;
        const AppSettings* settings = nullptr;
        try {
            // Read again for the folder note; unreadable settings leave it null, and fallbackNote
            // then adds nothing.
            settings = environment.loadOrCreateSettings();
        } catch (const StoreError& e) {
            qCWarning(lcServices).noquote() << "The end-of-day backup's message leaves out its folder note: the settings could not be read:" << e.message();
        }
        if (const auto note = fallbackNote(environment, settings))
            message += QLatin1Char(' ') + *note;
        finished(message);
    });
}

// Lists only the open store's backups in the current backup folder; with no open store the list is
// empty and there is nothing to remove.
void cleanUp(AppEnvironment& environment, bool askEvenIfNothing, const QString& justMade)
{
    const AppSettings* settings = environment.loadOrCreateSettings();
    const QString target = folder(environment, settings);
    const QString name = storeName(environment, settings);
    QStringList listed;
    if (environment.openMarket())
        listed = BackupHousekeeping::backups(environment.openMarket()->id, target);
    // A stored count of 0 or less keeps 1, and a huge one is capped at a million.
    const qint64 keep = std::clamp<qint64>(settings->keepBackupCount(), 1, 1000000);

    // The backup just made stays whatever its time stamp says (a clock set back).
    QStringList ordered;
    // Compared as an absolute path; the file just made is put first when it is in the list.
    const QString made = justMade.isEmpty() ? QString() : QFileInfo(justMade).absoluteFilePath();
    if (!made.isEmpty() && listed.contains(made))
        ordered << made;
    for (const QString& path : listed)
        if (path != made)
            ordered << path;
    // Everything past the first keep entries. With 7 listed and keep 5, mid(5) gives the last 2;
    // with keep 10, min gives 7 and mid(7) gives none.
    const QStringList candidates = ordered.mid(qsizetype(std::min<qint64>(keep, ordered.size())));

    if (candidates.isEmpty()) {
        if (askEvenIfNothing)
            presentAlert(environment, Alert::Style::informational, QStringLiteral("Nothing to clean up"),
                         QStringLiteral("%1 backup(s) of %2 in %3 — within the %4 to keep.").arg(listed.size()).arg(name, target).arg(keep));
        return;
    }
    const qsizetype n = candidates.size();
    // Button 1 is "Move to Trash"; the message names the last candidate as the oldest to go.
    const int choice = presentAlert(
        environment, Alert::Style::warning,
        QStringLiteral("Move %1 to the Trash?").arg(plural(n, QStringLiteral("older backup"), QStringLiteral("older backups"))),
        QStringLiteral("%1 backups of %2 are in %3. Keeping the newest %4; the oldest to go is %5.\n\nThey go to the Trash, so you can still "
                       "put them back. Other stores' backups and other files aren't touched.")
            .arg(listed.size())
            .arg(name, target)
            .arg(keep)
            .arg(QFileInfo(candidates.back()).fileName()),
        {QStringLiteral("Keep Them"), QStringLiteral("Move to Trash")});
    if (choice != 1)
        return;
    // moveToTrash returns how many it moved; fewer than asked leads to the warning below.
    const int moved = BackupHousekeeping::moveToTrash(candidates, environment.fileIO());
    if (moved < n)
        presentAlert(environment, Alert::Style::warning, QStringLiteral("Some backups weren't moved"),
                     QStringLiteral("%1 of %2 went to the Trash. Check the folder is on a drive you can change.").arg(moved).arg(n));
}

// Sweeps the temporary folder, the registry, the support folder and the folder of the registry's
// settings file for what an interrupted run left.
void removeLeftovers(AppEnvironment& environment)
{
    BackupLeftovers::removeSnapshots(QDir::tempPath(), environment.fileIO());
    BackupLeftovers::removePrintFolders(QDir::tempPath(), environment.fileIO());
    BackupLeftovers::removeUnfinishedRestores(environment.marketRegistry(), environment.fileIO());
    BackupLeftovers::removeUnfinishedSaves(environment.marketRegistry().supportDirectory(), environment.fileIO());
    BackupLeftovers::removeUnfinishedSaves(QFileInfo(environment.marketRegistry().settings().path()).absolutePath(), environment.fileIO());
    const AppSettings* settings = nullptr;
    try {
        // Reads without creating the record; a failure leaves settings null, so only the default
        // folder is swept.
        settings = environment.modelContext().first<AppSettings>();
    } catch (const StoreError& e) {
        qCWarning(lcServices).noquote() << "The backup folder could not be looked at for leftovers:" << e.message();
    }
    const QString inUse = folder(environment, settings);
    BackupLeftovers::removePartialBackups(inUse, environment.fileIO());
    // The default folder is swept too when a chosen folder is in use, since earlier backups may
    // have fallen back to it.
    const QString standard = StoreBackupService::defaultFolder(environment.documentsFolder());
    if (standard != inUse)
        BackupLeftovers::removePartialBackups(standard, environment.fileIO());
}

// Does nothing without file dialogs or when the dialog is cancelled; the path is saved as chosen
// and trimmed when read back.
void chooseFolder(AppEnvironment& environment)
{
    FileDialogs* dialogs = environment.fileDialogs();
    if (!dialogs)
        return;
    AppSettings* settings = environment.loadOrCreateSettings();
    const auto chosen =
        dialogs->chooseFolderIn(QStringLiteral("Choose Backup Folder"), QStringLiteral("Use This Folder"), folder(environment, settings));
    if (!chosen)
        return;
    UnitOfWork unit(environment.modelContext());
    settings->setBackupFolderPath(*chosen);
    saveSettingsChange(environment, unit, QStringLiteral("The backup folder couldn't be saved"));
}

void showFolder(AppEnvironment& environment)
{
    const QString target = folder(environment, environment.loadOrCreateSettings());
    // Made first, so the default folder opens even before the first backup.
    environment.fileIO().makeFolder(target);
    if (environment.urlOpener())
        environment.urlOpener()->open(QUrl::fromLocalFile(target));
}

void restore(AppEnvironment& environment)
{
    // Returns silently; the caller is expected to offer restore only when mayRestore allows it.
    if (!mayRestore(environment))
        return;
    FileDialogs* dialogs = environment.fileDialogs();
    if (!dialogs)
        return;
    // The dialog opens in the default backup folder, not the chosen one.
    const auto file = dialogs->chooseFileToOpenIn(
        QStringLiteral("Restore from Backup"), QStringLiteral("Restore"),
        {Brand::productName() + QStringLiteral(" backups (*.mvtbackup)"), QStringLiteral("All files (*)")},
        StoreBackupService::defaultFolder(environment.documentsFolder()));
    if (!file)
        return;
    const auto showError = [&environment](const BackupError& e) {
        presentAlert(environment, Alert::Style::warning, QStringLiteral("Restore from Backup"), e.message());
    };
    BackupInfo info;
    try {
        // The backup is read before asking, so the question can show its business name, date and
        // counts.
        info = StoreBackupService::read(*file);
    } catch (const BackupError& e) {
        showError(e);
        return;
    }
    // A store whose accounts cannot be counted is never taken for an empty one.
    bool openStoreIsEmpty = false;
    try {
        openStoreIsEmpty = environment.modelContext().count<User>() == 0;
    } catch (const StoreError& e) {
        qCWarning(lcServices).noquote() << "The open store's accounts could not be counted; the backup is added as another store:"
                                        << e.message();
    }
    const QString what = openStoreIsEmpty
        ? QStringLiteral("It becomes this computer's store and %1 restarts to open it. Sign in with the same usernames and passwords as "
                         "before.")
              .arg(Brand::productName())
        : QStringLiteral("It's added as a separate store on this computer and %1 restarts to open it. The store you have open now isn't "
                         "changed.")
              .arg(Brand::productName());
    // Default button 1 is Cancel; only 0, Restore, goes on, and -1 without a presenter stops here.
    const int choice = presentAlert(environment, Alert::Style::informational, QStringLiteral("Restore \"%1\"?").arg(info.businessName),
                                    QStringLiteral("Backed up %1 — %2 product(s), %3 sale(s).\n\n")
                                            .arg(DateHelpers::abbreviatedDateTime(info.createdAt))
                                            .arg(info.productCount)
                                            .arg(info.saleCount)
                                        + what,
                                    {QStringLiteral("Restore"), QStringLiteral("Cancel")}, 1);
    if (choice != 0)
        return;

    // What was typed into the shown screen is saved before the store closes; a failure keeps it
    // open, showing why.
    if (!environment.editsInPlace().leave())
        return;
    MarketRegistry& registry = environment.marketRegistry();
    MarketInfo restored;
    try {
        // Adds the backup to the registry as a store of its own and returns its entry.
        restored = StoreBackupService::restore(*file, registry, environment.fileIO());
    } catch (const BackupError& e) {
        showError(e);
        return;
    }
    AppRelauncher* relauncher = environment.relauncher();
    try {
        // A failure here leaves the restored store listed but not active, and the app is not
        // relaunched.
        registry.setActive(restored);
    } catch (const FileWriteError& e) {
        // The restored store is listed, whole; only the switch to it could not be saved.
        presentAlert(environment, Alert::Style::warning, QStringLiteral("Restore from Backup"),
                     QStringLiteral("The backup was restored as the store “%1”, but %2 couldn’t switch to it: %3 Switch to it in "
                                    "Settings once there is room on the disk.")
                         .arg(restored.name, Brand::productName(), e.message()));
        return;
    }
    // Only the store that is open is replaced, and its files go only once it is closed.
    if (openStoreIsEmpty && environment.openMarket() && environment.openMarket()->id != restored.id) {
        try {
            // Removes the empty store from the list; its file goes only through the relaunch that
            // closes it.
            registry.removeMarket(environment.openMarket()->id);
            if (relauncher && !environment.storeFile().isEmpty()) {
                // Returns so the plain relaunch below is not also asked for.
                relauncher->relaunchRemovingStore(environment.storeFile());
                return;
            }
        } catch (const FileWriteError& e) {
            // Still listed, the empty store keeps its file; the restored one opens all the same.
            qCWarning(lcServices).noquote() << "The empty store the backup replaces stays listed:" << e.message();
        }
    }
    // Without a relauncher the restored store is active but opens only at the next start.
    if (relauncher)
        relauncher->relaunch();
}

} // namespace BackupActions
