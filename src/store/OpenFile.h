#pragma once

// One open file descriptor of a ticket file operation.

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

// An open regular file; closing it explicitly reports the failure, the destructor (used only
// when an operation already failed) does not.
class OpenFile {
public:
    // Opens `path` with the flags of open(2) (close-on-exec added); a new file gets `mode` less
    // the umask. Only a regular file is a ticket file: a pipe, device or socket is refused with
    // "File access denied" at once, without waiting for a writer or a reader. Throws any failure.
    OpenFile(const std::string& path, int flags, mode_t mode = 0666);
    // No file at all: Write only counts the bytes, so the size of a content is known before any
    // of it is written.
    struct Measuring {};
    explicit OpenFile(Measuring);
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    int Descriptor() const { return Fd; }
    const std::string& Path() const { return PathName; }
    // What the file was when it was opened or last refreshed.
    const struct stat& Status() const { return Info; }
    void Refresh();
    [[noreturn]] void Fail(int error) const;

    // Writes all `count` bytes at the file position; a file system that takes none of them is
    // an input/output failure, not a reason to try for ever.
    void Write(const char* data, std::size_t count);
    // The bytes written through Write since the file was opened.
    std::uint64_t Written() const { return WrittenBytes; }

    // Takes the advisory lock that keeps two saves of one file apart. Waits a few seconds for
    // another holder, then fails. Where the file system keeps no locks, it takes none.
    void Lock();
    // Whether the lock could be had at once; shared is enough to tell that no save holds it.
    bool TryLock(bool shared);

    // Every byte written so far reaches the disk before this returns.
    void Sync();
    void Close();

private:
    std::string PathName;
    int Fd;
    struct stat Info {};
    std::uint64_t WrittenBytes = 0;
};
