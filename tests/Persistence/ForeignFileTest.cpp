/*
 * Checks how opening a file treats files that are not current stores. A plain SQLite database, or
 * a store whose recorded schema version or file header version is newer, must make `open` throw
 * `StoreError` and leave the file's bytes unchanged. An empty file must become a store, and
 * reopening an up-to-date store must not write to it. Each test compares a byte snapshot taken
 * before the open with the bytes after it.
 */
#include "Persistence/StoreTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

// Files that are not this version's stores are refused and left exactly as they were.

TEST(ForeignFile, AnSQLiteFileThatIsNotAStoreIsRefusedUnchanged)
{
    TempStoreDir dir;
    const QString path = dir.path(QStringLiteral("notes.db"));
    // A valid SQLite file with a table of its own but none of the store's metadata.
    execSql(path, QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                                 "INSERT INTO notes (body) VALUES ('keep me');"));
    // Taken after the foreign writes, so the check below catches any write made by the failed
    // open.
    const QByteArray before = fileBytes(path);
    try {
        ModelContainer::open(path, TestEntities::schema());
        FAIL() << "opened a file that is not a store";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), path + QStringLiteral(" is not a Merovant store."));
    }
    EXPECT_EQ(fileBytes(path), before);
}

TEST(ForeignFile, AStoreOfANewerVersionIsRefusedUnchanged)
{
    struct Case {
        const char* what;
        QString sql;
        QString version;
    };
    // The newer version is set in the metadata row, in both places, or in the header alone; the
    // header value 10001 must be reported as 1.0.1.
    const std::vector<Case> cases{
        {"recorded version", QStringLiteral("UPDATE dravik_meta SET value = '1.2.0' WHERE key = 'schemaVersion'"), QStringLiteral("1.2.0")},
        {"major version", QStringLiteral("UPDATE dravik_meta SET value = '2.0.0' WHERE key = 'schemaVersion'; PRAGMA user_version = 20000"),
         QStringLiteral("2.0.0")},
        {"file header only", QStringLiteral("PRAGMA user_version = 10001"), QStringLiteral("1.0.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestStore store;
        store.ctx().create<Parent>(QStringLiteral("Mum"));
        store.ctx().save();
        store.close();
        execSql(store.path(), c.sql);
        const QByteArray before = fileBytes(store.path());
        try {
            ModelContainer::open(store.path(), TestEntities::schema());
            // ADD_FAILURE rather than FAIL, so the remaining cases still run.
            ADD_FAILURE() << "opened a newer store";
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("newer version of Merovant"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.version)) << e.message().toStdString();
        }
        EXPECT_EQ(fileBytes(store.path()), before);
    }
}

TEST(ForeignFile, AnEmptyFileBecomesAStoreAndAnUpToDateStoreOpensWithoutAWrite)
{
    TempStoreDir dir;
    const QString path = dir.path();
    {
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    {
        auto container = ModelContainer::open(path, TestEntities::schema());
        container->mainContext().create<Parent>(QStringLiteral("Mum"));
        container->mainContext().save();
        EXPECT_EQ(container->recordedSchemaVersion(), QStringLiteral("1.0.0"));
    }
    // A second open with nothing changed must leave these exact bytes.
    const QByteArray saved = fileBytes(path);
    {
        auto container = ModelContainer::open(path, TestEntities::schema());
        EXPECT_EQ(container->mainContext().count<Parent>(), 1);
    }
    EXPECT_EQ(fileBytes(path), saved);
}
