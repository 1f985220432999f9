// Large stretches of memory straight from Windows, for the ticket pool.

#include "system/LargeMemory.h"
#include "system/WindowsApi.h"

#include <new>

// Committed memory reads as zeros. Large pages would need a privilege that a user does not hold,
// so these are ordinary pages, reserved and committed in one piece.
void* MapLarge(std::size_t size) {
    void* memory = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void UnmapLarge(void* memory, std::size_t /*size*/) noexcept {
    ::VirtualFree(memory, 0, MEM_RELEASE);
}
