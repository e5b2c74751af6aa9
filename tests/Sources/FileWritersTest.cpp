#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every .cpp and .h under the project's src/ and app/ folders, by path from the project folder.
std::vector<std::pair<QString, QString>> projectSources()
{
    const QDir project(QDir::cleanPath(fixturePath(QStringLiteral("../.."))));
    std::vector<std::pair<QString, QString>> sources;
    for (const char* folder : {"src", "app"}) {
        QDirIterator it(project.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            sources.emplace_back(project.relativeFilePath(path), QString::fromUtf8(file.readAll()));
        }
    }
    return sources;
}

} // namespace

// One checked writer for every file (OutputFile::replace): Qt's own writers put a file they
// could not finish in place and report it saved, so none of them writes a file here.
TEST(FileWriters, NoFileIsWrittenButThroughTheCheckedWriter)
{
    const auto sources = projectSources();
    ASSERT_GT(sources.size(), 100u) << "the scan reads the project's sources";
    static const QRegularExpression openedForWriting(QStringLiteral("(\\w+)(\\.|->)open\\(\\s*(QIODevice|QFile)::(WriteOnly|ReadWrite|Append)"));
    int buffers = 0;
    for (const auto& [path, text] : sources) {
        EXPECT_FALSE(text.contains(QStringLiteral("#include <QSaveFile>"))) << path.toStdString();
        // QSettings only tells where the user's settings file is; SettingsFile writes it.
        if (path != QStringLiteral("src/Services/MarketRegistry.cpp")) {
            EXPECT_FALSE(text.contains(QStringLiteral("#include <QSettings>"))) << path.toStdString();
        } else {
            EXPECT_FALSE(text.contains(QStringLiteral("setValue")) || text.contains(QStringLiteral(".sync()"))) << path.toStdString();
        }
        // What is opened for writing is memory, later written whole.
        for (auto match = openedForWriting.globalMatch(text); match.hasNext();) {
            const QString device = match.next().captured(1);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("QBuffer\\s+") + device + QStringLiteral("\\b"))))
                << path.toStdString() << ": " << device.toStdString() << " is opened for writing";
            ++buffers;
        }
    }
    EXPECT_GT(buffers, 0) << "the scan finds what is opened for writing";
}
