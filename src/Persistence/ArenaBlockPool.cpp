/*
 * Keeps a small stack of 2 MiB aligned blocks for the record arenas, filled by one background
 * thread that maps and touches blocks ahead of need. take() pops a ready block or maps one on the
 * spot; it starts the thread on first use and raises how many blocks the thread keeps ready.
 * giveBack() lowers that target to the resting level and then keeps or unmaps the block. All
 * shared state sits under one mutex, and mapping and unmapping happen outside it. In a forked
 * child the lock and thread are skipped, and blocks are mapped and unmapped directly.
 */
#include "Persistence/ArenaBlockPool.h"
#include "Persistence/StoreLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

void* mapBlock(bool hugePages)
{
    constexpr std::size_t kBlockSize = ArenaBlockPool::kBlockSize;
#ifdef __linux__
    // Twice the size, then the unaligned ends are given back.
    void* raw = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds start up to the next block boundary: a start of 0x1ff000 gives 0x200000, and the 4
    // KiB before it are unmapped.
    const std::uintptr_t aligned = (start + kBlockSize - 1) & ~std::uintptr_t(kBlockSize - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + 2 * kBlockSize;
    // Unmaps whatever lies past the aligned block; when start was already aligned, that is the
    // whole second half.
    if (end > aligned + kBlockSize)
        munmap(reinterpret_cast<void*>(aligned + kBlockSize), end - aligned - kBlockSize);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // One fault per block instead of one per page (an advice the system may ignore).
    if (hugePages)
        madvise(block, kBlockSize, MADV_HUGEPAGE);
#else
    (void)hugePages;
#endif
    return block;
#else
    (void)hugePages;
    // Outside Linux, aligned_alloc with the size equal to the alignment is used, and unmapBlock
    // frees it with std::free.
    return std::aligned_alloc(kBlockSize, kBlockSize);
#endif
}

void unmapBlock(void* block)
{
#ifdef __linux__
    munmap(block, ArenaBlockPool::kBlockSize);
#else
    std::free(block);
#endif
}

// A block whose pages the system has already zeroed and mapped: the thread pays for that, not
// the reader.
void* preparedBlock()
{
    void* block = mapBlock(true);
    if (block) {
        auto* bytes = static_cast<volatile unsigned char*>(block);
        // One write per 4096-byte page, through volatile so the writes are kept, makes every page
        // fault now on the pool thread.
        for (std::size_t at = 0; at < ArenaBlockPool::kBlockSize; at += 4096)
            bytes[at] = 0;
    }
    return block;
}

long currentProcess()
{
#ifdef __linux__
    return long(getpid());
#else
    // Without getpid this returns 1 for owner and caller alike, so inForkedChild is false there.
    return 1;
#endif
}

} // namespace

ArenaBlockPool::ArenaBlockPool(std::size_t ahead, std::size_t resting)
    : m_ahead(std::min(ahead, kMaxReady))
    , m_resting(std::min(resting, m_ahead))
{
}

ArenaBlockPool::~ArenaBlockPool() { stop(); }

ArenaBlockPool& ArenaBlockPool::shared()
{
    // Never destroyed: records of objects destroyed at exit may give their blocks back after the
    // thread has stopped. Four ahead keep up with the fastest read; one resting serves the next
    // read's first block without holding much once a read is released.
    alignas(ArenaBlockPool) static unsigned char storage[sizeof(ArenaBlockPool)];
    static ArenaBlockPool* const pool = [] {
        // Registered inside the initializer, so the handler that stops the thread exists exactly
        // once.
        std::atexit([] { pool->stop(); });
        return new (storage) ArenaBlockPool(4, 1);
    }();
    return *pool;
}

bool ArenaBlockPool::inForkedChild() const
{
    const long owner = m_ownerProcess.load(std::memory_order_acquire);
    // An owner of zero means no thread was ever started, so the caller is treated as the owner.
    return owner != 0 && owner != currentProcess();
}

void* ArenaBlockPool::take(bool growing)
{
    void* block = nullptr;
    bool wake = false;
    if (!inForkedChild()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count > 0)
            block = m_ready[--m_count];
        if (!m_stopping) {
            if (!m_started && m_ahead > 0)
                startThreadLocked();
            if (m_hasThread) {
                // The target only rises here: a growing caller asks for ahead blocks, and a first
                // take asks for resting.
                m_wanted = std::max(m_wanted, growing ? m_ahead : m_resting);
                wake = m_count < m_wanted;
            }
        }
    }
    if (wake)
        m_wake.notify_one();
    // Only a growing caller's own mapping gets the huge-page advice; a first block does not.
    return block ? block : mapBlock(growing);
}

void ArenaBlockPool::giveBack(void* block, bool wholeTouched)
{
    // Room for every ready block plus the one given back, so all unmapping can wait until the lock
    // is released.
    void* unused[kMaxReady + 1];
    std::size_t n = 0;
    if (inForkedChild()) {
        unused[n++] = block;
    } else {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Giving memory back drops the thread's target to resting and trims the ready stack to
        // that level.
        m_wanted = std::min(m_wanted, m_resting);
        while (m_count > m_resting)
            unused[n++] = m_ready[--m_count];
        // The block is kept only if it was fully touched and there is room; with resting 1 and
        // none ready it is kept, otherwise it is unmapped.
        if (wholeTouched && !m_stopping && m_count < m_resting)
            m_ready[m_count++] = block;
        else
            unused[n++] = block;
    }
    for (std::size_t i = 0; i < n; ++i)
        unmapBlock(unused[i]);
}

void ArenaBlockPool::startThreadLocked()
{
    m_started = true;
    try {
        m_thread = std::thread([this] { run(); });
        m_hasThread = true;
        // Recorded only when a thread exists, so a process whose thread failed to start never
        // counts as a forked child.
        m_ownerProcess.store(currentProcess(), std::memory_order_release);
    } catch (const std::system_error& e) {
        // No thread to be had: blocks are mapped on the spot, freed ones still kept.
        qCWarning(lcStore) << "No thread to map record memory ahead; it is mapped when needed:" << e.what();
    }
}

void ArenaBlockPool::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Sleeps until stopping or until the ready count falls below the target.
        m_wake.wait(lock, [this] { return m_stopping || m_count < m_wanted; });
        if (m_stopping)
            return;
        lock.unlock();
        // Mapped and touched without the lock, so take and giveBack are not held up meanwhile.
        void* block = preparedBlock();
        lock.lock();
        if (!block) {
            m_wanted = m_count;  // no memory now: not again until asked
            continue;
        }
        // The target may have dropped while the lock was released; a surplus block is unmapped
        // rather than stacked.
        if (m_stopping || m_count >= m_wanted) {
            lock.unlock();
            unmapBlock(block);
            lock.lock();
            continue;
        }
        m_ready[m_count++] = block;
        ++m_prepared;
        m_filled.notify_all();
    }
}

void ArenaBlockPool::stop()
{
    // In a forked child there is no thread and the mutex may be held, so nothing is done.
    if (inForkedChild())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
        m_wanted = 0;
    }
    m_wake.notify_all();
    // Joined before the stack is drained, so the thread cannot push a block after draining.
    if (m_thread.joinable())
        m_thread.join();
    void* unused[kMaxReady];
    std::size_t n = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_count > 0)
            unused[n++] = m_ready[--m_count];
        // From here on take starts no thread because m_stopping is set, and giveBack unmaps every
        // block it receives.
        m_hasThread = false;
    }
    for (std::size_t i = 0; i < n; ++i)
        unmapBlock(unused[i]);
}

std::size_t ArenaBlockPool::readyCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

std::size_t ArenaBlockPool::preparedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_prepared;
}

bool ArenaBlockPool::threadRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasThread;
}

bool ArenaBlockPool::waitForReady(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns false if the limit passes before count blocks are ready.
    return m_filled.wait_for(lock, limit, [&] { return m_count >= count; });
}
