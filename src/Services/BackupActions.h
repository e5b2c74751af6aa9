#pragma once

#include <QString>
#include <optional>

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

// Backs the open store up. A failure is always shown; `announce` governs the success alert.
// With `offerCleanUp` and "Keep Only the Newest Backups" on, offers the clean-up afterwards
// (never offering the backup just made). Returns the new file, none when the backup failed.
std::optional<QString> backUpNow(AppEnvironment& environment, bool announce, bool offerCleanUp);

// For the till, after a shift was closed: backs up unless automatic backups are switched off.
// Returns the till's message ("Till closed. End-of-day backup saved: {path}" and the fallback
// note); none when no backup was made (switched off, or failed: the failure was shown).
std::optional<QString> backUpAfterTillClose(AppEnvironment& environment);

// Offers to move this store's backups beyond the number to keep to the Trash. `justMade` is
// always kept. With `askEvenIfNothing`, says so when there is nothing to move.
void cleanUp(AppEnvironment& environment, bool askEvenIfNothing, const QString& justMade = {});

void chooseFolder(AppEnvironment& environment);
void showFolder(AppEnvironment& environment);

// Picks a backup file, shows what it holds, asks, restores it as a new store, makes that the
// active one and relaunches. A store without accounts is replaced: its entry goes, and its
// files are deleted once it is closed.
void restore(AppEnvironment& environment);

} // namespace BackupActions
