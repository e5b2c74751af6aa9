#include "Persistence/ArenaBlockPool.h"
#include "Persistence/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// The pool of ready blocks behind the record arenas: aligned blocks prepared by its thread ahead
// of need, a bound on what it holds while arenas grow and once they give memory back, safe to
// share between threads, and a clean exit with its thread running.
namespace {

using namespace std::chrono_literals;
constexpr std::size_t kPoolBlock = ArenaBlockPool::kBlockSize;

bool blockIsMapped(void* block)
{
    unsigned char pages[kPoolBlock / 4096];
    return mincore(block, kPoolBlock, pages) == 0 || errno != ENOMEM;
}

bool blockIsAligned(void* block) { return reinterpret_cast<std::uintptr_t>(block) % kPoolBlock == 0; }

struct PoolBound {
    std::size_t ahead, resting;
    std::size_t heldWhileGrowing, heldAtRest;
};

} // namespace

TEST(ArenaBlockPool, KeepsItsBoundWhileGrowingAndOnceMemoryIsGivenBack)
{
    const PoolBound cases[] = {
        {4, 1, 4, 1},
        {8, 2, 8, 2},
        {2, 0, 2, 0},
        {0, 0, 0, 0},  // no blocks ahead: a plain pass-through
        {50, 20, ArenaBlockPool::kMaxReady, ArenaBlockPool::kMaxReady},
    };
    for (const PoolBound& c : cases) {
        SCOPED_TRACE(testing::Message() << "ahead " << c.ahead << ", resting " << c.resting);
        ArenaBlockPool pool(c.ahead, c.resting);
        std::vector<void*> taken;
        taken.push_back(pool.take(false));
        for (int i = 0; i < 11; ++i) {
            taken.push_back(pool.take(true));
            EXPECT_LE(pool.readyCount(), c.heldWhileGrowing);
        }
        // The thread fills up to the bound and no further.
        EXPECT_TRUE(pool.waitForReady(c.heldWhileGrowing, 10s));
        EXPECT_EQ(pool.readyCount(), c.heldWhileGrowing);
        EXPECT_EQ(pool.threadRunning(), c.heldWhileGrowing > 0 || c.heldAtRest > 0);

        // Every block is its own, aligned to its size and writable to its end.
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
        for (void* b : taken) {
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(blockIsAligned(b));
            std::memset(b, 0x5A, kPoolBlock);
        }

        // Given back, the pool shrinks to its resting level; the rest goes back to the system.
        for (void* b : taken)
            pool.giveBack(b, true);
        EXPECT_EQ(pool.readyCount(), c.heldAtRest);
        std::size_t stillMapped = 0;
        for (void* b : taken)
            stillMapped += blockIsMapped(b);
        EXPECT_LE(stillMapped, c.heldAtRest);

        // A block that was only partly touched is not kept.
        if (c.heldAtRest > 0) {
            std::vector<void*> again;
            for (std::size_t i = 0; i < c.heldAtRest; ++i)
                again.push_back(pool.take(false));
            EXPECT_TRUE(pool.waitForReady(c.heldAtRest, 10s));  // refilled to its resting level
            EXPECT_EQ(pool.readyCount(), c.heldAtRest);
            pool.giveBack(again[0], false);
            EXPECT_FALSE(blockIsMapped(again[0]));
            for (std::size_t i = 1; i < again.size(); ++i)
                pool.giveBack(again[i], true);
            EXPECT_EQ(pool.readyCount(), c.heldAtRest);
        }
    }
}

TEST(ArenaBlockPool, PreparedBlocksAreZeroAndAStoppedPoolStillHandsOutBlocks)
{
    ArenaBlockPool pool(2, 1);
    void* first = pool.take(true);
    ASSERT_TRUE(pool.waitForReady(2, 10s));
    EXPECT_EQ(pool.preparedCount(), 2u);
    void* prepared = pool.take(true);
    EXPECT_TRUE(blockIsAligned(prepared));
    const auto* bytes = static_cast<const unsigned char*>(prepared);
    EXPECT_TRUE(std::all_of(bytes, bytes + kPoolBlock, [](unsigned char b) { return b == 0; }));

    ASSERT_TRUE(pool.waitForReady(2, 10s));  // the thread is idle: stop() must wake it
    pool.stop();
    EXPECT_FALSE(pool.threadRunning());
    EXPECT_EQ(pool.readyCount(), 0u);
    void* after = pool.take(true);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(blockIsAligned(after));
    std::memset(after, 1, kPoolBlock);
    for (void* b : {first, prepared, after})
        pool.giveBack(b, true);
    EXPECT_EQ(pool.readyCount(), 0u);
    EXPECT_FALSE(blockIsMapped(after));
}

// Arenas of several record sizes on three threads share one pool, allocating and freeing in a
// shuffled order: no slot is handed out twice or overwritten, and the pool keeps its bound.
TEST(ArenaBlockPool, ManyArenasOnSeveralThreadsShareOnePool)
{
    ArenaBlockPool pool(4, 1);
    struct Kind {
        std::size_t size, alignment;
    };
    const Kind kinds[] = {{24, 8}, {200, 16}, {1000, 64}, {4096, 4096}};
    auto churn = [&](unsigned seed, int* failures) {
        std::mt19937 rng(seed);
        std::vector<std::optional<RecordArena>> arenas(std::size(kinds));
        std::vector<std::vector<std::uint64_t*>> live(std::size(kinds));
        for (std::size_t k = 0; k < std::size(kinds); ++k)
            arenas[k].emplace(kinds[k].size, kinds[k].alignment, &pool);
        std::uint64_t stamp = std::uint64_t(seed) << 32;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 30000; ++i) {
                const std::size_t k = rng() % std::size(kinds);
                auto* slot = static_cast<std::uint64_t*>(arenas[k]->allocate());
                if (reinterpret_cast<std::uintptr_t>(slot) % kinds[k].alignment != 0)
                    ++*failures;
                slot[0] = ++stamp;
                slot[kinds[k].size / 8 - 1] = stamp;  // the slot's last word
                live[k].push_back(slot);
                if (rng() % 4 == 0) {  // some freed while the arenas still grow
                    auto& v = live[k];
                    std::swap(v[rng() % v.size()], v.back());
                    arenas[k]->deallocate(v.back());
                    v.pop_back();
                }
            }
            if (pool.readyCount() > 4)
                ++*failures;
            for (std::size_t k = 0; k < std::size(kinds); ++k) {
                std::shuffle(live[k].begin(), live[k].end(), rng);
                for (std::uint64_t* slot : live[k]) {
                    if (slot[0] != slot[kinds[k].size / 8 - 1])
                        ++*failures;
                    arenas[k]->deallocate(slot);
                }
                live[k].clear();
                if (arenas[k]->blockCount() != 0 || arenas[k]->liveCount() != 0)
                    ++*failures;
            }
        }
    };
    int failures[3] = {};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 3; ++t)
        threads.emplace_back(churn, t + 1, &failures[t]);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures[0] + failures[1] + failures[2], 0);
    EXPECT_LE(pool.readyCount(), 1u);
    EXPECT_GT(pool.preparedCount(), 0u);
}

// A process that ends while the shared pool's thread is running, with records still held and an
// arena that gives its blocks back only after the thread has stopped, exits at once and cleanly.
namespace {

struct HeldPastExit {
    std::optional<RecordArena> arena;
    std::vector<void*> records;
    ~HeldPastExit()
    {
        for (void* p : records)
            arena->deallocate(p);
    }
};

[[noreturn]] void readAndExit()
{
    alarm(30);  // a hang at exit ends in SIGALRM, not a code of 0
    // Made before the shared pool, so destroyed after its thread is stopped.
    static HeldPastExit late;
    late.arena.emplace(64, 8);
    static RecordArena* const early = new RecordArena(256, 16);  // left as it is
    for (int i = 0; i < 40000; ++i) {
        late.records.push_back(late.arena->allocate());
        early->allocate();
    }
    ArenaBlockPool& pool = ArenaBlockPool::shared();
    // Full, so the thread is waiting for work when the process ends.
    if (!pool.threadRunning() || !pool.waitForReady(pool.ahead(), 10s))
        std::exit(3);
    std::exit(0);
}

} // namespace

TEST(ArenaBlockPool, ProcessExitsCleanlyWithTheThreadRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readAndExit(), testing::ExitedWithCode(0), "");
}
