// Reading a ticket file a window at a time.

#include "system/ReadWindow.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

// Slides one buffer along the file from the descriptor's current position: Refill moves the kept
// tail to the front, Grow doubles the buffer when nothing can be dropped, and Fill reads on behind
// it.
FileWindow::FileWindow(OpenFile& file, std::size_t capacity)
    : File(file)
    , Capacity(capacity)
    , Buffer(std::make_unique_for_overwrite<char[]>(Capacity + Padding)) {
    Refill(Buffer.get());
}

void FileWindow::Refill(const char* keep) {
    const auto from = static_cast<std::size_t>(keep - Begin());
    const std::size_t kept = Size - from;
    // Size never exceeds Capacity, so equality means `from` is 0 and no room can be freed by
    // moving.
    if (kept == Capacity)
        Grow(); // moves the buffer, so `keep` is not used after this
    std::memmove(Buffer.get(), Buffer.get() + from, kept);
    Size = kept;
    Fill();
    std::memset(Buffer.get() + Size, 0, Padding);
}

void FileWindow::Grow() {
    Capacity *= 2;
    auto larger = std::make_unique_for_overwrite<char[]>(Capacity + Padding);
    std::memcpy(larger.get(), Buffer.get(), Size);
    Buffer = std::move(larger);
}

void FileWindow::Fill() {
    while (Size < Capacity) {
        const ssize_t got = ::read(File.Descriptor(), Buffer.get() + Size, Capacity - Size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            File.Fail(errno);
        }
        // A file of exactly Capacity bytes fills the window without getting here; Finished is set
        // only by the next Refill, whose read gives 0.
        if (got == 0) {
            Finished = true;
            return;
        }
        Size += static_cast<std::size_t>(got);
    }
}
