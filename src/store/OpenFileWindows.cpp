// One open file of a ticket file operation, on Windows.

#include "store/OpenFile.h"

#include "store/FileErrors.h"
#include "store/WindowsApi.h"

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
    const bool write = (flags & O_ACCMODE) != O_RDONLY;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if (flags & O_CREAT)
        disposition = (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    return {write ? DWORD{GENERIC_WRITE} : DWORD{GENERIC_READ}, disposition};
}

HANDLE Handle(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

} // namespace

OpenFile::OpenFile(const std::string& path, int flags, mode_t /*mode*/)
    : Path(path)
    , Fd(-1) {
    const CreateArguments how = FromFlags(flags);
    // Others may read, write, rename and delete the file while it is open: a save replaces it
    // by name, and a scanner or an editor that holds it keeps that right too.
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), how.Access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, how.Disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw WindowsError(::GetLastError(), Path);
    // Only a file on a disk is a ticket file: a console, a printer port or a pipe is refused.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        throw AccessDenied();
    }
    // The C runtime's descriptor, in binary mode, so that CR LF reaches the file unchanged.
    Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file),
                           _O_BINARY | (how.Access == GENERIC_READ ? _O_RDONLY : 0));
    if (Fd < 0) {
        ::CloseHandle(file);
        throw OsError(EMFILE, Path);
    }
    if (::fstat(Fd, &Info) != 0) {
        const int error = errno;
        ::_close(std::exchange(Fd, -1));
        throw OsError(error, Path);
    }
    // The C runtime counts one link for every file; a save must know of the others.
    Info.st_nlink = static_cast<decltype(Info.st_nlink)>(info.nNumberOfLinks);
}

OpenFile::~OpenFile() {
    if (Fd >= 0)
        ::_close(Fd);
}

void OpenFile::Fail(int error) const {
    throw OsError(error, Path);
}

void OpenFile::Sync() {
    if (!::FlushFileBuffers(Handle(Fd)))
        throw WindowsError(::GetLastError(), Path);
}

void OpenFile::Close() {
    if (::_close(std::exchange(Fd, -1)) != 0)
        Fail(errno);
}
