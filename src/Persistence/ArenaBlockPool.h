#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

// Blocks for the record arenas, made ready before they are asked for. The system zeroes and maps
// a fresh block's pages on first touch, which on a virtual machine can cost milliseconds a block;
// here one background thread maps and touches blocks ahead of need, so the reading thread only
// takes one.
// Bounded: while arenas grow it keeps up to `ahead` blocks ready; once memory is given back, at most
// `resting` (freed blocks are kept up to that, the rest go back to the system at once).
class ArenaBlockPool {
public:
    // Every block has this size and is aligned to it (one huge page).
    static constexpr std::size_t kBlockSize = std::size_t(2) << 20;
    // At most this many blocks are ever held ready.
    static constexpr std::size_t kMaxReady = 8;

    ArenaBlockPool(std::size_t ahead, std::size_t resting);
    ~ArenaBlockPool();  // stops the thread and unmaps what it holds
    ArenaBlockPool(const ArenaBlockPool&) = delete;
    ArenaBlockPool& operator=(const ArenaBlockPool&) = delete;

    // The pool every arena uses unless given another. It lives as long as the process; its thread
    // is stopped at exit, after which blocks are mapped on the spot and unmapped when given back.
    static ArenaBlockPool& shared();

    // A block: a ready one, else one mapped here (this never waits for the thread). `growing`: the
    // caller already has blocks and is likely to want more, so the thread prepares them; a
    // caller's first block is mapped without huge pages, as a small read fills it only a little.
    // A block may hold an earlier user's bytes. Null when the system has no memory left.
    void* take(bool growing);
    // A block its user is done with, and whether all of it was touched (a partly used one would
    // fault again). Memory is being given back, so the pool shrinks to its resting level.
    void giveBack(void* block, bool wholeTouched);

    // Stops and joins the thread and unmaps the ready blocks; the pool then only passes blocks
    // through. Called at exit for the shared pool.
    void stop();

    std::size_t ahead() const { return m_ahead; }
    std::size_t readyCount() const;
    // Blocks the thread has prepared so far.
    std::size_t preparedCount() const;
    bool threadRunning() const;
    // Waits, at most `limit`, until `count` blocks are ready (for tests).
    bool waitForReady(std::size_t count, std::chrono::milliseconds limit) const;

private:
    void run();
    void startThreadLocked();
    bool inForkedChild() const;

    const std::size_t m_ahead;
    const std::size_t m_resting;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;            // the thread: more are wanted, or stop
    mutable std::condition_variable m_filled;  // a block was made ready
    void* m_ready[kMaxReady] = {};
    std::size_t m_count = 0;
    std::size_t m_wanted = 0;  // how many the thread keeps ready now
    std::size_t m_prepared = 0;
    bool m_started = false;
    bool m_hasThread = false;
    bool m_stopping = false;
    std::atomic<long> m_ownerProcess{0};  // a forked child has no thread and may find the lock held
    std::thread m_thread;
};
