/*
 * Checks how the file-dialog helpers pick a start folder and turn a suggested name into a file
 * name and full path. Each case is compared against a literal expectation.
 */
#include "Services/FileDialogDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDialogDefaults, StartsInDocumentsWhenItExistsElseHome)
{
    QTemporaryDir home;
    const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
    // The temporary home has no Documents folder yet, so the result falls back to the home path.
    // An empty Documents argument falls back the same way.
    EXPECT_EQ(FileDialogDefaults::startFolder(documents, home.path()), home.path()) << "no Documents folder yet";
    EXPECT_EQ(FileDialogDefaults::startFolder(QString(), home.path()), home.path());
    // Creating the folder changes the answer, so the check looks at the disk each time it is
    // called.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(FileDialogDefaults::startFolder(documents, home.path()), documents);
}

TEST(FileDialogDefaults, ProposesAFileNameNeverAFolder)
{
    const struct {
        const char* suggested;
        const char* proposed;
    } cases[] = {
        {"Products.csv", "Products.csv"},
        {"Statement A/B Traders 2024-05-01.pdf", "Statement A-B Traders 2024-05-01.pdf"},
        {"  INV-0001.pdf ", "INV-0001.pdf"},
        {"", "Untitled"},
        {"..", "Untitled"},
        {"line\nbreak", "line-break"},
    };
    // Each case checks the cleaned name and the path built from it. The path is the folder plus
    // one slash plus the name, so a slash in the suggestion never makes a subfolder.
    for (const auto& c : cases) {
        EXPECT_EQ(FileDialogDefaults::safeFileName(QString::fromUtf8(c.suggested)), QString::fromUtf8(c.proposed)) << c.suggested;
        EXPECT_EQ(FileDialogDefaults::proposedPath(QStringLiteral("/home/ama/Documents"), QString::fromUtf8(c.suggested)),
                  QStringLiteral("/home/ama/Documents/") + QString::fromUtf8(c.proposed));
    }
}
