/*
 * Keeps store data to the owning account: files are created at 0600, and existing ones lose group
 * and other access.
 */
#include "Utilities/PrivateFiles.h"

#include "Utilities/FileIO.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

bool makeFolder(const QString& folder)
{
    return FileIO::system().makeFolder(folder) == 0;
}

bool createIfMissing(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // O_EXCL creates only a missing file and never truncates one; an interrupted call is
        // retried.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Already there (opening decides what it is), or a real failure.
    return errno == EEXIST;
}

void narrowToOwner(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Only regular files with group or other bits change; a chmod failure is ignored.
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        (void)::chmod(name.constData(), st.st_mode & 0700);
}

} // namespace PrivateFiles
