#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A private temporary folder per test, holding the test's store file.
class TempStoreDir {
public:
    TempStoreDir();
    QString path(const QString& fileName = QStringLiteral("test.store")) const;

private:
    QTemporaryDir m_dir;
};

// Lets the event loop take a few turns, as it would between a person's actions: queued calls and
// zero-time timers run.
void nextTurns();
// Turns the event loop, as the window would, while `going` holds (a started import, say), for at
// most a bounded number of turns; whether it ended.
bool turnWhile(const std::function<bool()>& going);

// Every byte of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// The names of everything in a folder, hidden files among them, in order.
QStringList folderEntries(const QString& folder);
// A file kept with the tests in tests/fixtures.
QString fixturePath(const QString& name);

// Pins Clock::now() for the life of the object.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& t);
    ~FixedClock();
    void set(const QDateTime& t);
    void advanceSeconds(qint64 s);

private:
    std::shared_ptr<QDateTime> m_time;
};

// The names of records (anything with name()), in the order given.
template <class L> QStringList names(const L& list)
{
    QStringList out;
    for (auto* r : list)
        out << r->name();
    return out;
}

// A write that fails part-way, as on a disk that fills up: while this lives, files this process
// writes may grow to `bytes` and no further, and a write past that fails with EFBIG ("File too
// large") instead of ending the process (SIGXFSZ is ignored). The limit and the signal's handling
// are put back when it goes. Nothing else should write a file meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The system's words for such a write: "File too large".
    static QString reason();

private:
    quint64 m_soft = 0;
    quint64 m_hard = 0;
    void (*m_handler)(int) = nullptr;
};

// Runs SQL on a store file with a separate connection; fails the test on error.
void execSql(const QString& path, const QString& sql);
// The first column of the first row of a query on a store file, read with a separate
// connection; -1 when the query fails.
qint64 sqlCount(const QString& path, const QString& sql);
