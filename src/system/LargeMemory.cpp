// Large stretches of memory straight from the kernel, for the ticket pool.

#include "system/LargeMemory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

// Filling 100 MB of fresh memory one 4 KB page fault at a time costs more than parsing the file
// that fills it, so large stretches are mapped in whole 2 MB units aligned to 2 MB and the kernel
// is asked to back them with huge pages (one fault per 2 MB). Without huge pages this is still
// ordinary memory.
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
