#pragma once

// One open file descriptor of a ticket file operation.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// Which file an open file is: every name (hard link) of one file shares it.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Index = 0;

    bool operator==(const FileIdentity&) const = default;
};

// An open regular file; closing it explicitly reports the failure, the destructor (used only
// when an operation already failed) does not.
class OpenFile {
public:
    // Opens `path` with the flags of open(2) (close-on-exec added); a new file gets `mode` less
    // the umask. Only a regular file is a ticket file: a pipe, device or socket is refused with
    // "File access denied" at once, without waiting for a writer or a reader. Throws any failure.
    OpenFile(const std::string& path, int flags, mode_t mode = 0666);
    // No file at all: Write only counts the bytes (and shows them to See, when given), so the
    // size and the checksum of a content are known before any of it is written.
    struct Measuring {
        std::function<void(const char*, std::size_t)> See;
    };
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
    FileIdentity Identity() const { return Id; }
    // The file's length in bytes when it was opened or last refreshed.
    std::uint64_t Size() const { return Length; }
    // Its last write then, in 100 ns since 1601, where the status has whole seconds only
    // (Windows); 0 elsewhere.
    std::int64_t WriteTicks() const { return Ticks; }

    // Writes all `count` bytes at the file position; a file system that takes none of them is
    // an input/output failure, not a reason to try for ever.
    void Write(const char* data, std::size_t count);
    // The bytes written through Write since the file was opened.
    std::uint64_t Written() const { return WrittenBytes; }
    // Reads up to `count` bytes at the file position; 0 at the end of the file.
    std::size_t Read(char* data, std::size_t count);
    // Moves the file position to `offset` bytes from the start.
    void Seek(std::uint64_t offset);
    // Cuts or lengthens the file to `length` bytes.
    void Truncate(std::uint64_t length);
    // Takes the disk blocks for the first `length` bytes, so that writing them cannot run out
    // of room; false where the file system cannot reserve, other failures are thrown.
    bool Reserve(std::uint64_t length);

    // Takes the advisory lock that keeps two saves of one file apart (exclusive), or a reader
    // from a save half done (shared). While another program holds it, waits as the installed
    // lock wait says (LockWait.h). Where the file system keeps no locks, it takes none.
    void Lock(bool shared = false);
    // Whether the lock could be had at once; shared is enough to tell that no save holds it.
    bool TryLock(bool shared);

    // Every byte written so far reaches the disk before this returns.
    void Sync();
    void Close();

private:
    friend class ClosingLater;

    // Identity and length from the status just read.
    void TakeStatus();

    std::string PathName;
    int Fd;
    struct stat Info {};
    FileIdentity Id;
    std::uint64_t Length = 0;
    std::int64_t Ticks = 0;
    std::uint64_t WrittenBytes = 0;
    std::function<void(const char*, std::size_t)> Seen;
};

// Files closed together in the background once this goes: files whose last name is gone, whose
// closing frees what they held on the disk, which no one needs to wait for. Their locks are
// released once they are closed; a failure to close is reported to no one.
class ClosingLater {
public:
    ClosingLater() = default;
    ClosingLater(const ClosingLater&) = delete;
    ClosingLater& operator=(const ClosingLater&) = delete;
    ~ClosingLater();

    // Takes over the descriptor of `file`, which is closed from then on.
    void Take(OpenFile& file);

private:
    std::vector<int> Descriptors;
};
