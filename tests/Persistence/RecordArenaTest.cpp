#include "Persistence/RecordArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

// The arena that holds history records read from the file: distinct aligned slots, freed slots
// used again before new memory is taken, and a block given back with its last slot.
TEST(RecordArena, SlotsAreUsedAgainAndEmptyBlocksGoBack)
{
    constexpr std::size_t kSize = 300;
    RecordArena arena(kSize, 16);
    std::vector<void*> taken;
    for (int i = 0; i < 20000; ++i)
        taken.push_back(arena.allocate());
    EXPECT_EQ(arena.liveCount(), 20000u);
    EXPECT_GE(arena.blockCount(), 3u);
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size());
    std::size_t misaligned = 0;
    for (void* p : taken) {
        misaligned += reinterpret_cast<std::uintptr_t>(p) % 16 != 0;
        std::memset(p, 0xAB, kSize);  // each slot is its own
    }
    EXPECT_EQ(misaligned, 0u);

    // A slot is found from any address inside it (a record's base may sit past its start).
    std::set<void*> freed;
    for (std::size_t i = 0; i < taken.size(); i += 2) {
        arena.deallocate(static_cast<char*>(taken[i]) + 17);
        freed.insert(taken[i]);
    }
    const std::size_t blocks = arena.blockCount();
    EXPECT_EQ(arena.liveCount(), 10000u);
    std::size_t reused = 0;
    for (std::size_t i = 0; i < taken.size(); i += 2) {
        taken[i] = arena.allocate();
        reused += freed.count(taken[i]);
    }
    EXPECT_EQ(reused, 10000u);
    EXPECT_EQ(arena.blockCount(), blocks);

    for (void* p : taken)
        arena.deallocate(p);
    EXPECT_EQ(arena.liveCount(), 0u);
    EXPECT_EQ(arena.blockCount(), 0u);
    // And it starts again from nothing.
    void* again = arena.allocate();
    EXPECT_EQ(arena.blockCount(), 1u);
    arena.deallocate(again);
    EXPECT_EQ(arena.blockCount(), 0u);
}
