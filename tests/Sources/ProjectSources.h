#pragma once

// The project's own sources, read by the tests of rules that hold over all of them.

#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Every .cpp and .h under these folders of the project, by path from the project folder
// ("src/Services/OutputFile.cpp"), with its text.
inline std::vector<std::pair<QString, QString>> projectSources(const QStringList& folders = {QStringLiteral("src"), QStringLiteral("app")})
{
    const QDir project(QDir::cleanPath(fixturePath(QStringLiteral("../.."))));
    std::vector<std::pair<QString, QString>> sources;
    for (const QString& folder : folders) {
        QDirIterator it(project.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            sources.emplace_back(project.relativeFilePath(path), QString::fromUtf8(file.readAll()));
        }
    }
    return sources;
}
