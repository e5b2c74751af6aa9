#pragma once

#include <QByteArray>
#include <QString>

class FileIO;

// A file being written through FileIO. Every step is checked and a failure throws FileIOError
// with the system's description; nothing counts as written until flushToDisk() and close()
// have both succeeded. A file not closed by then is closed (unchecked) when this goes away.
// Every file the application writes goes through here; replace() puts a whole file in place.
class OutputFile {
public:
    // Replaces the file at `path` (the file a link there names) with `bytes`, or leaves it as it
    // was: they go into a new file beside it, which is flushed to the disk, closed and only then
    // renamed over it, and the folder is flushed. On a failure the new file is removed and
    // FileIOError says why ("No space left on device"). The file keeps its permissions; a new one
    // gets the usual ones (0666 less the umask).
    static void replace(const QString& path, const QByteArray& bytes, FileIO& io);
    // Writes `bytes` to a new file at `path` (mode 0600; a file already there is refused), flushed
    // to the disk and closed: for files of one job in a private folder of its own, which nothing
    // else reads before they are whole. Throws FileIOError; what was written is removed then.
    static void writeNew(const QString& path, const QByteArray& bytes, FileIO& io);
    // Whether a file name is one replace() gives its new file (".<name>.<12 hex digits>.saving"),
    // which a program stopped in the middle leaves behind.
    static bool isTemporaryName(const QString& fileName);

    // Creates the file with mode 0600; `exclusive` refuses a file that is already there.
    OutputFile(FileIO& io, QString path, bool exclusive = false);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return m_path; }
    qint64 position() const { return m_position; }

    void write(const char* data, qint64 size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    // Overwrites bytes already written (a header filled in afterwards).
    void writeAt(qint64 offset, const QByteArray& data);
    // Cuts the file at `size` and continues writing there.
    void truncate(qint64 size);
    void setPermissions(unsigned mode);
    void flushToDisk();
    void close();

private:
    [[noreturn]] void fail(int error) const;

    FileIO& m_io;
    QString m_path;
    int m_fd = -1;
    qint64 m_position = 0;
};
