#pragma once

#include <cstddef>

class ArenaBlockPool;

// Memory for the history records a context reads from the file: slots of one size in large
// blocks, instead of one heap allocation per record. A year of sales is half a million records;
// taken one by one from the heap they cost an allocation and, on first touch, page faults each,
// and given back they leave the heap in holes that only a trim returns to the system. Here a
// block is taken in one piece (with huge pages where the system offers them) and given back as
// soon as its last record is freed. Blocks come from a pool (ArenaBlockPool) that prepares a few
// ahead on a thread of its own and, once memory is given back, keeps at most one.
class RecordArena {
public:
    // `pool`: where blocks come from and go back to; the process's shared one by default.
    RecordArena(std::size_t size, std::size_t alignment, ArenaBlockPool* pool = nullptr);
    ~RecordArena();  // every slot must have been freed
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Room for one record; never null (throws std::bad_alloc).
    void* allocate();
    // Frees the slot that holds `p` (any address inside it).
    void deallocate(void* p);

    // Slots in use, and blocks held.
    std::size_t liveCount() const { return m_live; }
    std::size_t blockCount() const { return m_blocks; }

private:
    struct Block;

    Block* newBlock();
    void unlinkPartial(Block* b);
    void releaseBlock(Block* b);

    ArenaBlockPool* m_pool;
    std::size_t m_slot;
    std::size_t m_firstSlot;  // offset of the first slot in a block
    std::size_t m_slotsPerBlock;
    Block* m_current = nullptr;  // the block slots are still cut from
    Block* m_partial = nullptr;  // blocks with freed slots, to be used again first
    std::size_t m_live = 0;
    std::size_t m_blocks = 0;
};
