#pragma once

// A checksum of a file's content (64-bit FNV-1a), so that a kept copy can tell whether the file
// it protects holds its old content, its whole new content, or neither.

#include <cstddef>
#include <cstdint>

class ContentSum {
public:
    void Add(const char* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            Hash = (Hash ^ static_cast<unsigned char>(data[i])) * Prime;
    }
    std::uint64_t Value() const { return Hash; }

private:
    static constexpr std::uint64_t Prime = 0x100000001b3ULL;
    std::uint64_t Hash = 0xcbf29ce484222325ULL;
};
