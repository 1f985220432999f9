// One open file descriptor of a ticket file operation.

#include "system/OpenFile.h"

#include "system/FileErrors.h"
#include "system/LockWait.h"

#include <cerrno>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool MadeHere(int flags) {
    return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
}

} // namespace

OpenFile::OpenFile(const std::string& path, int flags, mode_t mode)
    : PathName(path)
    // Without O_NONBLOCK, opening a named pipe waits for the other end for ever; a file made
    // here (O_EXCL) is a new regular file, which needs no such care.
    , Fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | (MadeHere(flags) ? 0 : O_NONBLOCK),
                mode)) {
    if (Fd < 0)
        throw OsError(errno, PathName);
    if (::fstat(Fd, &Info) != 0) {
        const int error = errno;
        ::close(std::exchange(Fd, -1));
        throw OsError(error, PathName);
    }
    if (!S_ISREG(Info.st_mode)) {
        ::close(std::exchange(Fd, -1));
        throw AccessDenied();
    }
    TakeStatus();
    if (MadeHere(flags))
        return;
    // A regular file never blocks, but the flag would stay with the descriptor. The flags that
    // F_SETFL changes are all among those given, so they need not be read back.
    if (::fcntl(Fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(std::exchange(Fd, -1));
        throw OsError(error, PathName);
    }
}

OpenFile::OpenFile(Measuring how)
    : Fd(-1)
    , Seen(std::move(how.See)) {}

OpenFile::~OpenFile() {
    if (Fd >= 0)
        ::close(Fd);
}

void OpenFile::Refresh() {
    if (::fstat(Fd, &Info) != 0)
        Fail(errno);
    TakeStatus();
}

void OpenFile::TakeStatus() {
    Id = {static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino)};
    Length = static_cast<std::uint64_t>(Info.st_size);
}

void OpenFile::Fail(int error) const {
    throw OsError(error, PathName);
}

void OpenFile::Write(const char* data, std::size_t count) {
    WrittenBytes += count;
    if (Fd < 0) {
        if (Seen)
            Seen(data, count);
        return;
    }
    while (count > 0) {
        const ssize_t written = ::write(Fd, data, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (written == 0)
            Fail(EIO);
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}

std::size_t OpenFile::Read(char* data, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(Fd, data, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            Fail(errno);
    }
}

void OpenFile::Seek(std::uint64_t offset) {
    if (::lseek(Fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset))
        Fail(errno);
}

void OpenFile::Truncate(std::uint64_t length) {
    if (::ftruncate(Fd, static_cast<off_t>(length)) != 0)
        Fail(errno);
}

bool OpenFile::Reserve(std::uint64_t length) {
    const int error = ::posix_fallocate(Fd, 0, static_cast<off_t>(length));
    if (error == EOPNOTSUPP || error == EINVAL)
        return false;
    if (error != 0)
        Fail(error);
    return true;
}

void OpenFile::Lock(bool shared) {
    WaitForLock([this, shared] {
        while (::flock(Fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno == EWOULDBLOCK)
                return false;
            // A file system without locks (some network and user-space ones): two saves of one
            // file cannot be kept apart there, but each is still whole.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
                return true;
            Fail(errno);
        }
        return true;
    });
}

bool OpenFile::TryLock(bool shared) {
    while (::flock(Fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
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

void ClosingLater::Take(OpenFile& file) {
    const int fd = std::exchange(file.Fd, -1);
    if (fd >= 0)
        Descriptors.push_back(fd);
}

ClosingLater::~ClosingLater() {
    if (Descriptors.empty())
        return;
    const auto closeAll = [](const std::vector<int>& descriptors) {
        for (const int fd : descriptors)
            ::close(fd);
    };
    // The thread gets a copy, so that the descriptors are still here when it cannot be had.
    try {
        std::thread(closeAll, Descriptors).detach();
    } catch (...) {
        closeAll(Descriptors);
    }
}
