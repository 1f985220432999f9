#pragma once

// Large stretches of memory straight from the operating system, for the ticket pool.

#include <cstddef>

// The unit of a large stretch: a huge page where the system has them.
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// `size` is a multiple of HugePageSize; the memory reads as zeros. Throws std::bad_alloc.
void* MapLarge(std::size_t size);
void UnmapLarge(void* memory, std::size_t size) noexcept;
