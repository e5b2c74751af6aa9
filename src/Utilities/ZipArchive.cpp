/*
 * Writes and reads ZIP archives with zlib. write() puts down each entry as a local header, its
 * name and its data, which is deflated when that makes it smaller and stored otherwise. It then
 * rewrites the header with the final method and sizes and collects a central header, and the
 * central directory and end record follow the last entry. Reading goes through MappedArchive,
 * which maps or reads the file, finds the end record, parses the central directory into ZipMember
 * values, checks a member's local header and sizes in memberData() and streams the member's bytes
 * through expand(), which checks length and CRC-32. entryNames(), read(), extract() and verify()
 * each open their own MappedArchive, so the calls share no state.
 */
#include "Utilities/ZipArchive.h"

#include "Utilities/CRC32.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"
#include "Utilities/ZipArchiveError.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <zlib.h>

namespace {

using ZipKind = ZipArchiveError::Kind;

// Record signatures of the ZIP format, written and compared as little-endian 32-bit words.
constexpr quint32 kLocalSignature = 0x04034B50;
constexpr quint32 kCentralSignature = 0x02014B50;
constexpr quint32 kEndSignature = 0x06054B50;
constexpr quint16 kVersion = 20;
// General-purpose bit 11 marks names as UTF-8, which matches toUtf8() when writing and fromUtf8()
// when listing.
constexpr quint16 kUtf8Flag = 0x0800;
// Fixed parts of each record, without the variable name, extra and comment fields that follow
// them.
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kCentralHeaderSize = 46;
constexpr qint64 kEndRecordSize = 22;
// Sizes and offsets must stay below the ZIP64 marker.
constexpr quint64 kMax32 = 0xFFFFFFFEu;
// Raw DEFLATE expands at most about 1032 to 1.
constexpr quint64 kMaxDeflateRatio = 1032;
// Output buffer size for compressing and expanding, and the step size for stored members. Input
// goes to zlib in pieces of 64 times this (64 MiB), so each piece fits the uInt avail_in.
constexpr qint64 kZipChunk = 1 << 20;
// Archives larger than 4 MiB are mapped; smaller ones are read whole.
constexpr qint64 kMapFrom = 4 << 20;
// zlib's fastest level: a large store's backup takes half the time of the default level for a
// file about a tenth larger, and any raw DEFLATE stream reads the same.
constexpr int kDeflateLevel = 1;

// Low byte first: 0x1234 appends 0x34, then 0x12.
void putLE16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void putLE32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// One member as the central directory describes it. Sizes are 64-bit in memory, and write() checks
// them against kMax32 before they go into 32-bit fields.
struct ZipMember {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 localHeaderOffset = 0;
};

// Builds the 30-byte local header without the name, which the caller writes after it. write()
// calls this twice, first with method 0 and zero sizes and then in place with the final values, so
// both results must have the same length.
QByteArray localHeader(const ZipMember& m, quint16 time, quint16 date)
{
    QByteArray h;
    putLE32(h, kLocalSignature);
    putLE16(h, kVersion);
    putLE16(h, kUtf8Flag);
    putLE16(h, m.method);
    putLE16(h, time);
    putLE16(h, date);
    putLE32(h, m.crc);
    putLE32(h, quint32(m.compressedSize));
    putLE32(h, quint32(m.uncompressedSize));
    putLE16(h, quint16(m.name.size()));
    putLE16(h, 0);
    return h;
}

// Builds a 46-byte central header followed by the name. The zeros are the extra and comment
// lengths, the start disk, and the internal and external attributes.
QByteArray centralHeader(const ZipMember& m, quint16 time, quint16 date)
{
    QByteArray h;
    putLE32(h, kCentralSignature);
    putLE16(h, kVersion);
    putLE16(h, kVersion);
    putLE16(h, kUtf8Flag);
    putLE16(h, m.method);
    putLE16(h, time);
    putLE16(h, date);
    putLE32(h, m.crc);
    putLE32(h, quint32(m.compressedSize));
    putLE32(h, quint32(m.uncompressedSize));
    putLE16(h, quint16(m.name.size()));
    putLE16(h, 0);
    putLE16(h, 0);
    putLE16(h, 0);
    putLE16(h, 0);
    putLE32(h, 0);
    putLE32(h, quint32(m.localHeaderOffset));
    h.append(m.name);
    return h;
}

// Compresses `data` as raw DEFLATE into `out`, a piece at a time. Returns the compressed size,
// or none when the compressor failed.
std::optional<quint64> deflateInto(const QByteArray& data, OutputFile& out)
{
    z_stream zs{};
    // A window of -15 asks zlib for raw DEFLATE without the zlib header and trailer, as method 8
    // requires; 8 is the memory level.
    if (deflateInit2(&zs, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateEnd runs on every return, including the failure returns below.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
    QByteArray buffer(kZipChunk, Qt::Uninitialized);
    const char* next = data.constData();
    qint64 left = data.size();
    quint64 total = 0;
    int rc = Z_OK;
    do {
        // Input is refilled only after zlib has used up the previous piece.
        if (zs.avail_in == 0 && left > 0) {
            const qint64 piece = std::min<qint64>(left, kZipChunk * 64);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
            zs.avail_in = uInt(piece);
            next += piece;
            left -= piece;
        }
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
        zs.avail_out = uInt(buffer.size());
        // Z_FINISH starts once the last piece has been handed over. The loop keeps draining 1 MiB
        // buffers until zlib reports Z_STREAM_END.
        rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
            return std::nullopt;
        const qint64 produced = buffer.size() - qint64(zs.avail_out);
        // Every produced byte is written, even if the member ends up stored; write() then
        // truncates back to the start of the data.
        out.write(buffer.constData(), produced);
        total += quint64(produced);
    } while (rc != Z_STREAM_END);
    return total;
}

// A whole archive file mapped into memory.
class MappedArchive {
public:
    explicit MappedArchive(const QString& path) : m_file(path)
    {
        // Throws EACCES for a permissions error and ENOENT for any other open failure.
        if (!m_file.open(QIODevice::ReadOnly))
            throw FileIOError(m_file.errorString(), m_file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT);
        if (QFileInfo(path).isDir())
            throw FileIOError(FileIO::describe(EISDIR), EISDIR);
        m_size = m_file.size();
        if (m_size < kEndRecordSize)
            throw ZipArchiveError(ZipKind::notAZip);
        // Small archives are read; large ones mapped, so a backup of any size costs little memory.
        if (m_size > kMapFrom)
            m_data = m_file.map(0, m_size);
        // m_data is still null here both for small files and for a failed map, so both take the
        // read path.
        if (!m_data) {
            // Some files cannot be mapped (a special file system): read them instead.
            m_copy = m_file.readAll();
            if (m_copy.size() != m_size)
                throw FileIOError(m_file.errorString(), EIO);
            // m_copy owns the bytes, and m_data points into it for the object's lifetime.
            m_data = reinterpret_cast<uchar*>(m_copy.data());
        }
    }

    qint64 size() const { return m_size; }
    // There is no bounds check here; callers pass offsets they have already tested against size().
    const char* bytes(qint64 offset) const { return reinterpret_cast<const char*>(m_data) + offset; }

    // Bounds are tested by the callers before every read.
    quint32 le16(qint64 at) const
    {
        if (at < 0 || at + 2 > m_size)
            return 0;
        return quint32(m_data[at]) | (quint32(m_data[at + 1]) << 8);
    }
    quint32 le32(qint64 at) const
    {
        if (at < 0 || at + 4 > m_size)
            return 0;
        return quint32(m_data[at]) | (quint32(m_data[at + 1]) << 8) | (quint32(m_data[at + 2]) << 16) | (quint32(m_data[at + 3]) << 24);
    }

    // Returns the members in stored order. Throws notAZip when there is no end record, and corrupt
    // when a header runs past the file or lacks its signature.
    std::vector<ZipMember> centralDirectory() const
    {
        // The end record is the last signature within a comment's reach of the end.
        const qint64 lowest = std::max<qint64>(0, m_size - (kEndRecordSize + 65535));
        const QByteArrayView tail(bytes(lowest), m_size - lowest);
        // The search runs backward from the last offset where a whole 22-byte record still fits.
        // For a 100-byte file, lowest is 0 and the search starts at 78.
        const qint64 found = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4), m_size - kEndRecordSize - lowest);
        if (found < 0)
            throw ZipArchiveError(ZipKind::notAZip);
        const qint64 end = lowest + found;
        // Offset 10 holds the total entry count and offset 16 the offset of the central directory.
        const quint32 count = le16(end + 10);
        qint64 at = le32(end + 16);
        std::vector<ZipMember> members;
        members.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            if (at + kCentralHeaderSize > m_size || le32(at) != kCentralSignature)
                throw ZipArchiveError(ZipKind::corrupt);
            ZipMember m;
            m.method = quint16(le16(at + 10));
            m.crc = le32(at + 16);
            m.compressedSize = le32(at + 20);
            m.uncompressedSize = le32(at + 24);
            const qint64 nameLength = le16(at + 28);
            const qint64 extraLength = le16(at + 30);
            const qint64 commentLength = le16(at + 32);
            m.localHeaderOffset = le32(at + 42);
            if (at + kCentralHeaderSize + nameLength > m_size)
                throw ZipArchiveError(ZipKind::corrupt);
            m.name = QByteArray(bytes(at + kCentralHeaderSize), nameLength);
            members.push_back(std::move(m));
            // Skips the variable fields to reach the next header; extra fields and comments are
            // not read.
            at += kCentralHeaderSize + nameLength + extraLength + commentLength;
        }
        return members;
    }

    // Where a member's stored bytes lie, after checking its local header and that the declared
    // size is one the stored bytes can hold.
    std::pair<qint64, qint64> memberData(const ZipMember& m) const
    {
        const qint64 o = qint64(m.localHeaderOffset);
        if (o + kLocalHeaderSize > m_size || le32(o) != kLocalSignature)
            throw ZipArchiveError(ZipKind::corrupt);
        // The data start is computed from the local header's own name and extra lengths (offsets
        // 26 and 28), which may differ from the central ones.
        const qint64 start = o + kLocalHeaderSize + le16(o + 26) + le16(o + 28);
        const qint64 length = qint64(m.compressedSize);
        if (start + length > m_size)
            throw ZipArchiveError(ZipKind::corrupt);
        if (m.method != 0 && m.method != 8)
            throw ZipArchiveError(ZipKind::unsupported);
        if (m.method == 0 && m.compressedSize != m.uncompressedSize)
            throw ZipArchiveError(ZipKind::corrupt);
        // Refuses a declared size larger than the compressed bytes could expand to. For example,
        // 1000 compressed bytes allow at most 1001 * 1032 = 1,033,032.
        if (m.method == 8 && m.uncompressedSize > (m.compressedSize + 1) * kMaxDeflateRatio)
            throw ZipArchiveError(ZipKind::corrupt);
        return {start, length};
    }

    // Passes a member's expanded bytes to `sink` piece by piece; throws corrupt when the size
    // or the CRC differ from the declared ones.
    void expand(const ZipMember& m, const std::function<void(const char*, qint64)>& sink) const
    {
        const auto [start, length] = memberData(m);
        quint32 crc = 0;
        quint64 total = 0;
        // Each piece adds to the total and the CRC. The total is tested before the sink sees the
        // piece, so the sink never gets more than the declared size.
        const auto deliver = [&](const char* p, qint64 n) {
            total += quint64(n);
            if (total > m.uncompressedSize)
                throw ZipArchiveError(ZipKind::corrupt);
            crc = CRC32::update(crc, p, n);
            if (sink)
                sink(p, n);
        };
        // Stored members go straight from the mapping to the sink in 1 MiB pieces.
        if (m.method == 0) {
            for (qint64 done = 0; done < length; done += kZipChunk)
                deliver(bytes(start + done), std::min<qint64>(kZipChunk, length - done));
        } else if (m.uncompressedSize > 0) {
            z_stream zs{};
            if (inflateInit2(&zs, -15) != Z_OK)
                throw ZipArchiveError(ZipKind::corrupt);
            std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
            // The buffer is never larger than the declared size, so a tiny member allocates a tiny
            // buffer.
            QByteArray buffer(std::min<qint64>(kZipChunk, qint64(m.uncompressedSize)), Qt::Uninitialized);
            const char* next = bytes(start);
            qint64 left = length;
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                if (zs.avail_in == 0 && left > 0) {
                    const qint64 piece = std::min<qint64>(left, kZipChunk * 64);
                    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
                    zs.avail_in = uInt(piece);
                    next += piece;
                    left -= piece;
                }
                zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
                zs.avail_out = uInt(buffer.size());
                rc = inflate(&zs, Z_NO_FLUSH);
                // Z_BUF_ERROR is accepted only while input remains to be fed. Any other code, such
                // as Z_DATA_ERROR, counts as damaged data.
                if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && left > 0))
                    throw ZipArchiveError(ZipKind::corrupt);
                const qint64 produced = buffer.size() - qint64(zs.avail_out);
                if (produced > 0)
                    deliver(buffer.constData(), produced);
                else if (rc != Z_STREAM_END && zs.avail_in == 0 && left == 0)
                    throw ZipArchiveError(ZipKind::corrupt); // the data end before the stream does
            }
        }
        // Catches streams that end before the declared size, and data whose CRC differs from the
        // declared one.
        if (total != m.uncompressedSize || crc != m.crc)
            throw ZipArchiveError(ZipKind::corrupt);
    }

    // Compares raw UTF-8 bytes, so a name must match exactly, letter case included. The first of
    // several equal names wins, and the returned pointer is valid only while `members` lives.
    const ZipMember* find(const std::vector<ZipMember>& members, const QString& name) const
    {
        const QByteArray wanted = name.toUtf8();
        for (const ZipMember& m : members)
            if (m.name == wanted)
                return &m;
        return nullptr;
    }

private:
    // Stays open for the object's lifetime, because a QFile mapping is released when the file
    // closes.
    QFile m_file;
    qint64 m_size = 0;
    uchar* m_data = nullptr;
    QByteArray m_copy;
};

} // namespace

namespace ZipArchive {

// The time word packs the hour from bit 11, the minute from bit 5 and the seconds halved; 13:45:30
// gives 26624 + 1440 + 15 = 28079. The date word packs years since 1980 from bit 9, the month from
// bit 5 and the day; year offset 10, month 6, day 15 gives 5120 + 192 + 15 = 5327. With seven year
// bits, 2107 is the last year that fits.
std::optional<std::pair<quint16, quint16>> dosTimestamp(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    int year = d.year();
    if (year > 2107)
        return std::nullopt;
    if (year < 1980)
        year = 1980;
    const quint16 time = quint16(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
    const quint16 date = quint16((year - 1980) * 512 + d.month() * 32 + d.day());
    return std::make_pair(time, date);
}

void write(const std::vector<Entry>& entries, OutputFile& out, const QDateTime& now)
{
    // The entry counts in the end record are 16-bit.
    if (entries.size() > 65535)
        throw ZipArchiveError(ZipKind::beyondLimits);
    const auto stamp = dosTimestamp(now);
    if (!stamp)
        throw ZipArchiveError(ZipKind::beyondLimits);
    const auto [time, date] = *stamp;
    // Offsets are recorded relative to `base`, the position where this archive starts in `out`.
    const qint64 base = out.position();
    // Central headers are collected in memory and written after the last member.
    QByteArray central;
    for (const Entry& entry : entries) {
        ZipMember m;
        m.name = entry.name.toUtf8();
        if (m.name.size() > 65535 || quint64(entry.data.size()) > kMax32)
            throw ZipArchiveError(ZipKind::beyondLimits);
        m.crc = CRC32::checksum(entry.data);
        m.uncompressedSize = quint64(entry.data.size());
        m.localHeaderOffset = quint64(out.position() - base);
        if (m.localHeaderOffset > kMax32)
            throw ZipArchiveError(ZipKind::beyondLimits);
        // The local header is first written with method 0 and zero sizes, then rewritten at
        // headerAt once the method and sizes are known.
        const qint64 headerAt = out.position();
        out.write(localHeader(m, time, date));
        out.write(m.name);
        const qint64 dataAt = out.position();
        std::optional<quint64> packed;
        if (!entry.data.isEmpty())
            packed = deflateInto(entry.data, out);
        // Compression is kept only if it saves at least one byte; 100 bytes that pack to 100 are
        // stored.
        if (packed && *packed < m.uncompressedSize) {
            m.method = 8;
            m.compressedSize = *packed;
        } else {
            // Data that do not shrink, empty data and a failed compression are stored.
            out.truncate(dataAt);
            out.write(entry.data);
            m.method = 0;
            m.compressedSize = m.uncompressedSize;
        }
        // Checked after the data, because both the next member's offset and the directory offset
        // must fit in 32 bits.
        if (quint64(out.position() - base) > kMax32)
            throw ZipArchiveError(ZipKind::beyondLimits);
        out.writeAt(headerAt, localHeader(m, time, date));
        central += centralHeader(m, time, date);
    }
    const quint64 centralOffset = quint64(out.position() - base);
    if (centralOffset + quint64(central.size()) > kMax32)
        throw ZipArchiveError(ZipKind::beyondLimits);
    // End record: two zero disk numbers, the entry count for this disk and in total, the directory
    // size and offset, and no comment.
    QByteArray end;
    putLE32(end, kEndSignature);
    putLE16(end, 0);
    putLE16(end, 0);
    putLE16(end, quint16(entries.size()));
    putLE16(end, quint16(entries.size()));
    putLE32(end, quint32(central.size()));
    putLE32(end, quint32(centralOffset));
    putLE16(end, 0);
    out.write(central);
    out.write(end);
}

void write(const std::vector<Entry>& entries, const QString& path, FileIO& io)
{
    OutputFile out(io, path);
    write(entries, out, QDateTime::currentDateTime());
    out.flushToDisk();
    out.close();
}

QStringList entryNames(const QString& path)
{
    const MappedArchive archive(path);
    QStringList names;
    for (const ZipMember& m : archive.centralDirectory())
        names << QString::fromUtf8(m.name);
    return names;
}

std::optional<QByteArray> read(const QString& entry, const QString& path, qint64 maxSize)
{
    const MappedArchive archive(path);
    const auto members = archive.centralDirectory();
    const ZipMember* m = archive.find(members, entry);
    if (!m)
        return std::nullopt;
    // Called only for its checks, so a damaged or unsupported member throws before the size limit
    // is weighed and before anything is allocated.
    archive.memberData(*m);
    if (qint64(m->uncompressedSize) > maxSize)
        throw ZipArchiveError(ZipKind::beyondLimits);
    QByteArray result;
    result.reserve(qint64(m->uncompressedSize));
    archive.expand(*m, [&result](const char* p, qint64 n) { result.append(p, n); });
    return result;
}

bool extract(const QString& entry, const QString& path, const QString& destination, FileIO& io)
{
    const MappedArchive archive(path);
    const auto members = archive.centralDirectory();
    const ZipMember* m = archive.find(members, entry);
    if (!m)
        return false;
    archive.memberData(*m);
    // Free space is looked up for the destination's folder. When it is unknown, the member is
    // written without that check.
    const auto free = io.freeSpace(QFileInfo(destination).absolutePath());
    if (free && qint64(m->uncompressedSize) > *free)
        throw FileIOError(FileIO::describe(ENOSPC), ENOSPC);
    OutputFile out(io, destination);
    archive.expand(*m, [&out](const char* p, qint64 n) { out.write(p, n); });
    out.flushToDisk();
    out.close();
    return true;
}

void verify(const QString& path)
{
    const MappedArchive archive(path);
    // An empty sink makes expand() only count and check each member, so every byte is read but
    // none is kept.
    for (const ZipMember& m : archive.centralDirectory())
        archive.expand(m, {});
}

} // namespace ZipArchive
