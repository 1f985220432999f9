// One open file descriptor of a ticket file operation.

#include "store/OpenFile.h"

#include "store/FileErrors.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

OpenFile::OpenFile(const std::string& path, int flags, mode_t mode)
    : Path(path)
    // Without O_NONBLOCK, opening a named pipe waits for the other end for ever.
    , Fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode)) {
    if (Fd < 0)
        throw OsError(errno, Path);
    if (::fstat(Fd, &Info) != 0) {
        const int error = errno;
        ::close(std::exchange(Fd, -1));
        throw OsError(error, Path);
    }
    if (!S_ISREG(Info.st_mode)) {
        ::close(std::exchange(Fd, -1));
        throw AccessDenied();
    }
    // A regular file never blocks, but the flag would stay with the descriptor.
    if (::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(std::exchange(Fd, -1));
        throw OsError(error, Path);
    }
}

OpenFile::~OpenFile() {
    if (Fd >= 0)
        ::close(Fd);
}

void OpenFile::Fail(int error) const {
    throw OsError(error, Path);
}

void OpenFile::Sync() {
    while (::fsync(Fd) != 0)
        if (errno != EINTR)
            Fail(errno);
}

void OpenFile::Close() {
    const int fd = std::exchange(Fd, -1);
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
}
