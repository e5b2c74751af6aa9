#include "Sources/ProjectSources.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The writers that take a file's name and put what they could not finish in place as saved: a
// PDF writer, an image or pixmap saved, a file copied; each line of `text` that uses one, with
// its number. Each writes into a QBuffer here instead, later written whole.
QStringList namedFileWrites(const QString& text)
{
    static const QRegularExpression pdfWriter(
        QStringLiteral(R"re((?:QPdfWriter\s+\w+\s*[({]|new\s+QPdfWriter\s*[({]|make_(?:unique|shared)<QPdfWriter>\s*\()\s*([^,)}]*))re"));
    static const QRegularExpression image(QStringLiteral(R"re(\b(?:QImage|QPixmap)\s*&?\s*(\w+)\s*[;=({,)])re"));
    static const QRegularExpression file(QStringLiteral(R"re(\bQFile\s+(\w+)\s*[;({])re"));
    static const QRegularExpression copyStatic(QStringLiteral(R"re(\bQFile::copy\s*\()re"));
    const auto isBuffer = [&text](const QString& argument) {
        const QString device = argument.trimmed().startsWith(QLatin1Char('&')) ? argument.trimmed().mid(1).trimmed() : QString();
        return !device.isEmpty() && text.contains(QRegularExpression(QStringLiteral("QBuffer\\s+") + QRegularExpression::escape(device) + QStringLiteral("\\b")));
    };
    std::vector<QRegularExpression> uses;
    for (auto match = image.globalMatch(text); match.hasNext();) {
        const QString name = QRegularExpression::escape(match.next().captured(1));
        uses.emplace_back(QStringLiteral("\\b") + name + QStringLiteral(R"re((?:\.|->)save\s*\(\s*([^,)]*))re"));
    }
    for (auto match = file.globalMatch(text); match.hasNext();) {
        const QString name = QRegularExpression::escape(match.next().captured(1));
        uses.emplace_back(QStringLiteral("\\b") + name + QStringLiteral(R"re((?:\.|->)copy\s*\()re"));
    }
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString where = QStringLiteral("%1: %2").arg(i + 1).arg(line.trimmed());
        if (const auto m = pdfWriter.match(line); m.hasMatch() && !isBuffer(m.captured(1)))
            found << where;
        else if (line.contains(copyStatic))
            found << where;
        else
            for (const QRegularExpression& use : uses)
                if (const auto u = use.match(line); u.hasMatch() && (u.lastCapturedIndex() < 1 || !isBuffer(u.captured(1)))) {
                    found << where;
                    break;
                }
    }
    return found;
}

} // namespace

// Each writer that takes a file's name is found, however it is written; the same writers into a
// QBuffer are not.
TEST(FileWriters, TheWritersThatTakeAFileNameAreFound)
{
    struct Case {
        const char* code;
        bool found;
    };
    const std::vector<Case> cases{
        {"QPdfWriter writer(path);", true},
        {"QPdfWriter writer{QStringLiteral(\"report.pdf\")};", true},
        {"auto writer = std::make_unique<QPdfWriter>(target);", true},
        {"auto* writer = new QPdfWriter(fileName);", true},
        {"QBuffer buffer(&bytes);\nQPdfWriter writer(&buffer);", false},
        {"QImage logo(size, QImage::Format_ARGB32);\nlogo.save(path, \"PNG\");", true},
        {"const QImage& shot = grab();\nshot.save(QStringLiteral(\"shot.png\"));", true},
        {"QPixmap pixmap = icon.pixmap(32);\npixmap.save(fileName);", true},
        {"QBuffer buffer(&png);\nQImage scaled = logo.scaled(64, 64);\nscaled.save(&buffer, \"PNG\");", false},
        {"QFile::copy(from, to);", true},
        {"QFile source(from);\nsource.copy(to);", true},
        {"ctx.save();\nservice.save(*stored, member);", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!namedFileWrites(QString::fromUtf8(c.code)).isEmpty(), c.found) << c.code;
}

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
        EXPECT_EQ(namedFileWrites(text).join(QLatin1Char('\n')).toStdString(), "") << path.toStdString();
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
