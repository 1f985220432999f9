// Fails one chosen call of a program, for measuring what a save leaves behind:
//   FAULT_CALL=write|fsync|dirfsync|close|fallocate|ftruncate|rename|unlink  FAULT_NTH=n
//   FAULT_ERRNO=e (0 with write: the write takes no byte)  FAULT_ONWARDS=1 (every call from the
//   nth on)  FAULT_FILE=path (only calls on that file; without it, any regular file)
//   FAULT_KILL=1 (the program is killed with SIGKILL at the call, before it is made).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int seen;
static int configured = -1;
static const char* call;
static int nth, error, onwards, killing;
static struct stat file;
static int anyFile = 1;

static void Configure(void) {
    if (configured >= 0)
        return;
    call = getenv("FAULT_CALL");
    configured = call != NULL;
    nth = getenv("FAULT_NTH") ? atoi(getenv("FAULT_NTH")) : 1;
    error = getenv("FAULT_ERRNO") ? atoi(getenv("FAULT_ERRNO")) : EIO;
    onwards = getenv("FAULT_ONWARDS") != NULL;
    killing = getenv("FAULT_KILL") != NULL;
    const char* path = getenv("FAULT_FILE");
    if (path && stat(path, &file) == 0)
        anyFile = 0;
}

static int Hit(void) {
    ++seen;
    const int hit = seen == nth || (onwards && seen > nth);
    if (hit && killing)
        kill(getpid(), SIGKILL);
    return hit;
}

static int Matches(const char* which, const struct stat* info) {
    if (strcmp(which, "dirfsync") == 0)
        return S_ISDIR(info->st_mode);
    return S_ISREG(info->st_mode) &&
           (anyFile || (info->st_dev == file.st_dev && info->st_ino == file.st_ino));
}

// A call on a name (rename, unlink): the file the name has, no link followed.
static int FailsByName(const char* which, const char* path) {
    Configure();
    if (!configured || strcmp(call, which) != 0)
        return 0;
    struct stat info;
    return lstat(path, &info) == 0 && Matches(which, &info) && Hit();
}

static int Fails(const char* which, int fd) {
    Configure();
    if (!configured || strcmp(call, which) != 0 || fd <= 2)
        return 0;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return 0;
    return Matches(which, &info) && Hit();
}

ssize_t write(int fd, const void* data, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real)
        real = dlsym(RTLD_NEXT, "write");
    if (Fails("write", fd)) {
        if (error == 0)
            return 0;
        errno = error;
        return -1;
    }
    return real(fd, data, count);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real)
        real = dlsym(RTLD_NEXT, "fsync");
    if (Fails("fsync", fd) || Fails("dirfsync", fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

int close(int fd) {
    static int (*real)(int);
    if (!real)
        real = dlsym(RTLD_NEXT, "close");
    if (Fails("close", fd)) {
        real(fd);
        errno = error;
        return -1;
    }
    return real(fd);
}

int posix_fallocate(int fd, off_t offset, off_t length) {
    static int (*real)(int, off_t, off_t);
    if (!real)
        real = dlsym(RTLD_NEXT, "posix_fallocate");
    if (Fails("fallocate", fd))
        return error;
    return real(fd, offset, length);
}

int ftruncate(int fd, off_t length) {
    static int (*real)(int, off_t);
    if (!real)
        real = dlsym(RTLD_NEXT, "ftruncate");
    if (Fails("ftruncate", fd)) {
        errno = error;
        return -1;
    }
    return real(fd, length);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real)
        real = dlsym(RTLD_NEXT, "rename");
    if (FailsByName("rename", from)) {
        errno = error;
        return -1;
    }
    return real(from, to);
}

int unlink(const char* path) {
    static int (*real)(const char*);
    if (!real)
        real = dlsym(RTLD_NEXT, "unlink");
    if (FailsByName("unlink", path)) {
        errno = error;
        return -1;
    }
    return real(path);
}
