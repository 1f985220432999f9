// What a file has besides its content, handed on to the file that replaces it.

#include "system/FileAttributes.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The attributes a user may set on a file of their own; the others (security.*, trusted.*)
// belong to the system, which gives the new file its own.
bool Copied(std::string_view name) {
    return name.starts_with("user.") || name.starts_with("system.posix_acl_");
}

// The names of the extended attributes of `fd`; false when they cannot be read.
bool AttributeNames(int fd, std::vector<char>& names) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP; // a file system without them: there is nothing to keep
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) // ERANGE: the list grew in between
            return false;
    }
}

bool CopyAttribute(int from, int to, const char* name) {
    std::vector<char> value;
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return errno == ENODATA; // removed in between
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(from, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    return ::fsetxattr(to, name, value.data(), value.size(), 0) == 0;
}

bool CopyAttributes(int from, int to) {
    std::vector<char> names;
    if (!AttributeNames(from, names))
        return false;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const std::string_view view(name);
        at += view.size() + 1;
        if (Copied(view) && !CopyAttribute(from, to, name))
            return false;
    }
    return true;
}

} // namespace

bool TakeOverAttributes(const OpenFile& old, OpenFile& replacement) {
    const struct stat& was = old.Status();
    const int fd = replacement.Descriptor();
    // Owner first: changing it clears the set-user-ID and set-group-ID bits. Only the superuser
    // may give a file away; others may still give it one of their groups.
    if (::fchown(fd, was.st_uid, was.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), was.st_gid) != 0)
        return false;
    if (::fchmod(fd, was.st_mode & 07777) != 0)
        replacement.Fail(errno);
    replacement.Refresh();
    const struct stat& now = replacement.Status();
    if (now.st_uid != was.st_uid || now.st_gid != was.st_gid)
        return false;
    // The access lists after the mode: setting them sets the group bits from their mask.
    return CopyAttributes(old.Descriptor(), fd);
}
