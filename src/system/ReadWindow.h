#pragma once

// Reading a ticket file a window at a time.

#include "system/OpenFile.h"

#include <cstddef>
#include <memory>

// The bytes are followed by this many zero bytes, so word-wise scans stop without a bounds test.
constexpr std::size_t Padding = 8;

// A stretch of the file in memory, read a piece at a time into one buffer that is reused, so the
// bytes are still in the processor's cache when they are parsed and a large file needs no buffer
// of its own size.
//
// A ticket that runs past the window's end is parsed again once the window holds more, so every
// refill fills the window to its end (or to the end of the file) however little one read gives,
// and a window that one ticket fills grows to twice its size: a ticket of n bytes is parsed
// again only O(log n) times.
class FileWindow {
public:
    // Starts with `capacity` bytes of the file (capacity > 0), or all of it when it is shorter.
    FileWindow(OpenFile& file, std::size_t capacity);

    const char* Begin() const { return Buffer.get(); }
    const char* End() const { return Buffer.get() + Size; }
    // The end of the window is the end of the file.
    bool Exhausted() const { return Finished; }

    // Keeps the bytes from `keep` to the end, moved to the front, and reads more after them; a
    // window that is full from `keep` on grows. Begin() and End() change.
    void Refill(const char* keep);

private:
    void Grow();
    void Fill();

    OpenFile& File;
    std::size_t Capacity;
    std::unique_ptr<char[]> Buffer; // Capacity bytes, then Padding
    std::size_t Size = 0;
    bool Finished = false;
};
