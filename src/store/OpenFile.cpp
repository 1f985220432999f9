// One open file descriptor of a ticket file operation.

#include "store/OpenFile.h"

#include "store/FileErrors.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

OpenFile::OpenFile(const std::string& path, int flags)
    : Path(path)
    , Fd(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {
    if (Fd < 0)
        throw OsError(errno, Path);
}

OpenFile::~OpenFile() {
    if (Fd >= 0)
        ::close(Fd);
}

void OpenFile::Fail(int error) const {
    throw OsError(error, Path);
}

void OpenFile::Close() {
    const int fd = std::exchange(Fd, -1);
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
}
