// Symbolic links in the last part of a path, followed as the kernel follows them.

#include "system/FileLinks.h"

#include "system/FileErrors.h"

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel itself follows in one path.
constexpr int MaxLinks = 40;

// The kernel's rule for links in shared folders (fs.protected_symlinks): in a sticky folder
// that everyone may write, only the user's own links and the folder owner's are followed.
void RefusePlantedLink(const std::string& link, const struct stat& linkInfo) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        throw OsError(errno, link);
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folder.st_uid)
        throw AccessDenied();
}

std::string ReadLink(const std::string& link, const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        throw OsError(errno, path);
    if (static_cast<std::size_t>(length) == target.size())
        throw OsError(ENAMETOOLONG, path);
    target.resize(static_cast<std::size_t>(length));
    return target;
}

} // namespace

std::string FollowLinks(const std::string& path) {
    std::string target = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        if (followed == MaxLinks)
            throw OsError(ELOOP, path);
        RefusePlantedLink(target, info);
        const std::string link = ReadLink(target, path);
        if (link.front() == '/')
            target = link;
        else
            target = FolderOf(target).append(1, '/').append(link);
    }
}
