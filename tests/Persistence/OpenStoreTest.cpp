/*
 * Tests opening a store file. Opening creates missing folders and a SQLite database. A file that
 * is not a database, or that holds a trigger or a view, is refused with a StoreError whose message
 * says why, and its bytes are left untouched. The default store lies under the data folder.
 */
#include "Persistence/StoreTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(OpenStore, CreatesTheFileAndItsFolder)
{
    TempStoreDir dir;
    const QString path = dir.path(QStringLiteral("nested/folder/shop.store"));
    auto container = ModelContainer::open(path, TestEntities::schema());
    EXPECT_EQ(container->filePath(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every SQLite database file starts with these 16 header bytes, so the container wrote a real
    // database and not an empty file.
    EXPECT_EQ(file.read(16), QByteArray("SQLite format 3\0", 16));
}

TEST(OpenStore, AFileThatIsNoStoreFailsWithAReadableMessage)
{
    TempStoreDir dir;
    const QString path = dir.path(QStringLiteral("junk.store"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' lack that header, so opening must fail, and the message has to name the
    // path.
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        ModelContainer::open(path, TestEntities::schema());
        FAIL() << "opened a file that is no database";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

TEST(OpenStore, AFileWithATriggerOrAViewIsRefusedAndLeftAsItIs)
{
    const QStringList extras{
        QStringLiteral("CREATE TRIGGER sneaky AFTER INSERT ON \"Pet\" BEGIN DELETE FROM \"Parent\"; END"),
        QStringLiteral("CREATE VIEW everything AS SELECT * FROM \"Parent\""),
    };
    for (const QString& extra : extras) {
        SCOPED_TRACE(extra.toStdString());
        TestStore store;
        store.ctx().create<Pet>(QStringLiteral("a"));
        store.ctx().save();
        // The store is closed first, so the raw SQL connection adds the trigger or view to a file
        // the store no longer has open.
        store.close();
        execSql(store.path(), extra);
        const QByteArray before = fileBytes(store.path());
        // Both values of the options flag are tried; the file is expected to be refused either
        // way.
        for (bool untrusted : {true, false}) {
            try {
                ModelContainer::open(store.path(), TestEntities::schema(), ModelContainer::Options{untrusted});
                ADD_FAILURE() << "opened a store that holds " << extra.toStdString();
            } catch (const StoreError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("triggers or views"))) << e.message().toStdString();
            }
        }
        // Comparing against the bytes taken before the attempts shows that a refused open writes
        // nothing.
        EXPECT_EQ(fileBytes(store.path()), before);
    }
}

TEST(OpenStore, TheDefaultLocationIsTheDefaultStoreInTheDataFolder)
{
    EXPECT_TRUE(ModelContainer::defaultLocation().endsWith(QStringLiteral("/Dravik/default.store")));
}
