// The operating system's failures as the ticket file reports them, from Windows' error codes.

#include "system/FileErrors.h"
#include "system/WindowsApi.h"

#include <cerrno>

std::wstring WidePath(const std::string& path) {
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), length);
    return wide;
}

std::string FolderOf(const std::string& path) {
    // Both slashes part a Windows path, and "C:name" is a name in the current folder of drive C.
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

bool FolderExists(const std::string& path) {
    if (path.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(WidePath(FolderOf(path)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

EInOutError WindowsError(DWORD error, const std::string& path) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        // A missing folder on the way is reported by some file systems as a missing file.
        return MissingFile(path);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return InvalidFilename();
    case ERROR_TOO_MANY_OPEN_FILES:
        return TooManyOpenFiles();
    // A file in use by another program (32, 33) or on a write-protected disk (19) is an "I/O
    // error" with its own number: the user can tell it from a file that is not theirs to write.
    case ERROR_ACCESS_DENIED:
    // The old file could not give way to the new one: it is held open by another program.
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        return AccessDenied();
    default:
        return OtherIoError(static_cast<int>(error));
    }
}

// Reads and writes go through the C runtime's descriptors, which give errno values.
EInOutError OsError(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        return MissingFile(path);
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles();
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return AccessDenied();
    case ENOSPC:
        return WindowsError(ERROR_DISK_FULL, path);
    default:
        return OtherIoError(error);
    }
}
