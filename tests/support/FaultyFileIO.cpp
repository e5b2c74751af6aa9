/*
 * A test file layer that makes file operations fail on cue, both for the app's FileIO calls and
 * for SQLite's own file writes. Each FileIO override first calls enter(), which counts the
 * operation, runs beforeOperation and returns the errno scripted for the n-th operation of that
 * kind, or 0. Writes also call consume(), which draws from a byte budget. A SQLite layer wraps the
 * default one and sends its writes, truncations and flushes through the same enter() and consume()
 * of the instance in g_faultyIO; every other call is passed straight on.
 */
#include "support/FaultyFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace {

// The most recently constructed instance still alive; while it is null, SQLite's file calls pass
// through without being counted.
FaultyFileIO* g_faultyIO = nullptr;
constexpr const char* kFaultyVfsName = "dravik-faulty";

// A SQLite file layer over the default one whose writes, truncations and flushes count as the
// current FaultyFileIO's operations.
struct FaultyVfsFile {
    sqlite3_file base;
    // Points into the same allocation just past this struct, where the default layer's own file
    // object lives.
    sqlite3_file* real;
};

// The cast is valid because base is the first member, so SQLite's file pointer is also the
// wrapper's address.
sqlite3_file* faultyReal(sqlite3_file* f) { return reinterpret_cast<FaultyVfsFile*>(f)->real; }

// SQLite expects its own result codes rather than errno values: ENOSPC becomes SQLITE_FULL so a
// full disk is reported as such, and any other injected errno becomes a generic I/O error.
int faultyCode(int error) { return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR; }

int faultyClose(sqlite3_file* f)
{
    sqlite3_file* real = faultyReal(f);
    // The real file is closed only if its open set methods; clearing them afterwards keeps a
    // second close from reaching it again.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    real->pMethods = nullptr;
    return rc;
}
// Reads are neither counted nor failed.
int faultyRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return faultyReal(f)->pMethods->xRead(faultyReal(f), b, n, o); }
int faultyWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    if (g_faultyIO) {
        // The operation is counted and checked before its bytes are taken, so a write that fails
        // this way uses none of the disk budget.
        if (const int error = g_faultyIO->enter(FaultyFileIO::Op::write))
            return faultyCode(error);
        if (const int error = g_faultyIO->consume(n))
            return faultyCode(error);
    }
    return faultyReal(f)->pMethods->xWrite(faultyReal(f), b, n, o);
}
int faultyTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    if (g_faultyIO)
        if (const int error = g_faultyIO->enter(FaultyFileIO::Op::truncate))
            return faultyCode(error);
    return faultyReal(f)->pMethods->xTruncate(faultyReal(f), s);
}
int faultySync(sqlite3_file* f, int flags)
{
    if (g_faultyIO)
        if (const int error = g_faultyIO->enter(FaultyFileIO::Op::sync))
            return faultyCode(error);
    return faultyReal(f)->pMethods->xSync(faultyReal(f), flags);
}
int faultyFileSize(sqlite3_file* f, sqlite3_int64* s) { return faultyReal(f)->pMethods->xFileSize(faultyReal(f), s); }
int faultyLock(sqlite3_file* f, int l) { return faultyReal(f)->pMethods->xLock(faultyReal(f), l); }
int faultyUnlock(sqlite3_file* f, int l) { return faultyReal(f)->pMethods->xUnlock(faultyReal(f), l); }
int faultyCheckReserved(sqlite3_file* f, int* r) { return faultyReal(f)->pMethods->xCheckReservedLock(faultyReal(f), r); }
int faultyControl(sqlite3_file* f, int op, void* a) { return faultyReal(f)->pMethods->xFileControl(faultyReal(f), op, a); }
int faultySectorSize(sqlite3_file* f) { return faultyReal(f)->pMethods->xSectorSize(faultyReal(f)); }
int faultyDeviceCharacteristics(sqlite3_file* f) { return faultyReal(f)->pMethods->xDeviceCharacteristics(faultyReal(f)); }

// Shared-memory calls pass through uncounted.
int faultyShmMap(sqlite3_file* f, int p, int s, int e, void volatile** o) { return faultyReal(f)->pMethods->xShmMap(faultyReal(f), p, s, e, o); }
int faultyShmLock(sqlite3_file* f, int o, int n, int fl) { return faultyReal(f)->pMethods->xShmLock(faultyReal(f), o, n, fl); }
void faultyShmBarrier(sqlite3_file* f) { faultyReal(f)->pMethods->xShmBarrier(faultyReal(f)); }
int faultyShmUnmap(sqlite3_file* f, int d) { return faultyReal(f)->pMethods->xShmUnmap(faultyReal(f), d); }

// Version 2: shared memory is passed on; memory mapping (version 3) is not offered, so every
// write goes through faultyWrite.
const sqlite3_io_methods kFaultyMethods = {
    2, faultyClose, faultyRead, faultyWrite, faultyTruncate, faultySync, faultyFileSize, faultyLock, faultyUnlock,
    faultyCheckReserved, faultyControl, faultySectorSize, faultyDeviceCharacteristics,
    faultyShmMap, faultyShmLock, faultyShmBarrier, faultyShmUnmap, nullptr, nullptr};

// Because the layer is registered with makeDflt 0, this still finds the system's layer rather than
// the faulty one.
sqlite3_vfs* faultyDefaultVfs() { return sqlite3_vfs_find(nullptr); }

int faultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<FaultyVfsFile*>(f);
    // SQLite allocates szOsFile bytes per file, and that size covers this wrapper plus the real
    // layer's object placed right after it.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    sqlite3_vfs* real = faultyDefaultVfs();
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    // If the real open left no methods, base.pMethods stays null, and SQLite then calls no close
    // on this file.
    if (file->real->pMethods)
        file->base.pMethods = &kFaultyMethods;
    return rc;
}

void registerFaultyVfs()
{
    // Built once per process. The lambdas capture nothing, so they convert to plain function
    // pointers, and each one forwards to the default layer.
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs* real = faultyDefaultVfs();
        sqlite3_vfs v = *real;
        // At version 1, SQLite calls none of the later-version members copied over from the real
        // layer.
        v.iVersion = 1;
        v.szOsFile = int(sizeof(FaultyVfsFile)) + real->szOsFile;
        v.pNext = nullptr;
        v.zName = kFaultyVfsName;
        v.pAppData = nullptr;
        v.xOpen = faultyOpen;
        v.xDelete = [](sqlite3_vfs*, const char* n, int s) { return faultyDefaultVfs()->xDelete(faultyDefaultVfs(), n, s); };
        v.xAccess = [](sqlite3_vfs*, const char* n, int f, int* r) { return faultyDefaultVfs()->xAccess(faultyDefaultVfs(), n, f, r); };
        v.xFullPathname = [](sqlite3_vfs*, const char* n, int s, char* o) {
            return faultyDefaultVfs()->xFullPathname(faultyDefaultVfs(), n, s, o);
        };
        v.xDlOpen = [](sqlite3_vfs*, const char* n) { return faultyDefaultVfs()->xDlOpen(faultyDefaultVfs(), n); };
        v.xDlError = [](sqlite3_vfs*, int n, char* m) { faultyDefaultVfs()->xDlError(faultyDefaultVfs(), n, m); };
        v.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return faultyDefaultVfs()->xDlSym(faultyDefaultVfs(), h, s); };
        v.xDlClose = [](sqlite3_vfs*, void* h) { faultyDefaultVfs()->xDlClose(faultyDefaultVfs(), h); };
        v.xRandomness = [](sqlite3_vfs*, int n, char* o) { return faultyDefaultVfs()->xRandomness(faultyDefaultVfs(), n, o); };
        v.xSleep = [](sqlite3_vfs*, int m) { return faultyDefaultVfs()->xSleep(faultyDefaultVfs(), m); };
        v.xCurrentTime = [](sqlite3_vfs*, double* t) { return faultyDefaultVfs()->xCurrentTime(faultyDefaultVfs(), t); };
        v.xGetLastError = [](sqlite3_vfs*, int n, char* o) { return faultyDefaultVfs()->xGetLastError(faultyDefaultVfs(), n, o); };
        return v;
    }();
    // Registered once, without becoming the default; a failed registration is ignored here.
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    (void)registered;
}

} // namespace

// One counter per Op kind, indexed by the enum's value.
FaultyFileIO::FaultyFileIO() : m_counts(10, 0)
{
    registerFaultyVfs();
    // The newest instance takes over the counting of SQLite's file calls.
    g_faultyIO = this;
}

FaultyFileIO::~FaultyFileIO()
{
    // The global is cleared only while it still names this instance, so destroying an older
    // instance leaves a newer one attached.
    if (g_faultyIO == this)
        g_faultyIO = nullptr;
}

QByteArray FaultyFileIO::sqliteVfsName() const { return kFaultyVfsName; }

// m_operations counts every kind and rises even when the operation then fails. With failures
// {write, 2, ENOSPC}, the first write gets count 1 and returns 0; the second gets count 2 and
// returns ENOSPC. The first matching entry wins.
int FaultyFileIO::enter(Op op)
{
    ++m_operations;
    if (beforeOperation)
        beforeOperation(m_operations, op);
    const int n = ++m_counts[std::size_t(op)];
    for (const Failure& f : failures)
        if (f.op == op && f.nth == n)
            return f.error;
    return 0;
}

// With diskSpace 100 and 60 bytes already written, a 50-byte write gives 110, over the limit, so
// it returns ENOSPC and nothing is taken; a 40-byte write reaches exactly 100 and is allowed.
int FaultyFileIO::consume(qint64 size)
{
    if (diskSpace && m_written + size > *diskSpace)
        return ENOSPC;
    m_written += size;
    return 0;
}

int FaultyFileIO::openForWriting(const QString& path, bool exclusive, int& fd)
{
    if (const int error = enter(Op::open)) {
        // The descriptor is set to -1 so the caller cannot use a stale value.
        fd = -1;
        return error;
    }
    return FileIO::openForWriting(path, exclusive, fd);
}

int FaultyFileIO::writeAt(int fd, qint64 offset, const char* data, qint64 size)
{
    if (const int error = enter(Op::write))
        return error;
    if (const int error = consume(size))
        return error;
    return FileIO::writeAt(fd, offset, data, size);
}

int FaultyFileIO::truncate(int fd, qint64 size)
{
    if (const int error = enter(Op::truncate))
        return error;
    return FileIO::truncate(fd, size);
}

int FaultyFileIO::sync(int fd)
{
    if (const int error = enter(Op::sync))
        return error;
    return FileIO::sync(fd);
}

int FaultyFileIO::close(int fd)
{
    const int error = enter(Op::close);
    // The descriptor is released either way, as the system does.
    const int closed = FileIO::close(fd);
    // An injected error takes precedence over close's own result.
    return error ? error : closed;
}

int FaultyFileIO::renameNoReplace(const QString& from, const QString& to)
{
    if (const int error = enter(Op::rename))
        return error;
    return FileIO::renameNoReplace(from, to);
}

int FaultyFileIO::replace(const QString& from, const QString& to)
{
    // replace and renameNoReplace share the Op::rename count.
    if (const int error = enter(Op::rename))
        return error;
    return FileIO::replace(from, to);
}

int FaultyFileIO::syncDirectory(const QString& folder)
{
    if (const int error = enter(Op::syncDirectory))
        return error;
    return FileIO::syncDirectory(folder);
}

int FaultyFileIO::makeFolder(const QString& folder)
{
    if (const int error = enter(Op::makeFolder))
        return error;
    return FileIO::makeFolder(folder);
}

int FaultyFileIO::remove(const QString& path)
{
    if (const int error = enter(Op::remove))
        return error;
    return FileIO::remove(path);
}

// Simulated rather than passed on. The checks run in order: injected failure, read-only parent
// folder, missing file, no trash folder set. The file is then renamed into trashFolder under its
// own name, so a second file with that name fails the rename and returns EIO.
int FaultyFileIO::moveToTrash(const QString& path)
{
    if (const int error = enter(Op::trash))
        return error;
    const QFileInfo info(path);
    // Compared against the cleaned absolute parent folder, so entries in readOnlyFolders must be
    // in that form.
    if (readOnlyFolders.contains(QDir::cleanPath(info.absolutePath())))
        return EACCES;
    if (!info.exists())
        return ENOENT;
    if (trashFolder.isEmpty())
        return ENOTSUP;
    QDir().mkpath(trashFolder);
    if (!QFile::rename(path, QDir(trashFolder).filePath(info.fileName())))
        return EIO;
    trashed << info.fileName();
    return 0;
}

// Precedence: reportedFreeSpace first, then the remaining budget (diskSpace 100 with 60 written
// reports 40), then the real disk's figure.
std::optional<qint64> FaultyFileIO::freeSpace(const QString& folder)
{
    if (reportedFreeSpace)
        return reportedFreeSpace;
    if (diskSpace)
        return *diskSpace - m_written;
    return FileIO::freeSpace(folder);
}

bool FaultyFileIO::isWritableFolder(const QString& path)
{
    // Here the folder itself is matched, not its parent as in moveToTrash.
    if (readOnlyFolders.contains(QDir::cleanPath(QFileInfo(path).absoluteFilePath())))
        return false;
    return FileIO::isWritableFolder(path);
}
