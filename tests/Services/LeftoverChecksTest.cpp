#include "Services/BackupLeftovers.h"
#include "Services/BackupTestStore.h"
#include "Utilities/FileIO.h"

#include <gtest/gtest.h>

namespace {

void writeLeftoverCheckFile(const QString& path, const QDateTime& touched)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("leftover");
    ASSERT_TRUE(f.setFileTime(touched, QFileDevice::FileModificationTime));
}

} // namespace

// A store file in the markets folder may be a link to the file elsewhere (another disk, say): the
// lock the open store holds is the one every other check finds.
TEST(LeftoverChecks, AnOpenLinkedStoreIsNeverTakenForALeftover)
{
    BackupTestStore store(false);
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("shop.store"));
    const QString linked = QDir(store.marketsFolder()).filePath(QStringLiteral("55555555-5555-4555-8555-555555555555.store"));
    ASSERT_TRUE(QFile::link(target, linked));
    auto open = ModelContainer::open(linked, POSSchema::all());
    // Its restore's mark, left long ago; the store is not registered yet.
    const QString mark = BackupLeftovers::restoringMark(linked);
    writeLeftoverCheckFile(mark, QDateTime::currentDateTime().addSecs(-3600));

    EXPECT_EQ(BackupLeftovers::removeUnfinishedRestores(*store.registry, FileIO::system()), 0);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(mark));
    EXPECT_NO_THROW(open->mainContext().save());
}
