/*
 * Checks that a save is durable: a forked child saves a record and then kills itself with SIGKILL,
 * and the record must still be there when the file is reopened. It also checks that the SQLite
 * connection reports synchronous as FULL.
 */
#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Durability, ARecordSavedJustBeforeTheProcessIsKilledIsInTheFile)
{
    TempStoreDir dir;
    const QString path = dir.path();
    {
        auto container = ModelContainer::open(path, TestEntities::schema());
        container->mainContext().create<Pet>(QStringLiteral("before"));
        container->mainContext().save();
    }

    // Forking lets the child be killed without taking the test process down with it.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No test-framework code runs here: only the store, then a kill with no clean-up at all.
        try {
            auto container = ModelContainer::open(path, TestEntities::schema());
            container->mainContext().create<Pet>(QStringLiteral("survivor"));
            container->mainContext().save();
        } catch (...) {
            // Exit code 3 means the store failed in the child, and 4 means the kill did not
            // happen; either one fails the check that the child was killed by a signal.
            _exit(3);
        }
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    auto container = ModelContainer::open(path, TestEntities::schema());
    QStringList names;
    for (Pet* p : container->mainContext().fetch<Pet>())
        names << p->name();
    EXPECT_EQ(names, (QStringList{"before", "survivor"}));
}

TEST(Durability, TheFileIsWrittenWithFullSynchronousCommits)
{
    TestStore store;
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store.container().database(), "PRAGMA synchronous", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);  // FULL
    sqlite3_finalize(s);
}
