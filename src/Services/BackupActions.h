#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

class AppEnvironment;
class AppSettings;

// The backup and restore flows a person starts by hand or the till starts at the end of a
// shift. They talk to the user through the environment's alerts and file dialogs and leave the
// work to the backup service, the housekeeping and the store registry.
namespace BackupActions {

// The chosen backup folder while it exists as a folder, otherwise the default one.
QString folder(const AppEnvironment& environment, const AppSettings* settings);
// The business name, else the open store's registry name, else "Store".
QString storeName(const AppEnvironment& environment, const AppSettings* settings);
// The sentence saying a backup went to the default folder because the chosen one can't be
// reached; none when no folder is chosen or it can be used.
std::optional<QString> fallbackNote(const AppEnvironment& environment, const AppSettings* settings);

// Store-level commands belong to a signed-in administrator; restoring is also open while the
// open store has no account at all (first-run setup).
bool mayBackUp(const AppEnvironment& environment);
bool mayRestore(const AppEnvironment& environment);

// What a backup gives its caller: the new file, or none when it failed (the failure was shown).
using Finished = std::function<void(const std::optional<QString>& file)>;

// Backs the open store up, once what was typed in place into the shown screen is saved (see
// EditsInPlace::saveTyped()): when that fails, the screen shows why, `finished` gets none and the
// result is false, nothing started. What the copy needs from the store is taken on the window's
// thread; the check, the snapshot, the archive and its read-back run through the environment's
// task runner, away from it, while the environment's backup progress says so. The result comes
// back on the window's thread: a failure is always shown, `announce` governs the success alert,
// and with `offerCleanUp` and "Keep Only the Newest Backups" on, the clean-up is offered (never
// offering the backup just made). Then `finished` runs, unless `receiver` was given and is gone.
// While a backup runs, another one starts when it has ended (true: it will start).
bool backUpNow(AppEnvironment& environment, bool announce, bool offerCleanUp, QObject* receiver = nullptr, Finished finished = {});

// For the till, after a shift was closed: backs up unless automatic backups are switched off
// (false: nothing started, as also when backUpNow() starts nothing). `finished` then gets the
// till's message ("Till closed. End-of-day backup saved: {path}" and the fallback note), or none
// when the backup failed (the failure was shown). Throws StoreError when the settings cannot be
// read.
bool backUpAfterTillClose(AppEnvironment& environment, QObject* receiver, std::function<void(const std::optional<QString>&)> finished);

// Offers to move this store's backups beyond the number to keep to the Trash. `justMade` is
// always kept. With `askEvenIfNothing`, says so when there is nothing to move.
void cleanUp(AppEnvironment& environment, bool askEvenIfNothing, const QString& justMade = {});

// At start-up: removes what interrupted backups, restores and print jobs left (their snapshots
// and print files in the temporary folder, unfinished backup files in the backup folder in use
// and the default one, unregistered stores of restores) unless a running copy holds them.
void removeLeftovers(AppEnvironment& environment);

void chooseFolder(AppEnvironment& environment);
void showFolder(AppEnvironment& environment);

// Picks a backup file, shows what it holds, asks, leaves the shown screen (its typed edits saved;
// nothing more when that fails), restores it as a new store, makes that the active one and
// relaunches. A store without accounts is replaced: its entry goes, and its files are deleted
// once it is closed.
void restore(AppEnvironment& environment);

} // namespace BackupActions
