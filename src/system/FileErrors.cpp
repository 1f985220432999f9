// The operating system's failures as the ticket file reports them.

#include "system/FileErrors.h"

#include <cerrno>

#include <sys/stat.h>

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderExists(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info {};
    return ::stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

EInOutError OsError(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        return MissingFile(path);
    case ENOTDIR:
        return InvalidFilename();
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles();
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ENXIO: // a socket, or a pipe that no one reads, opened for writing
        return AccessDenied();
    default:
        return OtherIoError(error);
    }
}
