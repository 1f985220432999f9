// Failures of chosen system calls: the executable's own write, fsync, fdatasync, close and
// posix_fallocate, which pass on to the C library's.

#include "FaultInjection.h"

#include <cerrno>
#include <csignal>
#include <optional>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<Faults::Plan> armed;
int seen = 0;
int foldersOpened = 0;

template <typename Function> Function* Next(const char* name) {
    static_assert(sizeof(Function*) == sizeof(void*));
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool MatchesFile(Faults::Call call, const struct stat& info) {
    if (call == Faults::Call::FolderFsync)
        return S_ISDIR(info.st_mode);
    if (!S_ISREG(info.st_mode))
        return false;
    return armed->File.Inode == 0 ||
           (info.st_dev == armed->File.Device && info.st_ino == armed->File.Inode);
}

bool Matches(Faults::Call call, int fd) {
    if (!armed || armed->Which != call || fd <= 2)
        return false;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && MatchesFile(call, info);
}

bool MatchesName(Faults::Call call, const char* path) {
    if (!armed || armed->Which != call)
        return false;
    struct stat info {};
    return ::lstat(path, &info) == 0 && MatchesFile(call, info);
}

// Whether this matching call is one that fails; a plan that kills ends the process here.
bool Hit() {
    ++seen;
    const bool hit = seen == armed->Nth || (armed->Onwards && seen > armed->Nth);
    if (hit && armed->Kill)
        ::kill(::getpid(), SIGKILL);
    return hit;
}

bool Fails(Faults::Call call, int fd) {
    return Matches(call, fd) && Hit();
}

bool FailsByName(Faults::Call call, const char* path) {
    return MatchesName(call, path) && Hit();
}

} // namespace

namespace Faults {

void Arm(const Plan& plan) {
    seen = 0;
    armed = plan;
}

void Disarm() {
    armed.reset();
}

int Seen() {
    return seen;
}

int FoldersOpened() {
    return foldersOpened;
}

FileIdentity IdentityOf(const QString& path) {
    struct stat info {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return {};
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace Faults

extern "C" {

ssize_t write(int fd, const void* data, size_t count) {
    static const auto real = Next<ssize_t(int, const void*, size_t)>("write");
    if (Fails(Faults::Call::Write, fd)) {
        if (armed->Error == 0)
            return 0;
        errno = armed->Error;
        return -1;
    }
    return real(fd, data, count);
}

int fsync(int fd) {
    static const auto real = Next<int(int)>("fsync");
    if (Fails(Faults::Call::Fsync, fd) || Fails(Faults::Call::FolderFsync, fd)) {
        errno = armed->Error;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = Next<int(int)>("fdatasync");
    if (Fails(Faults::Call::DataSync, fd)) {
        errno = armed->Error;
        return -1;
    }
    return real(fd);
}

int close(int fd) {
    static const auto real = Next<int(int)>("close");
    if (Fails(Faults::Call::Close, fd)) {
        real(fd); // Linux releases the descriptor whatever close reports
        errno = armed->Error;
        return -1;
    }
    return real(fd);
}

int posix_fallocate(int fd, off_t offset, off_t length) {
    static const auto real = Next<int(int, off_t, off_t)>("posix_fallocate");
    if (Fails(Faults::Call::Fallocate, fd))
        return armed->Error;
    return real(fd, offset, length);
}

int ftruncate(int fd, off_t length) {
    static const auto real = Next<int(int, off_t)>("ftruncate");
    if (Fails(Faults::Call::Truncate, fd)) {
        errno = armed->Error;
        return -1;
    }
    return real(fd, length);
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int(const char*, const char*)>("rename");
    if (FailsByName(Faults::Call::Rename, from)) {
        errno = armed->Error;
        return -1;
    }
    return real(from, to);
}

DIR* opendir(const char* path) {
    static const auto real = Next<DIR*(const char*)>("opendir");
    ++foldersOpened;
    return real(path);
}

int unlink(const char* path) {
    static const auto real = Next<int(const char*)>("unlink");
    if (FailsByName(Faults::Call::Unlink, path)) {
        errno = armed->Error;
        return -1;
    }
    return real(path);
}

} // extern "C"
