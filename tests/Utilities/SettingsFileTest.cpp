/*
 * Checks SettingsFile, which reads and writes an INI file that QSettings shares. Its text must
 * round-trip with QSettings in both directions. A write must keep the lines of keys it does not
 * touch and drop keys given an invalid QVariant. A failed write must throw FileIOError and leave
 * both the file and what the object reads unchanged. Writes by another instance must be seen and
 * kept, and a path that cannot be read must never be written over.
 */
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/SettingsFile.h"
#include "support/FaultyFileIO.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Values of every kind the settings hold, and the awkward ones among them.
std::vector<std::pair<QString, QVariant>> awkwardSettings()
{
    // Every byte value from 0 to 255, so control bytes, quotes and high bytes all pass through the
    // INI escaping.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    // Entries such as bytesHexAfterEscape and controlThenDigit put a digit or hex letter right
    // after a byte that has to be escaped, so an escape must not swallow the next character. The
    // at entry is a string that merely looks like QSettings' @-prefixed typed form and must stay a
    // string.
    return {
        {QStringLiteral("com.dravik.markets"),
         QByteArray("[{\"id\":\"11111111-2222-3333-4444-555555555555\",\"name\":\"Ama\\u2019s Caf\xc3\xa9, Osu; \\\"East\\\"\","
                    "\"storeFileName\":\"__default__\",\"createdAt\":791806830.25}]")},
        {QStringLiteral("com.dravik.activeMarketID"), QStringLiteral("11111111-2222-3333-4444-555555555555")},
        {QStringLiteral("bytes"), everyByte},
        {QStringLiteral("bytesHexAfterEscape"), QByteArray("\x01" "9\x7f" "a\xff" "F")},
        {QStringLiteral("Printing/LastChosenQueue"), QStringLiteral("Office_Laser")},
        {QStringLiteral("Printing/Spaces"), QStringLiteral("  leading, trailing  ")},
        {QStringLiteral("text"), QStringLiteral("a,b;c=d \"quoted\" back\\slash\ttab\nline ₵ 日本 😀")},
        {QStringLiteral("at"), QStringLiteral("@ByteArray(not bytes)")},
        {QStringLiteral("controlThenDigit"), QStringLiteral("\x01" "0\x1f" "b")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("list"), QStringList{QStringLiteral("a b"), QStringLiteral("c,d"), QStringLiteral("@e")}},
    };
}

} // namespace

TEST(SettingsFile, WhatItWritesQSettingsReadsAndWhatQSettingsWroteItReads)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.conf"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.conf"));
    SettingsFile file(ours);
    file.write(awkwardSettings());
    {
        QSettings written(theirs, QSettings::IniFormat);
        for (const auto& [key, value] : awkwardSettings())
            written.setValue(key, value);
    }
    // Three directions are checked: QSettings reading our file, SettingsFile reading the QSettings
    // file, and a fresh SettingsFile reading our file.
    const QSettings readBack(ours, QSettings::IniFormat);
    const SettingsFile theirsRead(theirs);
    for (const auto& [key, value] : awkwardSettings()) {
        EXPECT_EQ(readBack.value(key), value) << key.toStdString();
        EXPECT_EQ(theirsRead.value(key), value) << key.toStdString();
        EXPECT_EQ(SettingsFile(ours).value(key), value) << key.toStdString();
    }
    // A missing key gives an invalid QVariant, both at top level and inside a group.
    EXPECT_FALSE(file.value(QStringLiteral("missing")).isValid());
    EXPECT_FALSE(file.value(QStringLiteral("Printing/missing")).isValid());
}

TEST(SettingsFile, KeysItDoesNotChangeKeepTheirTextAndARemovedKeyGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Dravik.conf"));
    {
        QSettings written(path, QSettings::IniFormat);
        written.setValue(QStringLiteral("com.dravik.markets"), QByteArray("[]"));
        written.setValue(QStringLiteral("com.dravik.activeMarketID"), QStringLiteral("A"));
        written.setValue(QStringLiteral("Other/size"), QSize(3, 4));
        written.setValue(QStringLiteral("Printing/LastChosenQueue"), QStringLiteral("Office"));
    }
    // Lines are captured in the exact form QSettings produced, including its typed form for the
    // QSize. Every line except the two for changed keys must survive byte for byte.
    const QList<QByteArray> before = fileBytes(path).split('\n');
    SettingsFile file(path);
    // An invalid QVariant removes activeMarketID; Printing/Copies joins an existing group and
    // Fresh/key creates a new one.
    file.write({{QStringLiteral("Printing/LastChosenQueue"), QStringLiteral("Thermal")},
                {QStringLiteral("com.dravik.activeMarketID"), QVariant()},
                {QStringLiteral("Printing/Copies"), QStringLiteral("2")},
                {QStringLiteral("Fresh/key"), QStringLiteral("new")}});
    const QList<QByteArray> after = fileBytes(path).split('\n');
    for (const QByteArray& line : before) {
        // In the file LastChosenQueue sits under its [Printing] group header, so its line carries
        // no group prefix.
        if (!line.startsWith("LastChosenQueue=") && !line.startsWith("com.dravik.activeMarketID=")) {
            EXPECT_TRUE(after.contains(line)) << line.toStdString();
        }
    }
    const QSettings readBack(path, QSettings::IniFormat);
    EXPECT_EQ(readBack.value(QStringLiteral("Other/size")).toSize(), QSize(3, 4));
    EXPECT_EQ(readBack.value(QStringLiteral("com.dravik.markets")).toByteArray(), QByteArray("[]"));
    EXPECT_FALSE(readBack.contains(QStringLiteral("com.dravik.activeMarketID")));
    EXPECT_EQ(readBack.value(QStringLiteral("Printing/LastChosenQueue")).toString(), QStringLiteral("Thermal"));
    EXPECT_EQ(readBack.value(QStringLiteral("Printing/Copies")).toString(), QStringLiteral("2"));
    EXPECT_EQ(readBack.value(QStringLiteral("Fresh/key")).toString(), QStringLiteral("new"));
    EXPECT_EQ(file.value(QStringLiteral("Printing/LastChosenQueue")).toString(), QStringLiteral("Thermal"));
}

TEST(SettingsFile, AWriteThatFailsLeavesTheFileAndWhatItReadsAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Dravik.conf"));
    SettingsFile file(path);
    file.write(awkwardSettings());
    const QByteArray before = fileBytes(path);
    // A value of 4000 characters is far larger than either room allowance below, so each write has
    // to run out of space.
    const QString bigger(4000, QLatin1Char('x'));

    // A disk with no room, and one that fills up part-way through the file.
    for (const qint64 room : {qint64(0), qint64(200)}) {
        FaultyFileIO io;
        io.diskSpace = room;
        // A separate instance over the faulty I/O; file keeps using the real disk.
        SettingsFile full(path, io);
        try {
            full.write({{QStringLiteral("com.dravik.activeMarketID"), bigger}});
            ADD_FAILURE() << room << ": reported saved";
        } catch (const FileIOError& e) {
            // The error carries the out-of-space description from FileIO::describe.
            EXPECT_EQ(e.message(), FileIO::describe(ENOSPC));
        }
        // After the failure the bytes on disk, the value read back and the folder contents must
        // all be as before. The folder check means no partly written file is left beside the
        // settings file.
        EXPECT_EQ(fileBytes(path), before) << room;
        EXPECT_EQ(full.value(QStringLiteral("com.dravik.activeMarketID")).toString(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("Dravik.conf")}) << room;
    }
    // The system itself cutting the write short (QSettings put the shortened file in place).
    {
        std::optional<QString> failure;
        {
            // The limit only lasts for this scope, so the later write has room again.
            FileSizeLimit limit(100);
            try {
                file.setValue(QStringLiteral("com.dravik.activeMarketID"), bigger);
            } catch (const FileIOError& e) {
                failure = e.message();
            }
        }
        // If no exception came, value_or turns the silence into a mismatch that says it was
        // reported saved.
        EXPECT_EQ(failure.value_or(QStringLiteral("reported saved")), FileSizeLimit::reason());
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(file.value(QStringLiteral("com.dravik.activeMarketID")).toString(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    }
    // With room again it is written.
    file.setValue(QStringLiteral("com.dravik.activeMarketID"), bigger);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("com.dravik.activeMarketID")).toString(), bigger);
}

TEST(SettingsFile, AnotherCopysWriteIsReadAndKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Dravik.conf"));
    SettingsFile first(path);
    // Two independent instances over the same path, each able to write.
    SettingsFile second(path);
    first.setValue(QStringLiteral("com.dravik.activeMarketID"), QStringLiteral("A"));
    EXPECT_EQ(second.value(QStringLiteral("com.dravik.activeMarketID")).toString(), QStringLiteral("A"));
    // Written twice in quick succession with the same length: each is read.
    for (const char* id : {"B", "C", "D"}) {
        second.setValue(QStringLiteral("com.dravik.activeMarketID"), QString::fromLatin1(id));
        EXPECT_EQ(first.value(QStringLiteral("com.dravik.activeMarketID")).toString(), QString::fromLatin1(id));
    }
    // first writes a different key after second's last write; second's D must survive, so first
    // must take in the current file before writing it back.
    first.setValue(QStringLiteral("Printing/LastChosenQueue"), QStringLiteral("Office"));
    EXPECT_EQ(second.value(QStringLiteral("com.dravik.activeMarketID")).toString(), QStringLiteral("D"));
    EXPECT_EQ(second.value(QStringLiteral("Printing/LastChosenQueue")).toString(), QStringLiteral("Office"));
}

TEST(SettingsFile, AFileThatCannotBeReadIsNotWrittenOver)
{
    QTemporaryDir dir;
    // A folder where the file should be reads as an error, as a failing disk would.
    const QString path = dir.filePath(QStringLiteral("Dravik.conf"));
    // mkpath creates a directory at the very path the settings file should occupy.
    ASSERT_TRUE(QDir().mkpath(path));
    SettingsFile file(path);
    EXPECT_TRUE(file.unreadable());
    EXPECT_FALSE(file.value(QStringLiteral("com.dravik.markets")).isValid());
    // Setting a value on an unreadable file throws rather than replacing the directory, and the
    // directory is still there afterwards.
    EXPECT_THROW(file.setValue(QStringLiteral("com.dravik.markets"), QByteArray("[]")), FileIOError);
    EXPECT_TRUE(QFileInfo(path).isDir());
}
