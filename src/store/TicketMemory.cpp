// Where tickets live: large blocks carved into ticket slots.

#include "store/SanitizedBuild.h"
#include "store/TicketUnit.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

// Filling 100 MB of fresh memory one 4 KB page fault at a time costs more than parsing the file
// that fills it, so large stretches are mapped in whole 2 MB units aligned to 2 MB and the kernel
// is asked to back them with huge pages (one fault per 2 MB). Without huge pages this is still
// ordinary memory.
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// `size` is a multiple of HugePageSize; the memory reads as zeros.
void* MapLarge(std::size_t size) {
    // Map one unit more than needed, then cut off the parts before and after the aligned stretch.
    const std::size_t mapped = size + HugePageSize;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<std::byte*>(raw);
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::size_t lead = ((start + HugePageSize - 1) & ~(HugePageSize - 1)) - start;
    if (lead != 0)
        ::munmap(base, lead);
    if (const std::size_t tail = mapped - (lead + size); tail != 0)
        ::munmap(base + lead + size, tail);
    std::byte* memory = base + lead;
    ::madvise(memory, size, MADV_HUGEPAGE); // only advice: refused, it is still fine memory
    return memory;
}

void UnmapLarge(void* memory, std::size_t size) noexcept {
    ::munmap(memory, size);
}

} // namespace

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
