#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class FileIO;
class OutputFile;

// A small ZIP writer and reader: one-disk archives without ZIP64, data descriptors, encryption,
// extra fields or comments, members stored (0) or raw-DEFLATE compressed (8). Written archives
// open in any ZIP tool; archives of other tools are read as long as they stay within that.
//
// Writing and reading stream: a member is compressed or expanded piece by piece, so memory
// stays small whatever the member's size. A member's declared size is checked against what its
// compressed data can hold (and, when extracting, against the free disk space) before anything
// is allocated or written. Errors: FileIOError for the file system, ZipArchiveError otherwise.
namespace ZipArchive {

struct Entry {
    QString name;
    // May refer to memory it does not own (a mapped file), as long as the write lasts.
    QByteArray data;
};

// What read() allocates at most unless the caller says otherwise.
inline constexpr qint64 kDefaultReadLimit = 16 * 1024 * 1024;

// Writes the entries in order into `out` from its current position; every header carries the
// same time and date, from `now` in local time. The caller flushes and closes `out`.
void write(const std::vector<Entry>& entries, OutputFile& out, const QDateTime& now);
// Writes the archive to a file, replacing one that is there; flushed to disk and closed.
void write(const std::vector<Entry>& entries, const QString& path, FileIO& io);

// The member names in central-directory order.
QStringList entryNames(const QString& path);
// A member's bytes; none when no member has that name. A member declared larger than
// `maxSize` is beyondLimits.
std::optional<QByteArray> read(const QString& entry, const QString& path, qint64 maxSize = kDefaultReadLimit);
// Expands a member into a new file (mode 0600), flushed to disk and closed; false when no
// member has that name. A member larger than the free space is refused (ENOSPC) before the
// file is made. On a failure the new file may remain: the caller removes it.
bool extract(const QString& entry, const QString& path, const QString& destination, FileIO& io);
// Reads every member through and checks its size and CRC-32 (throws corrupt).
void verify(const QString& path);

// The DOS time and date words of a moment in local wall-clock time; years before 1980 count as
// 1980. None after 2107.
std::optional<std::pair<quint16, quint16>> dosTimestamp(const QDateTime& moment);

} // namespace ZipArchive
