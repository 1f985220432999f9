// Where tickets live: large blocks carved into ticket slots.

#include "store/SanitizedBuild.h"
#include "store/TicketUnit.h"
#include "system/LargeMemory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// A loaded file of a million tickets would otherwise take a million heap allocations, and freeing
// them leaves the allocator a million small chunks to merge on its next large request. Tickets
// are instead carved from large blocks; a freed ticket goes onto a free list and is reused first,
// and once the last ticket is gone every block is given back, so emptying the list returns its
// memory. Tickets live on the user-interface thread only, so there is no locking.
//
// Sanitizer builds use the ordinary heap for each ticket, so that a use after free or a leak of a
// single ticket is still reported.

namespace {

class TicketPool {
public:
    void* Allocate() {
        void* slot = FreeList ? TakeFree() : TakeUnused();
        ++Live;
        return slot;
    }

    void Release(void* slot) noexcept {
        auto* free = static_cast<FreeSlot*>(slot);
        free->Next = FreeList;
        FreeList = free;
        if (--Live == 0)
            ReleaseBlocks();
    }

private:
    struct FreeSlot {
        FreeSlot* Next;
    };
    struct Block {
        Block* Next;
        std::size_t Bytes;
    };
    static_assert(sizeof(Block) % alignof(TTicket) == 0);
    // A short list stays in small heap blocks, so it takes about 96 bytes a ticket; only a list
    // that has filled the first 2 MB goes on in huge pages.
    static constexpr std::size_t SmallBlockBytes = std::size_t{64} * 1024;
    static constexpr std::size_t SmallBlocks = HugePageSize / SmallBlockBytes;

    void* TakeFree() {
        FreeSlot* slot = FreeList;
        FreeList = slot->Next;
        return slot;
    }

    void* TakeUnused() {
        if (static_cast<std::size_t>(BlockEnd - Unused) < sizeof(TTicket))
            AddBlock();
        return std::exchange(Unused, Unused + sizeof(TTicket));
    }

    void AddBlock() {
        const bool small = BlockCount < SmallBlocks;
        const std::size_t bytes = small ? SmallBlockBytes : HugePageSize;
        void* memory = small ? ::operator new(bytes) : MapLarge(bytes);
        Blocks = new (memory) Block{Blocks, bytes};
        ++BlockCount;
        Unused = static_cast<std::byte*>(memory) + sizeof(Block);
        BlockEnd = static_cast<std::byte*>(memory) + bytes;
    }

    // Every slot is free now, so the free list points only into the blocks given back.
    void ReleaseBlocks() noexcept {
        while (Blocks) {
            Block* block = std::exchange(Blocks, Blocks->Next);
            if (block->Bytes == HugePageSize)
                UnmapLarge(block, block->Bytes);
            else
                ::operator delete(block);
        }
        BlockCount = 0;
        FreeList = nullptr;
        Unused = nullptr;
        BlockEnd = nullptr;
    }

    Block* Blocks = nullptr; // newest first
    std::size_t BlockCount = 0;
    FreeSlot* FreeList = nullptr;
    std::byte* Unused = nullptr; // the newest block's slots not handed out yet, up to BlockEnd
    std::byte* BlockEnd = nullptr;
    std::size_t Live = 0;
};

// Constant-initialised, so a ticket made during another file's static set-up finds it ready.
constinit TicketPool Pool;

} // namespace

void* TTicket::operator new(std::size_t size) {
    // A class derived from TTicket is larger than a slot.
    if (SanitizedBuild || size != sizeof(TTicket))
        return ::operator new(size);
    return Pool.Allocate();
}

void TTicket::operator delete(void* ticket, std::size_t size) noexcept {
    if (!ticket)
        return;
    if (SanitizedBuild || size != sizeof(TTicket))
        ::operator delete(ticket);
    else
        Pool.Release(ticket);
}
