/*
 * Implements the test helpers: per-test temporary folders, turns of the event loop, file and
 * folder reads, a pinned clock, direct SQLite access to a store file on its own connection, and a
 * file-size limit. FixedClock and FileSizeLimit change process-wide state in their constructors
 * and undo it in their destructors; FixedClock's destructor clears the clock provider rather than
 * restoring an earlier one.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Utilities/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

TempStoreDir::TempStoreDir() = default;

QString TempStoreDir::path(const QString& fileName) const { return m_dir.filePath(fileName); }

void nextTurns()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

bool turnWhile(const std::function<bool()>& going)
{
    // The 100000-turn bound ends a wait whose condition never clears; the result re-asks `going`,
    // so it is true only once the condition stopped holding.
    for (int turns = 0; going() && turns < 100000; ++turns)
        QCoreApplication::processEvents();
    return !going();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QString fixturePath(const QString& name) { return QStringLiteral(DRAVIK_TEST_FIXTURES "/") + name; }

FixedClock::FixedClock(const QDateTime& t) : m_time(std::make_shared<QDateTime>(t))
{
    // The provider keeps its own share of the time, so set and advanceSeconds move Clock::now()
    // without registering again: advanceSeconds(60) at 12:00 makes it 12:01.
    auto time = m_time;
    Clock::setProvider([time] { return *time; });
}

FixedClock::~FixedClock() { Clock::setProvider({}); }

void FixedClock::set(const QDateTime& t) { *m_time = t; }

void FixedClock::advanceSeconds(qint64 s) { *m_time = m_time->addSecs(s); }

void execSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* err = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_exec(db, utf8.constData(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, and the database is closed before the
    // assertion, which returns from the function on failure.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

qint64 sqlCount(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // Stays -1 when the file cannot be opened, the query does not prepare, or it yields no row.
    qint64 count = -1;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    m_hard = limit.rlim_max;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process;
    // the previous handler is kept for the destructor.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit is left as it was, so the destructor can
    // raise the soft limit back.
    limit.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    const struct rlimit limit{rlim_t(m_soft), rlim_t(m_hard)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

QString FileSizeLimit::reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }
