#include "Persistence/StoreDamagedError.h"
#include "Persistence/StoreTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

// A store file with a damaged page: found by the integrity check or when a read meets it, told
// in plain words with the advice to restore a backup, and written to no more.
namespace {

// A saved store whose parents fill a page each; the page holding "Parent 7" is then damaged.
void writeDamagedStore(const QString& path)
{
    {
        auto container = ModelContainer::open(path, TestEntities::schema());
        ModelContext& ctx = container->mainContext();
        for (int i = 0; i < 20; ++i)
            ctx.create<Parent>(QStringLiteral("Parent %1 ").arg(i) + QString(3000, QLatin1Char('x')));
        ctx.create<Tag>(QStringLiteral("sale"));
        ctx.save();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    const qsizetype at = bytes.indexOf("Parent 7 xxx");
    ASSERT_GT(at, 0);
    // The b-tree page header says "no such page type".
    ASSERT_TRUE(f.seek(at / pageSize * pageSize));
    f.write(QByteArray(8, '\x7f'));
}

void expectPlainDamageMessage(const StoreError& e, const QString& path)
{
    EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("is damaged"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("Restore your latest backup"))) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QStringLiteral("malformed"))) << e.message().toStdString();
}

} // namespace

TEST(DamagedFile, AfterARunThatDidNotEndCleanlyTheCheckRefusesTheStore)
{
    TempStoreDir dir;
    const QString path = dir.path();
    writeDamagedStore(path);
    leaveStaleLock(path);
    const QByteArray damaged = fileBytes(path);
    try {
        ModelContainer::open(path, TestEntities::schema());
        FAIL() << "opened a damaged store";
    } catch (const StoreDamagedError& e) {
        expectPlainDamageMessage(e, path);
    }
    EXPECT_EQ(fileBytes(path), damaged);
}

TEST(DamagedFile, AMalformedPageMetLaterStopsEveryWrite)
{
    TempStoreDir dir;
    const QString path = dir.path();
    writeDamagedStore(path);
    const QByteArray damaged = fileBytes(path);
    auto container = ModelContainer::open(path, TestEntities::schema());
    ModelContext& ctx = container->mainContext();
    Tag* tag = ctx.first<Tag>();  // on a page of its own
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(ctx.isDamaged());

    try {
        ctx.fetch<Parent>();
        FAIL() << "read a damaged page";
    } catch (const StoreDamagedError& e) {
        expectPlainDamageMessage(e, path);
    }
    EXPECT_TRUE(ctx.isDamaged());
    tag->setName(QStringLiteral("sold"));
    try {
        ctx.save();
        FAIL() << "saved to a damaged store";
    } catch (const StoreDamagedError& e) {
        expectPlainDamageMessage(e, path);
    }
    EXPECT_EQ(fileBytes(path), damaged);
}

TEST(DamagedFile, TheCheckBeforeABackupFindsTheDamage)
{
    TempStoreDir dir;
    const QString path = dir.path();
    writeDamagedStore(path);
    auto container = ModelContainer::open(path, TestEntities::schema());
    EXPECT_THROW(container->quickCheck(), StoreDamagedError);
    EXPECT_TRUE(container->mainContext().isDamaged());

    TestStore healthy;
    healthy.ctx().create<Parent>(QStringLiteral("Mum"));
    healthy.ctx().save();
    EXPECT_NO_THROW(healthy.container().quickCheck());
    EXPECT_FALSE(healthy.ctx().isDamaged());
}
