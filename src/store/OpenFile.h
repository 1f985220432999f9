#pragma once

// One open file descriptor of a ticket file operation.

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
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    int Descriptor() const { return Fd; }
    // What the file was when it was opened.
    const struct stat& Status() const { return Info; }
    [[noreturn]] void Fail(int error) const;

    // Every byte written so far reaches the disk before this returns.
    void Sync();
    void Close();

private:
    std::string Path;
    int Fd;
    struct stat Info {};
};
