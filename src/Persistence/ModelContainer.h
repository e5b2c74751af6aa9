#pragma once

#include "Persistence/ModelContext.h"
#include "Persistence/Schema.h"

#include <QString>
#include <memory>

struct sqlite3;
class FileLock;
class StoreIdentityLock;

// One open store file: the SQLite connection, its schema and its one context.
//
// Opening takes a lock file beside the store ("<file>.lock") and a lock by the file's identity
// (StoreIdentityLock), both before SQLite opens the file; a second open of the same file, in this
// process or another, through any path, link or hard link, is refused with StoreInUseError before
// anything is read or written. A lock file left by a process that ended without closing the store
// is taken over, and that store passes PRAGMA quick_check before it is used. An empty or new file
// becomes a store; an SQLite file that is not a store, a store of a newer schema version and a
// file that holds triggers or views are refused and left as they are. Every store runs in SQLite's
// defensive mode with trusted_schema off.
class ModelContainer {
public:
    struct Options {
        // A file that came from outside (a restored backup): it always passes the integrity check.
        bool untrusted = false;
        // Tools and tests that need a second connection to a file that is open elsewhere.
        bool lock = true;
    };

    // Opens or creates the file and brings its tables up to the schema. Throws StoreError
    // (StoreInUseError, StoreDamagedError).
    static std::unique_ptr<ModelContainer> open(const QString& path, const Schema& schema);
    static std::unique_ptr<ModelContainer> open(const QString& path, const Schema& schema, Options options);
    ~ModelContainer();

    // Where the first store lives when no other location is chosen.
    static QString defaultLocation();
    // The lock file of a store file: one name however the file is reached (a link, a linked
    // folder, ".."), so that every check of the lock sees the one the open store holds.
    static QString lockFilePath(const QString& storePath);

    ModelContext& mainContext() { return *m_context; }
    const QString& filePath() const { return m_path; }
    sqlite3* database() const { return m_db; }
    QString recordedSchemaVersion() const;

    // Whether the previous run that had this store open ended without closing it.
    bool previousRunEndedUncleanly() const { return m_uncleanEnd; }

    // Runs PRAGMA quick_check (before a backup, say). When the file is damaged the context takes no
    // more writes and StoreDamagedError is thrown with a message that advises restoring a backup.
    void quickCheck();

private:
    ModelContainer() = default;
    // The lock beside the file, and the one by identity when the file is there already.
    void takeLock();
    // The lock by identity of a file that is there (made just now, say).
    void takeIdentityLock();
    [[noreturn]] void refuseAsInUse() const;
    // Refuses, before anything is written, a file that is not a store, a newer store and a store
    // that holds triggers or views.
    void checkIsStore(const Schema& schema);
    void applySchema(const Schema& schema);
    void exec(const QString& sql);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::unique_ptr<FileLock> m_lock;
    std::unique_ptr<StoreIdentityLock> m_identityLock;
    bool m_uncleanEnd = false;
    std::unique_ptr<ModelContext> m_context;
};
