// The copy of a file's old content that is kept while the file is written in place.

#include "store/KeptCopy.h"

#include "store/FileErrors.h"
#include "store/FileLinks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr std::size_t CopyPiece = std::size_t{1} << 20;

// The file named by the device and the inode, which every link to it shares.
std::string Identity(const struct stat& info) {
    char text[40];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return text;
}

std::string BesideName(const std::string& target, const struct stat& info) {
    const auto slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return FolderOf(target) + "/." + name.substr(0, NAME_MAX - 64) + ".kept-" + Identity(info);
}

// $XDG_CACHE_HOME/tarvelo, or ~/.cache/tarvelo; empty when there is no home.
std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/tarvelo";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.cache/tarvelo";
}

std::string CacheName(const struct stat& info) {
    const std::string folder = CacheFolder();
    return folder.empty() ? std::string() : folder + '/' + Identity(info) + ".kept";
}

void MakeFolders(const std::string& folder) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw OsError(errno, part + "/");
    }
}

void CopyContent(OpenFile& from, OpenFile& to) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(CopyPiece);
    for (;;) {
        const ssize_t got = ::read(from.Descriptor(), buffer.get(), CopyPiece);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            from.Fail(errno);
        }
        if (got == 0)
            return;
        to.Write(buffer.get(), static_cast<std::size_t>(got));
    }
}

// A folder sync that cannot be done is no reason to give up: the copy is whole either way.
void SyncFolderOf(const std::string& path) {
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool IsUnheldCopy(const std::string& path) {
    if (path.empty())
        return false;
    try {
        OpenFile copy(path, O_RDONLY | O_NOFOLLOW);
        return copy.Status().st_uid == ::geteuid() && copy.TryLock(true);
    } catch (const EInOutError&) {
        return false;
    }
}

} // namespace

KeptCopy::KeptCopy(const OpenFile& file, const std::string& target)
    : Path(BesideName(target, file.Status()))
    , Size(file.Status().st_size) {
    RemoveStaleFiles(Path);
    Copy.emplace(Path, 0600);
    if (!Copy->Made()) {
        // A folder the user may not write: the copy goes to the user's own cache.
        Path = CacheName(file.Status());
        if (Path.empty())
            throw AccessDenied();
        MakeFolders(FolderOf(Path));
        RemoveStaleFiles(Path);
        Copy.emplace(Path, 0600);
        if (!Copy->Made())
            throw AccessDenied();
    }
    OpenFile source(target, O_RDONLY);
    if (source.Status().st_ino != file.Status().st_ino ||
        source.Status().st_dev != file.Status().st_dev)
        throw OsError(EAGAIN, target); // replaced under the lock by a program that takes none
    CopyContent(source, Copy->File());
    Copy->File().Sync();
    Copy->RenameOver(Path);
    SyncFolderOf(Path);
}

bool KeptCopy::PutBack(OpenFile& file) {
    try {
        OpenFile& copy = Copy->File();
        if (::lseek(copy.Descriptor(), 0, SEEK_SET) != 0 ||
            ::lseek(file.Descriptor(), 0, SEEK_SET) != 0)
            file.Fail(errno);
        CopyContent(copy, file);
        if (::ftruncate(file.Descriptor(), Size) != 0)
            file.Fail(errno);
        file.Sync();
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void KeptCopy::Drop() {
    ::unlink(Path.c_str());
    Copy.reset();
}

std::string KeptCopy::Where() const {
    return "Прежнее содержимое файла сохранено в файле " + Path;
}

std::string FindKeptCopy(const std::string& path) {
    std::string target;
    struct stat info {};
    try {
        target = FollowLinks(path);
    } catch (const EInOutError&) {
        return {};
    }
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    for (const std::string& copy : {BesideName(target, info), CacheName(info)})
        if (IsUnheldCopy(copy))
            return copy;
    return {};
}

void DropKeptCopies(const std::string& target, const struct stat& info) {
    RemoveUnheld(BesideName(target, info));
    const std::string cached = CacheName(info);
    if (!cached.empty())
        RemoveUnheld(cached);
}
