#include "Persistence/ReadLanes.h"

#include <QThread>
#include <algorithm>
#include <sqlite3.h>
#include <system_error>
#include <thread>

struct ReadLanes::Lane {
    int index = 0;
    unsigned generation = 0;  // the job it ran last
    Connection connection;
    std::thread thread;
};

ReadLanes::ReadLanes(QByteArray path, int count) : m_path(std::move(path)), m_count(std::max(1, count)) {}

ReadLanes::~ReadLanes()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& lane : m_lanes)
        if (lane->thread.joinable())
            lane->thread.join();
}

int ReadLanes::lanesForThisComputer()
{
    const int cores = QThread::idealThreadCount();
    if (cores < 2)
        return 0;
    // Two lanes even on two cores (this thread mostly waits); past three, lanes meet in SQLite's
    // and the system's shared locks more than they gain.
    return std::clamp(cores - 1, 2, 3);
}

bool ReadLanes::begin()
{
    try {
        for (int i = 0; i < m_count; ++i) {
            auto lane = std::make_unique<Lane>();
            lane->index = i;
            lane->connection.m_path = m_path;
            m_lanes.push_back(std::move(lane));
            m_lanes.back()->thread = std::thread([this, l = m_lanes.back().get()] { run(*l); });
        }
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& lane : m_lanes)
            if (lane->thread.joinable())
                lane->thread.join();
        m_lanes.clear();
        return false;
    }
    return true;
}

void ReadLanes::start(std::function<void(int, Connection&)> job)
{
    std::lock_guard lock(m_mutex);
    Q_ASSERT(int(m_lanes.size()) == m_count);
    m_job = std::move(job);
    ++m_generation;
    m_running = m_count;
    m_wake.notify_all();
}

void ReadLanes::wait()
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_running == 0; });
}

void ReadLanes::run(Lane& lane)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || lane.generation != m_generation; });
        if (m_stopping)
            break;
        lane.generation = m_generation;
        const auto job = m_job;
        lock.unlock();
        job(lane.index, lane.connection);
        lock.lock();
        if (--m_running == 0)
            m_finished.notify_all();
    }
    lock.unlock();
    lane.connection.close();
}

sqlite3_stmt* ReadLanes::Connection::prepare(const QByteArray& sql, int& rc, QByteArray& error)
{
    if (!m_db) {
        rc = sqlite3_open_v2(m_path.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, 5000);
            // The same guards as the context's own connection: the file cannot change how it reads.
            int on = -1;
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, &on);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &on);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &on);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &on);
        } else {
            error = m_db ? QByteArray(sqlite3_errmsg(m_db)) : QByteArray("out of memory");
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }
    if (!m_db)
        return nullptr;  // tried again by the next job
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

void ReadLanes::Connection::close()
{
    for (const auto& [text, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}
