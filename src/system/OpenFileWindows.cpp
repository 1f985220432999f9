// One open file of a ticket file operation, on Windows.

#include "system/OpenFile.h"

#include "system/FileErrors.h"
#include "system/LockWait.h"
#include "system/WindowsApi.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <io.h>

namespace {

struct CreateArguments {
    DWORD Access;
    DWORD Disposition;
};

// The open(2) flags the store uses, as CreateFileW takes them.
CreateArguments FromFlags(int flags) {
    const int access = flags & O_ACCMODE;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if (flags & O_CREAT)
        disposition = (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    const DWORD rights = access == O_RDWR     ? DWORD{GENERIC_READ | GENERIC_WRITE}
                         : access == O_WRONLY ? DWORD{GENERIC_WRITE}
                                              : DWORD{GENERIC_READ};
    return {rights, disposition};
}

HANDLE Handle(int fd) {
    // The C runtime hands the handle out as an integer.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
}

// A read or write of the C runtime that failed: Windows' own code where it kept one (a range
// another program locked is 33, not the runtime's EACCES), else the runtime's errno.
[[noreturn]] void RuntimeFailed(const std::string& path) {
    const int error = errno;
    if (_doserrno != 0)
        throw WindowsError(static_cast<DWORD>(_doserrno), path);
    throw OsError(error, path);
}

} // namespace

OpenFile::OpenFile(const std::string& path, int flags, mode_t /*mode*/)
    : PathName(path)
    , Fd(-1) {
    const CreateArguments how = FromFlags(flags);
    // Others may read, write, rename and delete the file while it is open: a save replaces it
    // by name, and a scanner or an editor that holds it keeps that right too.
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), how.Access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, how.Disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw WindowsError(::GetLastError(), PathName);
    // Only a file on a disk is a ticket file: a console, a printer port or a pipe is refused.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        throw AccessDenied();
    }
    // The C runtime's descriptor, in binary mode, so that CR LF reaches the file unchanged. What
    // it may do is the handle's access (_O_RDONLY is 0: no flag says "read only" here).
    Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (Fd < 0) {
        ::CloseHandle(file);
        throw OsError(EMFILE, PathName);
    }
    Refresh();
}

void OpenFile::Refresh() {
    if (::fstat(Fd, &Info) != 0)
        Fail(errno);
    // The C runtime counts one link for every file; a save must know of the others.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(Fd), &info))
        throw WindowsError(::GetLastError(), PathName);
    Info.st_nlink = static_cast<decltype(Info.st_nlink)>(info.nNumberOfLinks);
    // The C runtime's status has no identity of the file and a length of 31 bits.
    Id = {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | std::uint64_t{info.nFileIndexLow}};
    Length = (std::uint64_t{info.nFileSizeHigh} << 32) | std::uint64_t{info.nFileSizeLow};
    Ticks = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                      std::uint64_t{info.ftLastWriteTime.dwLowDateTime});
}

void OpenFile::TakeStatus() {}

OpenFile::OpenFile(Measuring how)
    : Fd(-1)
    , Seen(std::move(how.See)) {}

OpenFile::~OpenFile() {
    if (Fd >= 0)
        ::_close(Fd);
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
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(count, 1U << 30));
        _doserrno = 0;
        const int written = ::_write(Fd, data, piece);
        if (written < 0)
            RuntimeFailed(PathName);
        if (written == 0)
            Fail(EIO);
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}

std::size_t OpenFile::Read(char* data, std::size_t count) {
    _doserrno = 0;
    const int got =
        ::_read(Fd, data, static_cast<unsigned>(std::min<std::size_t>(count, 1U << 30)));
    if (got < 0)
        RuntimeFailed(PathName);
    return static_cast<std::size_t>(got);
}

void OpenFile::Seek(std::uint64_t offset) {
    const auto wanted = static_cast<__int64>(offset);
    if (::_lseeki64(Fd, wanted, SEEK_SET) != wanted)
        Fail(errno);
}

void OpenFile::Truncate(std::uint64_t length) {
    if (const errno_t error = ::_chsize_s(Fd, static_cast<__int64>(length)); error != 0)
        Fail(error);
}

bool OpenFile::Reserve(std::uint64_t length) {
    // An allocation below the file's end would cut the file: its blocks are there already.
    LARGE_INTEGER end{};
    if (!::GetFileSizeEx(Handle(Fd), &end))
        throw WindowsError(::GetLastError(), PathName);
    if (length <= static_cast<std::uint64_t>(end.QuadPart))
        return true;
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if (::SetFileInformationByHandle(Handle(Fd), FileAllocationInfo, &allocation,
                                     sizeof allocation))
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
        error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED)
        return false;
    throw WindowsError(error, PathName);
}

// Windows locks are mandatory for the bytes they cover: two saves agree on one byte far beyond
// any ticket file's end, so that readers of the content are never kept out.
namespace {

constexpr DWORD LockOffsetHigh = 0x7FFFFFFF;

bool LockByte(int fd, DWORD flags) {
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    return ::LockFileEx(Handle(fd), flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

} // namespace

void OpenFile::Lock(bool shared) {
    WaitForLock([this, shared] {
        if (LockByte(Fd, shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK))
            return true;
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION)
            return false;
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
            return true; // a file system without locks: each save is still whole
        throw WindowsError(error, PathName);
    });
}

bool OpenFile::TryLock(bool shared) {
    return LockByte(Fd, shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
}

void OpenFile::Sync() {
    if (!::FlushFileBuffers(Handle(Fd)))
        throw WindowsError(::GetLastError(), PathName);
}

void OpenFile::Close() {
    if (::_close(std::exchange(Fd, -1)) != 0)
        Fail(errno);
}

// Windows frees a replaced file when it is replaced, not when it is closed: closed at once.
void ClosingLater::Take(OpenFile& file) {
    if (file.Fd >= 0)
        ::_close(std::exchange(file.Fd, -1));
}

ClosingLater::~ClosingLater() = default;
