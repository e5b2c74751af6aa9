/*
 * Hands out fixed-size slots, cut in order from pool blocks. Each freed slot stores the address of
 * the next freed slot in its block, and blocks with freed slots sit in a doubly linked list that
 * allocate() draws from before cutting new slots. A block goes back to the pool once its live
 * count reaches zero. deallocate() finds a slot's block by masking its address.
 */
#include "Persistence/RecordArena.h"

#include "Persistence/ArenaBlockPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Blocks are aligned to their size, so a slot finds its block by its address.
constexpr std::size_t kArenaBlockSize = ArenaBlockPool::kBlockSize;

// Rounds up to a multiple: roundedUp(20, 8) is 27 / 8 * 8 = 24.
std::size_t roundedUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

struct RecordArena::Block {
    Block* previous = nullptr;  // in the list of blocks with freed slots
    Block* next = nullptr;
    bool partial = false;
    void* freed = nullptr;  // freed slots, each holding the next one's address
    std::size_t cut = 0;    // slots cut so far
    std::size_t live = 0;
};

RecordArena::RecordArena(std::size_t size, std::size_t alignment, ArenaBlockPool* pool)
    : m_pool(pool ? pool : &ArenaBlockPool::shared())
{
    // A freed slot holds a pointer, so a slot is at least pointer-sized and pointer-aligned. For
    // example, size 12 with alignment 4 becomes alignment 8 and slot 16.
    alignment = std::max(alignment, alignof(void*));
    m_slot = roundedUp(std::max(size, sizeof(void*)), alignment);
    m_firstSlot = roundedUp(sizeof(Block), alignment);
    // When the header leaves no room for a slot this is zero, and allocate() then throws.
    m_slotsPerBlock = kArenaBlockSize > m_firstSlot ? (kArenaBlockSize - m_firstSlot) / m_slot : 0;
}

RecordArena::~RecordArena()
{
    // Blocks still holding slots (none when every record was destroyed) are not reachable from
    // here; they were freed with their last slot.
    if (m_current && m_current->live == 0)
        releaseBlock(m_current);
}

void* RecordArena::allocate()
{
    if (m_slotsPerBlock == 0)
        throw std::bad_alloc();
    // Freed slots are used before new ones. When a block's freed list runs out, the block leaves
    // the partial list.
    if (Block* b = m_partial) {
        void* slot = b->freed;
        b->freed = *static_cast<void**>(slot);
        if (!b->freed)
            unlinkPartial(b);
        ++b->live;
        ++m_live;
        return slot;
    }
    // A new block is taken only when there is no current block or every slot in it has been cut.
    if (!m_current || m_current->cut == m_slotsPerBlock)
        m_current = newBlock();
    void* slot = reinterpret_cast<char*>(m_current) + m_firstSlot + m_current->cut * m_slot;
    ++m_current->cut;
    ++m_current->live;
    ++m_live;
    return slot;
}

void RecordArena::deallocate(void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    // Blocks are aligned to their size, so clearing the low bits of any address inside gives the
    // block header.
    auto* b = reinterpret_cast<Block*>(address & ~std::uintptr_t(kArenaBlockSize - 1));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(b) + m_firstSlot;
    // Rounds down to the start of the slot, so an interior address works: with slot 16, first + 40
    // becomes first + 32.
    void* slot = reinterpret_cast<void*>(first + (address - first) / m_slot * m_slot);
    *static_cast<void**>(slot) = b->freed;
    b->freed = slot;
    --b->live;
    --m_live;
    // An emptied block is released at once, even when it is the current one.
    if (b->live == 0) {
        releaseBlock(b);
        return;
    }
    // A block joins the partial list only once, at the front, when its first slot is freed.
    if (!b->partial) {
        b->partial = true;
        b->previous = nullptr;
        b->next = m_partial;
        if (m_partial)
            m_partial->previous = b;
        m_partial = b;
    }
}

RecordArena::Block* RecordArena::newBlock()
{
    // Tells the pool whether the arena already holds blocks.
    void* memory = m_pool->take(m_blocks > 0);
    if (!memory)
        throw std::bad_alloc();
    ++m_blocks;
    return new (memory) Block;
}

void RecordArena::unlinkPartial(Block* b)
{
    if (b->previous)
        b->previous->next = b->next;
    else
        m_partial = b->next;
    if (b->next)
        b->next->previous = b->previous;
    b->previous = b->next = nullptr;
    b->partial = false;
}

void RecordArena::releaseBlock(Block* b)
{
    if (b->partial)
        unlinkPartial(b);
    if (b == m_current)
        m_current = nullptr;
    // The pool is told whether every slot in the block was cut.
    const bool wholeTouched = b->cut == m_slotsPerBlock;
    b->~Block();
    m_pool->giveBack(b, wholeTouched);
    --m_blocks;
}
