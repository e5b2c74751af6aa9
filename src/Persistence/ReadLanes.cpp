#include "Persistence/ReadLanes.h"
#include "Persistence/SqliteGuards.h"
#include "Persistence/StoreLog.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <thread>

// --- a lane's connection -------------------------------------------------------------------

LaneConnection::~LaneConnection()
{
    for (const auto& [text, stmt] : m_statements)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close_v2(m_db);
}

sqlite3_stmt* LaneConnection::prepare(const QByteArray& sql, int& rc, QByteArray& error)
{
    if (!m_db) {
        rc = sqlite3_open_v2(m_path.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            error = m_db ? QByteArray(sqlite3_errmsg(m_db)) : QByteArray("out of memory");
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return nullptr;
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 5000);
        // The same guards as the context's own connection: the file cannot change how it reads.
        guardAgainstTheFile(m_db);
    }
    for (const auto& [text, stmt] : m_statements)
        if (text == sql)
            return stmt;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // A handful of read shapes per store: the oldest goes when there are more.
    if (m_statements.size() >= 16) {
        sqlite3_finalize(m_statements.front().second);
        m_statements.erase(m_statements.begin());
    }
    m_statements.emplace_back(sql, stmt);
    return stmt;
}

void LaneConnection::releaseMemory()
{
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

// --- the lanes -----------------------------------------------------------------------------

struct ReadLanes::State {
    std::mutex use;  // held by the read that has the lanes
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    std::function<void(int)> job;
    int jobLanes = 0;
    unsigned generation = 0;
    int running = 0;

    void run(int lane)
    {
        unsigned seen = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return generation != seen && lane < jobLanes; });
            seen = generation;
            const auto work = job;
            lock.unlock();
            work(lane);
            lock.lock();
            if (--running == 0)
                finished.notify_all();
        }
    }
};

ReadLanes::ReadLanes() : m_state(std::make_unique<State>()) {}

ReadLanes::~ReadLanes() = default;

ReadLanes* ReadLanes::shared()
{
    // Lives as long as the process: its threads wait, parked, until the process ends.
    static ReadLanes* const lanes = new ReadLanes();
    return lanes;
}

int ReadLanes::lanesForThisComputer()
{
    const int cores = QThread::idealThreadCount();
    if (cores < 2)
        return 0;
    // Two lanes even on two cores (the reading thread mostly waits); past three, lanes meet in
    // SQLite's and the system's shared locks more than they gain.
    return std::clamp(cores - 1, 2, 3);
}

bool ReadLanes::tryAcquire() { return m_state->use.try_lock(); }

void ReadLanes::release() { m_state->use.unlock(); }

bool ReadLanes::start(int count, std::function<void(int)> job)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    try {
        while (int(s.threads.size()) < count) {
            const int lane = int(s.threads.size());
            s.threads.emplace_back([&s, lane] { s.run(lane); });
        }
    } catch (const std::system_error& e) {
        // The read goes on this thread; the lanes started so far wait for a later job.
        qCWarning(lcStore) << "No thread for another read lane; the read goes on one thread:" << e.what();
        return false;
    }
    s.job = std::move(job);
    s.jobLanes = count;
    ++s.generation;
    s.running = count;
    s.wake.notify_all();
    return true;
}

void ReadLanes::wait()
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    s.finished.wait(lock, [&] { return s.running == 0; });
}
