#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One read-only connection to a store's file, for one lane: owned by the context that reads with
// it, used only on a lane's thread while that context's read runs there.
class LaneConnection {
public:
    explicit LaneConnection(QByteArray path) : m_path(std::move(path)) {}
    ~LaneConnection();
    LaneConnection(const LaneConnection&) = delete;
    LaneConnection& operator=(const LaneConnection&) = delete;

    // The statement for `sql`, prepared once; null with `rc` and `error` set when the file could
    // not be opened (tried again next time) or the statement not prepared.
    sqlite3_stmt* prepare(const QByteArray& sql, int& rc, QByteArray& error);
    // Gives back the pages the connection keeps in its cache: a lane reads its range once.
    void releaseMemory();

private:
    QByteArray m_path;
    sqlite3* m_db = nullptr;
    std::vector<std::pair<QByteArray, sqlite3_stmt*>> m_statements;
};

// Threads that large reads of history run on (a year of sales and their lines): SQLite's work and
// the making of records are spread over cores while the reading context's thread links what they
// made. One set for the process: the threads, their allocator arenas and their tables of shared
// texts outlive the stores opened and closed. One read at a time uses them; a context that finds
// them busy reads on its own thread.
class ReadLanes {
public:
    // The process's lanes (threads are started on the first read that uses them).
    static ReadLanes* shared();
    // How many lanes a read uses on this computer: none on a single core.
    static int lanesForThisComputer();

    // Takes the lanes for one read; false when another read has them.
    bool tryAcquire();
    void release();

    // Runs `job(lane)` for lanes 0 … count − 1 at once (threads are started as needed) and returns
    // at once; false, with no job running, when the system gives no threads. The job catches what
    // it throws. Between tryAcquire() and release(); wait() before the next job.
    bool start(int count, std::function<void(int lane)> job);
    // Returns when every lane has finished the job started last.
    void wait();

private:
    ReadLanes();
    ~ReadLanes();  // never: the lanes live as long as the process
    struct State;
    std::unique_ptr<State> m_state;
};
