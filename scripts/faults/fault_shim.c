// Fails one chosen call of a program, for measuring what a save leaves behind:
//   FAULT_CALL=write|fsync|dirfsync|close|fallocate  FAULT_NTH=n  FAULT_ERRNO=e (0 with write:
//   the write takes no byte)  FAULT_ONWARDS=1 (every call from the nth on)  FAULT_FILE=path
//   (only calls on that file; without it, any regular file).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int seen;
static int configured = -1;
static const char* call;
static int nth, error, onwards;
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
    const char* path = getenv("FAULT_FILE");
    if (path && stat(path, &file) == 0)
        anyFile = 0;
}

static int Fails(const char* which, int fd) {
    Configure();
    if (!configured || strcmp(call, which) != 0 || fd <= 2)
        return 0;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return 0;
    if (strcmp(which, "dirfsync") == 0) {
        if (!S_ISDIR(info.st_mode))
            return 0;
    } else if (!S_ISREG(info.st_mode) ||
               (!anyFile && (info.st_dev != file.st_dev || info.st_ino != file.st_ino))) {
        return 0;
    }
    ++seen;
    return seen == nth || (onwards && seen > nth);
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
