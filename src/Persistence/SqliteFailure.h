#pragma once

#include <QString>

struct sqlite3;

// Turning SQLite result codes into the store's errors.
namespace SqliteFailure {

// A result code that means the file is damaged ("database disk image is malformed", "file is not
// a database").
bool isDamage(int rc);

// A result code that means another connection held the file past the busy time-out
// ("database is locked").
bool isBusy(int rc);

// What the user reads when the store file is damaged.
QString damagedMessage(const QString& path);

// SQLite's message for the failure; for a failed read or write, the system's own words
// ("File too large", "No space left on device").
QString detail(sqlite3* db, int rc);

// Throws StoreDamagedError for a damaged file, otherwise StoreError (StoreBusyError when the file
// was held elsewhere) with `prefix`, ": " and SQLite's message.
[[noreturn]] void raise(sqlite3* db, int rc, const QString& prefix);

// Throws as raise() unless rc is SQLITE_OK.
void check(sqlite3* db, int rc, const QString& prefix);

} // namespace SqliteFailure
