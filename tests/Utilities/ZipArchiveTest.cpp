/*
 * Tests the CRC-32 routine and ZipArchive, which writes named byte arrays into a ZIP file and
 * later lists, reads, verifies and extracts them. Written archives are checked field by field in
 * their headers, against a kept fixture byte for byte, and by unzip where it is installed.
 * Archives built by hand in the local header, central directory and end record layout imitate
 * other tools and damaged files. Every fault must surface as a ZipArchiveError of the right kind
 * or, for file-system trouble, as a FileIOError.
 */
#include "Utilities/CRC32.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"
#include "Utilities/ZipArchive.h"
#include "Utilities/ZipArchiveError.h"
#include "support/FaultyFileIO.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray zipFileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void zipPutFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// ZIP fields are little-endian. Casting each char to quint8 first keeps bytes above 0x7F from
// sign-extending; bytes 50 4B, for example, read as 0x4B50.
quint32 zipLE16(const QByteArray& b, qsizetype at) { return quint8(b[at]) | (quint32(quint8(b[at + 1])) << 8); }
quint32 zipLE32(const QByteArray& b, qsizetype at) { return zipLE16(b, at) | (zipLE16(b, at + 2) << 16); }
void zipSet16(QByteArray& b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void zipSet32(QByteArray& b, qsizetype at, quint32 v)
{
    zipSet16(b, at, v & 0xFFFF);
    zipSet16(b, at + 2, v >> 16);
}

QByteArray rawDeflate(const QByteArray& data)
{
    z_stream zs{};
    // Window bits of -15 give raw deflate with no zlib header or checksum, which is what ZIP
    // method 8 stores. deflateBound sizes the buffer so one Z_FINISH call completes, and the
    // output is then trimmed to total_out.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// An archive as another tool might write it: per member a method, stored bytes, and extra
// fields of given lengths in the local and central headers; an archive comment at the end.
struct ForeignMember {
    QByteArray name;
    QByteArray data;
    quint16 method = 8;
    int localExtra = 0;
    int centralExtra = 0;
};

QByteArray foreignArchive(const std::vector<ForeignMember>& members, const QByteArray& comment = {})
{
    QByteArray out;
    QByteArray central;
    for (const ForeignMember& m : members) {
        // Any method other than 8 copies the data as is, so a member with an unknown method still
        // has bytes, while the CRC and uncompressed size always describe the original data.
        const QByteArray stored = m.method == 8 ? rawDeflate(m.data) : m.data;
        const quint32 crc = CRC32::checksum(m.data);
        // Taken before the header is appended, so the central entry points at this member's local
        // header.
        const qsizetype offset = out.size();
        QByteArray h(30, '\0');
        // Local header, 30 bytes: signature, version 20, method at 8, CRC at 14, sizes at 18 and
        // 22, name and extra lengths at 26 and 28. Flags, time and date stay zero.
        zipSet32(h, 0, 0x04034B50);
        zipSet16(h, 4, 20);
        zipSet16(h, 8, m.method);
        zipSet32(h, 14, crc);
        zipSet32(h, 18, quint32(stored.size()));
        zipSet32(h, 22, quint32(m.data.size()));
        zipSet16(h, 26, quint32(m.name.size()));
        zipSet16(h, 28, quint32(m.localExtra));
        out += h + m.name + QByteArray(m.localExtra, 'x') + stored;
        QByteArray c(46, '\0');
        // Central header, 46 bytes: the same fields shifted two bytes by the version-made-by
        // field, with the local header's offset at 42.
        zipSet32(c, 0, 0x02014B50);
        zipSet16(c, 4, 20);
        zipSet16(c, 6, 20);
        zipSet16(c, 10, m.method);
        zipSet32(c, 16, crc);
        zipSet32(c, 20, quint32(stored.size()));
        zipSet32(c, 24, quint32(m.data.size()));
        zipSet16(c, 28, quint32(m.name.size()));
        zipSet16(c, 30, quint32(m.centralExtra));
        zipSet32(c, 42, quint32(offset));
        central += c + m.name + QByteArray(m.centralExtra, 'y');
    }
    QByteArray end(22, '\0');
    // End record, 22 bytes: entry counts at 8 and 10, directory size and offset at 12 and 16, and
    // comment length at 20, with the comment itself last.
    zipSet32(end, 0, 0x06054B50);
    zipSet16(end, 8, quint32(members.size()));
    zipSet16(end, 10, quint32(members.size()));
    zipSet32(end, 12, quint32(central.size()));
    zipSet32(end, 16, quint32(out.size()));
    zipSet16(end, 20, quint32(comment.size()));
    return out + central + end + comment;
}

} // namespace

class ZipArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("a.zip")) const { return dir.filePath(name); }

    // Runs f and returns the kind of the ZipArchiveError it throws; if nothing is thrown, the test
    // is marked failed. Other exceptions are not caught here.
    ZipArchiveError::Kind zipErrorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const ZipArchiveError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "no archive error";
        return ZipArchiveError::Kind::beyondLimits;
    }
};

namespace {

// One sentence repeated 400 times gives text that deflate shrinks, which the header checks below
// rely on.
const QByteArray kZipText = QByteArray("Merovant keeps the whole store in one file. ").repeated(400);

} // namespace

TEST(CRC32, KnownValues)
{
    // 0xCBF43926 is the standard CRC-32 check value for the nine digits; an empty input gives 0.
    EXPECT_EQ(CRC32::checksum(QByteArray("123456789")), 0xCBF43926u);
    EXPECT_EQ(CRC32::checksum(QByteArray()), 0u);
    // Continuing over pieces gives the checksum of the whole.
    EXPECT_EQ(CRC32::update(CRC32::update(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST_F(ZipArchiveTest, WritesMembersInOrderWithTheRightMethodsAndReadsThemBack)
{
    // A name with accented letters and a currency sign exercises UTF-8 names.
    const QString name = QStringLiteral("Ventes été ₵.txt");
    ZipArchive::write({{QStringLiteral("store.sqlite"), kZipText}, {name, QByteArray("{}")}, {QStringLiteral("empty"), QByteArray()}},
                      path(), FileIO::system());

    EXPECT_EQ(ZipArchive::entryNames(path()), (QStringList{QStringLiteral("store.sqlite"), name, QStringLiteral("empty")}));
    EXPECT_EQ(ZipArchive::read(QStringLiteral("store.sqlite"), path()), kZipText);
    EXPECT_EQ(ZipArchive::read(name, path()), QByteArray("{}"));
    EXPECT_EQ(ZipArchive::read(QStringLiteral("empty"), path()), QByteArray());
    EXPECT_EQ(ZipArchive::read(QStringLiteral("missing"), path()), std::nullopt);
    EXPECT_NO_THROW(ZipArchive::verify(path()));

    const QByteArray b = zipFileBytes(path());
    // First member: deflated text, UTF-8 flag, sizes and CRC in the local header.
    EXPECT_EQ(zipLE32(b, 0), 0x04034B50u);
    EXPECT_EQ(zipLE16(b, 4), 20u);
    // Bit 11 of the flags marks the name as UTF-8.
    EXPECT_EQ(zipLE16(b, 6), 0x0800u);
    EXPECT_EQ(zipLE16(b, 8), 8u);
    EXPECT_EQ(zipLE32(b, 14), CRC32::checksum(kZipText));
    // The compressed size is below the original size, so the writer chose deflate here.
    EXPECT_LT(zipLE32(b, 18), zipLE32(b, 22));
    EXPECT_EQ(zipLE32(b, 22), quint32(kZipText.size()));
    const quint32 time = zipLE16(b, 10);
    const quint32 date = zipLE16(b, 12);
    // Second member: two bytes do not shrink, so stored with equal sizes.
    const qsizetype second = 30 + 12 + qsizetype(zipLE32(b, 18));
    EXPECT_EQ(zipLE16(b, second + 8), 0u);
    EXPECT_EQ(zipLE32(b, second + 18), 2u);
    EXPECT_EQ(zipLE32(b, second + 22), 2u);
    // All members written in one call carry the same DOS time and date.
    EXPECT_EQ(zipLE16(b, second + 10), time);
    EXPECT_EQ(zipLE16(b, second + 12), date);
    // Third: empty, stored, CRC 0.
    const qsizetype third = second + 30 + name.toUtf8().size() + 2;
    EXPECT_EQ(zipLE16(b, third + 8), 0u);
    EXPECT_EQ(zipLE32(b, third + 14), 0u);
    EXPECT_EQ(zipLE32(b, third + 18), 0u);
    // End record: three entries, nothing after it.
    const qsizetype end = b.size() - 22;
    EXPECT_EQ(zipLE32(b, end), 0x06054B50u);
    EXPECT_EQ(zipLE16(b, end + 10), 3u);
    EXPECT_EQ(zipLE16(b, end + 20), 0u);
}

TEST_F(ZipArchiveTest, AnyZipToolTestsTheArchiveClean)
{
    // The test is skipped, not failed, without unzip. unzip -t decompresses every member and
    // checks its CRC, and the run gets 30 seconds.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    ZipArchive::write({{QStringLiteral("store.sqlite"), kZipText}, {QStringLiteral("manifest.json"), QByteArray("{\"a\":1}")}}, path(),
                      FileIO::system());
    QProcess p;
    p.start(unzip, {QStringLiteral("-t"), path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("No errors detected"));
}

namespace {

// The members of tests/fixtures/backup-archive.zip: deflated text, a stored member, an empty one
// and deflated binary data under a UTF-8 name.
std::vector<ZipArchive::Entry> zipFixtureEntries()
{
    // 300 lines of sale text with a middle dot and a cedi sign, so a deflated member holds
    // multibyte characters.
    QByteArray sales;
    for (int i = 1; i <= 300; ++i)
        sales += QStringLiteral("Sale %1 · %2 ₵\n").arg(i).arg(i * 12.5, 0, 'f', 2).toUtf8();
    // All 256 byte values 16 times over: 4,096 bytes of binary data.
    QByteArray bytes;
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return {{QStringLiteral("store.sqlite"), sales},
            {QStringLiteral("manifest.json"), QByteArray("{\"v\":1}")},
            {QStringLiteral("empty"), QByteArray()},
            {QStringLiteral("Ventes été ₵.bin"), bytes}};
}

} // namespace

// Backups already made must stay readable and new ones come out as before: the archive written
// now is the fixture, byte for byte, and the fixture reads back with every CRC checked. (The
// deflated members are zlib's output: a zlib that compresses differently changes those bytes.)
TEST_F(ZipArchiveTest, WritesTheSameBytesAsTheKeptArchive)
{
    const QByteArray kept = fileBytes(fixturePath(QStringLiteral("backup-archive.zip")));
    ASSERT_FALSE(kept.isEmpty());
    {
        OutputFile out(FileIO::system(), path());
        // A fixed local time makes the DOS stamps match the fixture's. The inner block destroys
        // the output file before its bytes are read.
        ZipArchive::write(zipFixtureEntries(), out, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 58), Qt::LocalTime));
        out.flushToDisk();
        out.close();
    }
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(zipFileBytes(path()).toHex(), kept.toHex());

    const QString keptPath = fixturePath(QStringLiteral("backup-archive.zip"));
    EXPECT_NO_THROW(ZipArchive::verify(keptPath));
    for (const ZipArchive::Entry& e : zipFixtureEntries())
        EXPECT_EQ(ZipArchive::read(e.name, keptPath), e.data) << e.name.toStdString();
}

TEST_F(ZipArchiveTest, DosTimestampIsLocalWallClockTime)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 59), Qt::LocalTime);
    const auto stamp = ZipArchive::dosTimestamp(t);
    ASSERT_TRUE(stamp);
    // DOS time packs hour × 2048 + minute × 32 + second / 2, so 59 seconds become 29. The date
    // packs (year - 1980) × 512 + month × 32 + day, here 22,629.
    EXPECT_EQ(stamp->first, 14 * 2048 + 7 * 32 + 29);
    EXPECT_EQ(stamp->second, (2024 - 1980) * 512 + 3 * 32 + 5);
    // A year before 1980 keeps its month and day with a year field of 0: 2 January 1975 gives 34.
    EXPECT_EQ(ZipArchive::dosTimestamp(QDateTime(QDate(1975, 1, 2), QTime(0, 0), Qt::LocalTime))->second, 1 * 32 + 2);
    // 2108 would need a year field of 128, beyond its seven bits, so no stamp is returned.
    EXPECT_FALSE(ZipArchive::dosTimestamp(QDateTime(QDate(2108, 1, 1), QTime(0, 0), Qt::LocalTime)));
}

TEST_F(ZipArchiveTest, FilesThatAreNoArchivesAreNotAZip)
{
    // 21 bytes is one short of the smallest end record.
    zipPutFile(path(), QByteArray(21, 'P'));
    EXPECT_EQ(zipErrorOf([&] { ZipArchive::entryNames(path()); }), ZipArchiveError::Kind::notAZip);
    // 70,000 bytes with no end signature anywhere, longer than an end record plus the longest
    // comment.
    zipPutFile(path(), QByteArray(70000, 'P'));
    EXPECT_EQ(zipErrorOf([&] { ZipArchive::entryNames(path()); }), ZipArchiveError::Kind::notAZip);
    // A missing file is the file system's error, not a damaged archive.
    EXPECT_THROW(ZipArchive::entryNames(path(QStringLiteral("missing.zip"))), FileIOError);
    // A directory path also fails in the file system rather than as a ZIP error.
    EXPECT_THROW(ZipArchive::entryNames(dir.path()), FileIOError);
}

TEST_F(ZipArchiveTest, ArchivesOfOtherToolsAreRead)
{
    // A 65,535-byte comment, extra fields, and a local extra field longer than the central one.
    const QByteArray comment(65535, 'c');
    // The 65,535-byte comment is the longest its 16-bit length allows, so the end record sits as
    // far from the file's end as it can. A local extra of 40 against a central one of 4 means the
    // data must be found from the local header's own lengths.
    zipPutFile(path(), foreignArchive({{"a.txt", kZipText, 8, 40, 4}, {"b.bin", "raw bytes", 0, 0, 0}, {"a.txt", "second", 0, 0, 0}},
                                      comment));
    EXPECT_EQ(ZipArchive::entryNames(path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.bin"), QStringLiteral("a.txt")}));
    // Two members of one name: the first is read.
    EXPECT_EQ(ZipArchive::read(QStringLiteral("a.txt"), path()), kZipText);
    EXPECT_EQ(ZipArchive::read(QStringLiteral("b.bin"), path()), QByteArray("raw bytes"));
    EXPECT_NO_THROW(ZipArchive::verify(path()));
}

TEST_F(ZipArchiveTest, EmptyDirectoryAndInvalidNames)
{
    // An archive with no members is only the 22-byte end record.
    zipPutFile(path(), foreignArchive({}));
    EXPECT_TRUE(ZipArchive::entryNames(path()).isEmpty());
    EXPECT_EQ(ZipArchive::read(QStringLiteral("store.sqlite"), path()), std::nullopt);

    zipPutFile(path(), foreignArchive({{QByteArray("bad\xFF") + "name", "x", 0, 0, 0}}));
    const QStringList names = ZipArchive::entryNames(path());
    ASSERT_EQ(names.size(), 1);
    // The 0xFF byte is not valid UTF-8 and decodes to the replacement character, so the name is
    // listed but never matches badname.
    EXPECT_TRUE(names[0].contains(QChar(0xFFFD)));
    EXPECT_EQ(ZipArchive::read(QStringLiteral("badname"), path()), std::nullopt);
}

TEST_F(ZipArchiveTest, DamageIsReportedAsTheRightKind)
{
    const QByteArray good = foreignArchive({{"a.txt", kZipText, 8, 0, 0}, {"odd", "data", 12, 0, 0}});
    const qsizetype end = good.size() - 22;
    // The end record's offset field gives where the first central header starts; the damage below
    // is placed from it.
    const qsizetype centralAt = qsizetype(zipLE32(good, end + 16));

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        ZipArchiveError::Kind kind;
    };
    // Each case spoils one thing: an offset beyond the file, an offset at byte 40 inside a.txt's
    // data, a name length of 65,535, one bit 5 bytes into the compressed data after the 30-byte
    // header and 5-byte name, the local signature, or the uncompressed size.
    const std::vector<Case> cases{
        {"directory offset past the end", [&](QByteArray& b) { zipSet32(b, end + 16, quint32(b.size() + 10)); }, ZipArchiveError::Kind::corrupt},
        {"directory offset at member data", [&](QByteArray& b) { zipSet32(b, end + 16, 40); }, ZipArchiveError::Kind::corrupt},
        {"name running past the end", [&](QByteArray& b) { zipSet16(b, centralAt + 28, 0xFFFF); }, ZipArchiveError::Kind::corrupt},
        {"one flipped data byte", [&](QByteArray& b) { b[40] = char(b[40] ^ 0x01); }, ZipArchiveError::Kind::corrupt},
        {"local header missing", [&](QByteArray& b) { zipSet32(b, 0, 0x12345678); }, ZipArchiveError::Kind::corrupt},
        // A declared size the compressed bytes cannot hold: refused before anything is allocated.
        {"declared size beyond the data", [&](QByteArray& b) { zipSet32(b, centralAt + 24, 0xFFFFFFF0u); }, ZipArchiveError::Kind::corrupt},
        {"stored member of two sizes", [&](QByteArray& b) {
             // Method 0 on a member whose compressed size is below its size cannot be stored data,
             // so the mismatch must be caught.
             zipSet16(b, centralAt + 10, 0);
         }, ZipArchiveError::Kind::corrupt},
    };
    for (const Case& c : cases) {
        QByteArray b = good;
        c.damage(b);
        zipPutFile(path(), b);
        EXPECT_EQ(zipErrorOf([&] { ZipArchive::read(QStringLiteral("a.txt"), path()); }), c.kind) << c.what;
    }

    // An unknown method spoils only its own member.
    zipPutFile(path(), good);
    EXPECT_EQ(ZipArchive::entryNames(path()).size(), 2);
    EXPECT_EQ(ZipArchive::read(QStringLiteral("a.txt"), path()), kZipText);
    // Method 12 is unsupported here, so listing the archive and reading a.txt still work, but
    // reading or verifying odd fails as unsupported.
    EXPECT_EQ(zipErrorOf([&] { ZipArchive::read(QStringLiteral("odd"), path()); }), ZipArchiveError::Kind::unsupported);
    EXPECT_EQ(zipErrorOf([&] { ZipArchive::verify(path()); }), ZipArchiveError::Kind::unsupported);
    // A member larger than the caller allows is refused, however sound.
    EXPECT_EQ(zipErrorOf([&] { ZipArchive::read(QStringLiteral("a.txt"), path(), 100); }), ZipArchiveError::Kind::beyondLimits);
}

TEST_F(ZipArchiveTest, ExtractStreamsToAPrivateFileAndChecksTheSpaceFirst)
{
    ZipArchive::write({{QStringLiteral("store.sqlite"), kZipText}}, path(), FileIO::system());
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    ASSERT_TRUE(ZipArchive::extract(QStringLiteral("store.sqlite"), path(), out, FileIO::system()));
    EXPECT_EQ(zipFileBytes(out), kZipText);
    // Group and others get neither read nor write permission on the extracted file.
    EXPECT_EQ(QFile(out).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    // A member not in the archive makes extract return false.
    EXPECT_FALSE(ZipArchive::extract(QStringLiteral("other"), path(), out, FileIO::system()));

    FaultyFileIO io;
    // One byte less free space than the member unpacks to must raise ENOSPC before the output file
    // exists and before any operation goes through io.
    io.reportedFreeSpace = kZipText.size() - 1;
    const QString refused = dir.filePath(QStringLiteral("refused.bin"));
    try {
        ZipArchive::extract(QStringLiteral("store.sqlite"), path(), refused, io);
        ADD_FAILURE() << "extracted beyond the free space";
    } catch (const FileIOError& e) {
        EXPECT_EQ(e.code(), ENOSPC);
    }
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_EQ(io.operations(), 0);
}

TEST_F(ZipArchiveTest, EveryFailedWriteOrFlushIsReported)
{
    struct Case {
        const char* what;
        std::function<void(FaultyFileIO&)> arrange;
    };
    // A disk full at 100 bytes, a failed sync, a failed close and a failed later write must each
    // throw FileIOError, so no failure is lost.
    const std::vector<Case> cases{
        {"disk full", [](FaultyFileIO& io) { io.diskSpace = 100; }},
        {"flush refused", [](FaultyFileIO& io) { io.failures.push_back({FaultyFileIO::Op::sync, 1, EIO}); }},
        {"close refused", [](FaultyFileIO& io) { io.failures.push_back({FaultyFileIO::Op::close, 1, EIO}); }},
        {"a later write refused", [](FaultyFileIO& io) { io.failures.push_back({FaultyFileIO::Op::write, 3, EIO}); }},
    };
    for (const Case& c : cases) {
        FaultyFileIO io;
        c.arrange(io);
        EXPECT_THROW(ZipArchive::write({{QStringLiteral("store.sqlite"), kZipText}}, path(), io), FileIOError) << c.what;
    }
}
