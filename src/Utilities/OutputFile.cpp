#include "Utilities/OutputFile.h"

#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"

OutputFile::OutputFile(FileIO& io, QString path, bool exclusive) : m_io(io), m_path(std::move(path))
{
    if (const int error = m_io.openForWriting(m_path, exclusive, m_fd)) {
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
    m_position += size;
}

void OutputFile::writeAt(qint64 offset, const QByteArray& data)
{
    if (m_fd < 0)
        fail(EBADF);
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
    m_fd = -1;
    if (const int error = m_io.close(fd))
        fail(error);
}
