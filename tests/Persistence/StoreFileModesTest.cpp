/*
 * Checks the permission bits the store gives its files and the folders it creates. Three cases are
 * covered: a new store at a nested path, a store widened to 0644 and then reopened, and a plain
 * SQLite file that the store refuses to open.
 */
#include "Persistence/StoreTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Store files and the folders made for them are the running account's only.

namespace {

// Keeps only the permission bits of st_mode. Returns -1 when stat fails, so a missing file fails
// every comparison instead of matching.
int storeFileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

TEST(StoreFileModes, ANewStoreAndTheFoldersMadeForItArePrivate)
{
    TempStoreDir dir;
    const QString path = dir.path(QStringLiteral("Dravik/Markets/new.store"));
    {
        auto container = ModelContainer::open(path, TestEntities::schema());
        container->mainContext().create<Parent>(QStringLiteral("Mum"));
        container->mainContext().save();
        EXPECT_EQ(storeFileMode(path), 0600);
        // Both levels of the nested path are checked: the store's own folder, then Dravik above
        // it.
        EXPECT_EQ(storeFileMode(QFileInfo(path).absolutePath()), 0700);
        EXPECT_EQ(storeFileMode(dir.path(QStringLiteral("Dravik"))), 0700);
        // Which companion files exist depends on the journal mode in use, so each one is checked
        // only if it is present while the container is still open.
        for (const char* companion : {"-journal", "-wal", "-shm"})
            if (QFileInfo::exists(path + QLatin1String(companion))) {
                EXPECT_EQ(storeFileMode(path + QLatin1String(companion)), 0600) << companion;
            }
    }
}

TEST(StoreFileModes, AnOlderStoreReadableByAllIsNarrowedAndAForeignFileIsLeftAlone)
{
    TestStore store;
    store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().save();
    store.close();
    // Widens the closed store to 0644, so the reopen has to narrow it back to 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(store.path()).constData(), 0644), 0);
    store.open();
    EXPECT_EQ(storeFileMode(store.path()), 0600);
    store.close();

    TempStoreDir dir;
    const QString foreign = dir.path(QStringLiteral("notes.db"));
    execSql(foreign, QStringLiteral("CREATE TABLE notes (body TEXT);"));
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0644), 0);
    // The file holds a table but not the store's layout, so open throws. Its mode staying 0644
    // shows that an unrecognised file is not narrowed.
    EXPECT_THROW(ModelContainer::open(foreign, TestEntities::schema()), StoreError);
    EXPECT_EQ(storeFileMode(foreign), 0644);
}
