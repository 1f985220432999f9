#pragma once

// Reading a ticket file a window at a time.

#include "store/OpenFile.h"

#include <cstddef>
#include <memory>

// The bytes are followed by this many zero bytes, so word-wise scans stop without a bounds test.
constexpr std::size_t Padding = 8;

// A stretch of the file in memory, read a piece at a time into one buffer that is reused, so the
// bytes are still in the processor's cache when they are parsed and a large file needs no buffer
// of its own size. Sanitizer builds use a tiny window, so that every test and fuzz input also
// crosses window ends at every kind of place.
class FileWindow {
public:
    explicit FileWindow(OpenFile& file);

    const char* Begin() const { return Buffer.get(); }
    const char* End() const { return Buffer.get() + Size; }
    // The end of the window is the end of the file.
    bool Exhausted() const { return Finished; }

    // Keeps the bytes from `keep` to the end, moved to the front, and reads more after them; a
    // window that is full from `keep` on grows. Begin() and End() change.
    void Refill(const char* keep);

private:
    void Grow();
    void ReadSome();

    OpenFile& File;
    std::size_t Capacity;
    std::unique_ptr<char[]> Buffer; // Capacity bytes, then Padding
    std::size_t Size = 0;
    bool Finished = false;
};
