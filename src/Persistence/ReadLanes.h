#pragma once

#include <QByteArray>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Threads that read the store's file for one context, each through a read-only connection of its
// own, so that a large read (a year of sales and their lines) runs SQLite's work and the making of
// records on several cores while the context's thread links what they made. A lane's connection
// is opened on its first job and holds no lock between jobs: every statement is reset when its
// job ends.
class ReadLanes {
public:
    // A lane's connection, used only on the lane's own thread.
    class Connection {
    public:
        // The statement for `sql`, prepared once per lane; null with `rc` and `error` set when the
        // file could not be opened or the statement not prepared.
        sqlite3_stmt* prepare(const QByteArray& sql, int& rc, QByteArray& error);

    private:
        friend class ReadLanes;
        QByteArray m_path;
        sqlite3* m_db = nullptr;
        std::vector<std::pair<QByteArray, sqlite3_stmt*>> m_statements;
        void close();
    };

    // `path`: the store's file; `count`: how many lanes (threads start on the first job).
    ReadLanes(QByteArray path, int count);
    ~ReadLanes();
    ReadLanes(const ReadLanes&) = delete;
    ReadLanes& operator=(const ReadLanes&) = delete;

    int count() const { return m_count; }

    // Starts the threads; false (and none left running) when the system gives none.
    bool begin();
    // Runs `job(lane, connection)` on every lane at once and returns at once; the job catches
    // what it throws. One job at a time: wait() before the next. After begin() only.
    void start(std::function<void(int lane, Connection&)> job);
    // Returns when every lane has finished the job started last.
    void wait();

    // How many lanes a context reads with on this computer: none on a single core.
    static int lanesForThisComputer();

private:
    struct Lane;
    void run(Lane& lane);

    QByteArray m_path;
    int m_count;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::function<void(int, Connection&)> m_job;
    unsigned m_generation = 0;
    int m_running = 0;
    bool m_stopping = false;
};
