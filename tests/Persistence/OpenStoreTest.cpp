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
    EXPECT_EQ(file.read(16), QByteArray("SQLite format 3\0", 16));
}

TEST(OpenStore, AFileThatIsNoStoreFailsWithAReadableMessage)
{
    TempStoreDir dir;
    const QString path = dir.path(QStringLiteral("junk.store"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        ModelContainer::open(path, TestEntities::schema());
        FAIL() << "opened a file that is no database";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

TEST(OpenStore, AnUntrustedFileWithTriggersIsRefused)
{
    TestStore store;
    store.ctx().create<Pet>(QStringLiteral("a"));
    store.ctx().save();
    store.close();
    execSql(store.path(), QStringLiteral("CREATE TRIGGER sneaky AFTER INSERT ON \"Pet\" BEGIN DELETE FROM \"Parent\"; END"));

    EXPECT_THROW(ModelContainer::open(store.path(), TestEntities::schema(), ModelContainer::Options{true}), StoreError);
    // The application's own file is trusted as it is.
    EXPECT_NO_THROW(ModelContainer::open(store.path(), TestEntities::schema()));
}

TEST(OpenStore, TheDefaultLocationIsTheDefaultStoreInTheDataFolder)
{
    EXPECT_TRUE(ModelContainer::defaultLocation().endsWith(QStringLiteral("/Dravik/default.store")));
}
