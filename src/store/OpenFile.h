#pragma once

// One open file descriptor of a ticket file operation.

#include <string>

// An open file descriptor; closing it explicitly reports the failure, the destructor (used only
// when an operation already failed) does not.
class OpenFile {
public:
    // Opens `path` with the flags of open(2) (close-on-exec added), or throws its failure.
    OpenFile(const std::string& path, int flags);
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    int Descriptor() const { return Fd; }
    [[noreturn]] void Fail(int error) const;

    void Close();

private:
    std::string Path;
    int Fd;
};
