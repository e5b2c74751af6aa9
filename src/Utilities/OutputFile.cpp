/*
 * Writes files through a FileIO descriptor, turning each nonzero errno into a thrown FileIOError.
 * An OutputFile keeps a position that write() advances, writeAt() leaves alone and truncate()
 * resets; after close() every step but close() fails with EBADF. writeNew() and replace() chain
 * write, flush and close, and on a failure drop the object, closing its descriptor, before
 * removing what they made; replace() moves its hidden temporary over the target only after that.
 */
#include "Utilities/OutputFile.h"

#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/Graphemes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// The mask new files get, as the process was started with; read without changing it.
unsigned processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            // The label's 6 characters are skipped and the rest is read as octal: "Umask:\t0027"
            // gives 027.
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mask;
        }
    }
    return 022;
}

// Room for the temporary name's additions within the 255 bytes a name may have.
constexpr qsizetype kTemporaryBaseBytes = 200;

constexpr qsizetype kTemporaryIdLength = 12;
const QString kTemporarySuffix = QStringLiteral(".saving");

// The start of a file name that takes at most kTemporaryBaseBytes bytes on the disk, cut between
// characters.
QString temporaryBase(const QString& fileName)
{
    QString base;
    qsizetype bytes = 0;
    // Bytes are counted per whole character in the file-name encoding, so the cut never splits
    // one; 200 plus two dots, the 12-character id and ".saving" stays within 255.
    for (const QStringView character : Graphemes::split(fileName)) {
        bytes += QFile::encodeName(character.toString()).size();
        if (bytes > kTemporaryBaseBytes)
            break;
        base += character;
    }
    return base;
}

} // namespace

OutputFile::OutputFile(FileIO& io, QString path, bool exclusive) : m_io(io), m_path(std::move(path))
{
    if (const int error = m_io.openForWriting(m_path, exclusive, m_fd)) {
        // A failed open leaves no descriptor for the destructor to close, and the constructor
        // throws, so no object is made.
        m_fd = -1;
        fail(error);
    }
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        m_io.close(m_fd);
}

void OutputFile::fail(int error) const { throw FileIOError(FileIO::describe(error), error); }

void OutputFile::write(const char* data, qint64 size)
{
    if (m_fd < 0)
        fail(EBADF);
    if (const int error = m_io.writeAt(m_fd, m_position, data, size))
        fail(error);
    // Moved on only after every byte went, as FileIO's writeAt never reports success for less.
    m_position += size;
}

void OutputFile::writeAt(qint64 offset, const QByteArray& data)
{
    if (m_fd < 0)
        fail(EBADF);
    // The position stays, so a header patched at offset 0 doesn't change where the next write()
    // goes.
    if (const int error = m_io.writeAt(m_fd, offset, data.constData(), data.size()))
        fail(error);
}

void OutputFile::truncate(qint64 size)
{
    if (m_fd < 0)
        fail(EBADF);
    if (const int error = m_io.truncate(m_fd, size))
        fail(error);
    // The next write goes on at the cut.
    m_position = size;
}

void OutputFile::flushToDisk()
{
    if (m_fd < 0)
        fail(EBADF);
    if (const int error = m_io.sync(m_fd))
        fail(error);
}

void OutputFile::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared first so the destructor never closes the descriptor again after a failed close.
    m_fd = -1;
    if (const int error = m_io.close(fd))
        fail(error);
}

void OutputFile::setPermissions(unsigned mode)
{
    if (m_fd < 0)
        fail(EBADF);
    if (const int error = m_io.setPermissions(m_fd, mode))
        fail(error);
}

void OutputFile::writeNew(const QString& path, const QByteArray& bytes, FileIO& io)
{
    std::optional<OutputFile> out;
    // Opened before the try: when the exclusive open is refused because a file is already there,
    // that file is not removed.
    out.emplace(io, path, true);
    try {
        out->write(bytes);
        out->flushToDisk();
        out->close();
    } catch (const FileIOError&) {
        // Closes the descriptor, if still open, before the file is removed.
        out.reset();
        io.remove(path);
        throw;
    }
}

bool OutputFile::isTemporaryName(const QString& fileName)
{
    // "." + at least one character + "." + the id + the suffix.
    const qsizetype idStart = fileName.size() - kTemporarySuffix.size() - kTemporaryIdLength;
    // For ".a.0123456789ab.saving" (22 characters) idStart is 22 - 7 - 12 = 3, the least allowed,
    // and the character at 2 must be the dot.
    if (!fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(kTemporarySuffix) || idStart < 3
        || fileName.at(idStart - 1) != QLatin1Char('.'))
        return false;
    const QStringView id = QStringView(fileName).mid(idStart, kTemporaryIdLength);
    return std::all_of(id.begin(), id.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

void OutputFile::replace(const QString& path, const QByteArray& bytes, FileIO& io)
{
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    const QString folder = target.absolutePath();
    // A new file gets 0666 less the umask; an existing target's permission bits, special ones
    // included, are used instead, set on the temporary before any byte goes in, since OutputFile
    // creates with 0600.
    unsigned mode = 0666 & ~processUmask();
    struct stat st;
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &st) == 0)
        mode = unsigned(st.st_mode) & 07777;

    // Hidden beside the file, and named after it, so a file left by a killed program is recognisable.
    const QString base = QLatin1Char('.') + temporaryBase(target.fileName()) + QLatin1Char('.');
    // A random name: a file already there under it is refused (EEXIST), never written over.
    QString temporary =
        QDir(folder).filePath(base + QUuid::createUuid().toString(QUuid::Id128).left(kTemporaryIdLength) + kTemporarySuffix);
    std::optional<OutputFile> out;
    // Exclusive: for "stock.csv" the name is ".stock.csv." followed by twelve hex characters of a
    // fresh UUID and ".saving".
    out.emplace(io, temporary, true);
    try {
        out->setPermissions(mode);
        out->write(bytes);
        out->flushToDisk();
        out->close();
        if (const int error = io.replace(temporary, target.absoluteFilePath()))
            throw FileIOError(FileIO::describe(error), error);
        // Once moved, the temporary name no longer exists and the file now at the target must
        // stay, so the catch removes nothing.
        temporary.clear();
        // A failed folder flush still throws, though the new contents are already in place.
        if (const int error = io.syncDirectory(folder))
            throw FileIOError(FileIO::describe(error), error);
    } catch (const FileIOError&) {
        out.reset();
        if (!temporary.isEmpty())
            io.remove(temporary);
        throw;
    }
}
