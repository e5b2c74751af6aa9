/*
 * Covers OutputFile::replace and OutputFile::writeNew, which write a whole byte array to a path
 * through a FileIO. FaultyFileIO injects a full disk or an errno on chosen operations, and
 * FileSizeLimit makes the system cut writes short. After each failure the test checks that the old
 * file keeps its bytes and mode, that nothing else is left in the folder, and that the FileIOError
 * carries the errno with FileIO::describe's text for it. replace keeps permissions and writes
 * through a symbolic link, and writeNew refuses a path that already exists.
 */
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"
#include "support/FaultyFileIO.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file's permission bits, as the system keeps them.
unsigned modeOf(const QString& path)
{
    struct stat st;
    // Keeps the low 12 bits (permissions plus setuid, setgid and sticky) and gives 0 when stat
    // fails, so a missing file never matches an expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode) & 07777 : 0;
}

using ReplaceOp = FaultyFileIO::Op;

// Bytes that are not all alike, so a file cut short or mixed up shows.
QByteArray replacementBytes(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    // The letter index is (i*7 + i/26) mod 26, so i = 0, 1, 2 give a, h, o. The i/26 term shifts
    // the cycle by one every 26 bytes; without it the pattern would repeat exactly every 26 bytes.
    for (qint64 i = 0; i < size; ++i)
        bytes += char('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

} // namespace

TEST(OutputFileReplace, AFailureAtAnyStepKeepsTheOldFileWholeAndSaysWhy)
{
    struct Case {
        const char* what;
        qint64 size;
        std::function<void(FaultyFileIO&)> fault;
        int error;
    };
    // diskSpace sets how many bytes FaultyFileIO lets through before ENOSPC, so 0 fails the first
    // write and 100 lets part of a 1000-byte file in. Each failures entry names an operation and
    // the errno it fails with.
    const Case cases[] = {
        {"a disk with no room", 1000, [](FaultyFileIO& io) { io.diskSpace = 0; }, ENOSPC},
        {"a small file that fills the disk part-way", 1000, [](FaultyFileIO& io) { io.diskSpace = 100; }, ENOSPC},
        {"a large file that fills the disk part-way", 8 << 20, [](FaultyFileIO& io) { io.diskSpace = 3 << 20; }, ENOSPC},
        {"a flush to the disk that fails", 1000, [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::sync, 1, EIO}); }, EIO},
        {"a close that reports an error", 1000, [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::close, 1, EIO}); }, EIO},
        {"a rename that is refused", 1000, [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::rename, 1, EXDEV}); }, EXDEV},
        {"a file that cannot be made", 1000, [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::open, 1, EACCES}); }, EACCES},
    };
    for (const Case& c : cases) {
        // Each fault is tried both over an existing file and where none exists yet, and replace
        // must leave either state as it found it.
        for (const bool existing : {true, false}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("Products.csv"));
            // The old contents are the same letter pattern in capitals, so no stretch of them can
            // equal the replacement bytes.
            const QByteArray old = replacementBytes(5000).toUpper();
            if (existing) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
                f.close();
                // The mode 0640 differs from what a umask of 022 gives a new file, so a replace
                // that fell back to default permissions would show.
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
            }
            FaultyFileIO io;
            c.fault(io);
            try {
                OutputFile::replace(path, replacementBytes(c.size), io);
                ADD_FAILURE() << c.what << ": reported saved";
            } catch (const FileIOError& e) {
                EXPECT_EQ(e.code(), c.error) << c.what;
                // The message must be exactly FileIO::describe's text for that errno.
                EXPECT_EQ(e.message(), FileIO::describe(c.error)) << c.what;
            }
            // The old file as it was, and nothing beside it.
            if (existing) {
                EXPECT_EQ(fileBytes(path), old) << c.what;
                EXPECT_EQ(modeOf(path), 0640u) << c.what;
                // Only the original name may remain; a leftover temporary file beside it would
                // fail this check.
                EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("Products.csv")}) << c.what;
            } else {
                // With no file beforehand, a failed replace must leave the folder empty, with no
                // partial Products.csv.
                EXPECT_TRUE(folderEntries(dir.path()).isEmpty()) << c.what;
            }
        }
    }
}

TEST(OutputFileReplace, AWriteTheSystemCutsShortKeepsTheOldFile)
{
    struct Case {
        const char* what;
        qint64 size;
        qint64 limit;
    };
    // Small enough to wait in a buffer, and far larger than any buffer.
    for (const Case& c : {Case{"small", 1000, 100}, Case{"large", 6 << 20, 1 << 20}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("End of Day.csv"));
        const QByteArray old("Date,Sales\n2026-03-02,₵70.00\n");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        std::optional<QString> failure;
        {
            // While limit lives, writes past c.limit bytes are cut short by the system; the block
            // ends the limit before the file is read back.
            FileSizeLimit limit(c.limit);
            try {
                OutputFile::replace(path, replacementBytes(c.size), FileIO::system());
            } catch (const FileIOError& e) {
                failure = e.message();
            }
        }
        ASSERT_TRUE(failure.has_value()) << c.what << ": reported saved";
        // The error must carry FileSizeLimit::reason(), so a short write is reported with its
        // cause instead of as saved.
        EXPECT_EQ(*failure, FileSizeLimit::reason()) << c.what;
        EXPECT_EQ(fileBytes(path), old) << c.what;
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("End of Day.csv")}) << c.what;
    }
}

TEST(OutputFileReplace, ReplacesTheFileWholeKeepingItsPermissionsAndItsLink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    OutputFile::replace(path, "first", FileIO::system());
    EXPECT_EQ(fileBytes(path), QByteArray("first"));
    // A new file gets what files usually get: 0666 less the umask.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The umask can only be read by setting it, so it is set and then put straight back; with a
    // umask of 022 the new file is 0644.
    EXPECT_EQ(modeOf(path), 0666u & ~unsigned(mask));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray large = replacementBytes(3 << 20);
    // A large replace after the chmod must keep 0640 instead of giving the file default
    // permissions.
    OutputFile::replace(path, large, FileIO::system());
    EXPECT_EQ(fileBytes(path), large);
    EXPECT_EQ(modeOf(path), 0640u);

    // A link stays a link; the file it names is what is replaced.
    const QString link = dir.filePath(QStringLiteral("latest.pdf"));
    ASSERT_TRUE(QFile::link(path, link));
    // Replacing by the link's name writes into report.pdf, and the folder still holds just the
    // link and its target.
    OutputFile::replace(link, "through the link", FileIO::system());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(path), QByteArray("through the link"));
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("latest.pdf"), QStringLiteral("report.pdf")}));
}

// Any name that fits on the disk can be saved under: the temporary name beside it is cut to fit
// by bytes, between characters.
TEST(OutputFileReplace, ALongNameThatFitsIsSavedWhateverItsLetters)
{
    struct Case {
        const char* what;
        QString name;
    };
    // Each name stays within 255 bytes as UTF-8 yet leaves little room for a suffix. 250 a's plus
    // .csv is 254 bytes. 120 two-byte é, 80 three-byte €, 60 four-byte characters and 80
    // three-byte e-plus-mark pairs each come to 240 bytes, plus 4 for the extension.
    const Case cases[] = {
        {"plain letters", QString(250, QLatin1Char('a')) + QStringLiteral(".csv")},
        {"accented letters", QString(120, QChar(0xE9)) + QStringLiteral(".csv")},
        {"letters of three bytes", QString(80, QChar(0x20AC)) + QStringLiteral(".csv")},
        {"letters outside the basic plane", QString(QStringLiteral("\U0001F34E")).repeated(60) + QStringLiteral(".pdf")},
        {"letters with their marks", QStringLiteral("e\u0301").repeated(80) + QStringLiteral(".csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name past 255 bytes could not be made at all, so the case would test nothing.
        ASSERT_LE(QFile::encodeName(c.name).size(), 255);
        QTemporaryDir dir;
        const QString path = dir.filePath(c.name);
        try {
            OutputFile::replace(path, "first", FileIO::system());
            OutputFile::replace(path, "second", FileIO::system());
        } catch (const FileIOError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(fileBytes(path), QByteArray("second"));
        EXPECT_EQ(folderEntries(dir.path()), QStringList{c.name});
    }
}

// A job's new file: whole and flushed, or not there at all and the reason said; a file already
// there is never written over.
TEST(OutputFileWriteNew, WritesANewFileWholeOrLeavesNoneAndSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void(FaultyFileIO&)> fault;
        int error;
    };
    // An error of 0 marks the case in which writeNew must succeed; the failing cases mirror those
    // of replace.
    const Case cases[] = {
        {"nothing fails", [](FaultyFileIO&) {}, 0},
        {"a disk that fills part-way", [](FaultyFileIO& io) { io.diskSpace = 100; }, ENOSPC},
        {"a flush to the disk that fails", [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::sync, 1, EIO}); }, EIO},
        {"a close that reports an error", [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::close, 1, EIO}); }, EIO},
        {"a file that cannot be made", [](FaultyFileIO& io) { io.failures.push_back({ReplaceOp::open, 1, EACCES}); }, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
        FaultyFileIO io;
        c.fault(io);
        int error = 0;
        try {
            OutputFile::writeNew(path, replacementBytes(1000), io);
        } catch (const FileIOError& e) {
            error = e.code();
            EXPECT_EQ(e.message(), FileIO::describe(e.code()));
        }
        EXPECT_EQ(error, c.error);
        // On success exactly receipt.pdf exists. On any failure the folder must be empty, so no
        // partial file is kept under the name.
        EXPECT_EQ(folderEntries(dir.path()), c.error ? QStringList() : QStringList{QStringLiteral("receipt.pdf")});
        if (!c.error) {
            EXPECT_EQ(fileBytes(path), replacementBytes(1000));
            // writeNew gives the new file 0600, owner read and write only, whereas replace gave
            // 0666 less the umask.
            EXPECT_EQ(modeOf(path), 0600u);
            try {
                // A second writeNew on the same path, now through the real FileIO, must fail with
                // EEXIST and leave the first contents untouched.
                OutputFile::writeNew(path, "again", FileIO::system());
                ADD_FAILURE() << "a file already there was written over";
            } catch (const FileIOError& e) {
                EXPECT_EQ(e.code(), EEXIST);
            }
            EXPECT_EQ(fileBytes(path), replacementBytes(1000));
        }
    }
}
