// Names of files in folders, on POSIX systems.

#include "system/FileNames.h"

#include "system/FileErrors.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool NameTaken(const EInOutError& failure) {
    return failure.ErrorCode == EEXIST;
}

bool NameTooLong(const EInOutError& failure) {
    return failure.ErrorCode == ENAMETOOLONG;
}

void RenameOver(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw OsError(errno, to);
}

void RemoveName(const std::string& path) {
    ::unlink(path.c_str());
}

bool StillNames(const std::string& path, const OpenFile& file) {
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && now.st_ino == file.Status().st_ino &&
           now.st_dev == file.Status().st_dev;
}

bool IsOwnFile(const OpenFile& file) {
    return file.Status().st_uid == ::geteuid();
}

bool FolderIsPrivate(const std::string& path) {
    struct stat folder {};
    return ::stat(FolderOf(path).c_str(), &folder) == 0 && folder.st_uid == ::geteuid() &&
           (folder.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) == 0;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries)
        return names; // a folder that may be written but not read: nothing can be found
    // A stream of this call's own, which no other thread reads.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    while (const dirent* entry = ::readdir(entries.get()))
        names.emplace_back(entry->d_name);
    return names;
}

void MakeFolders(const std::string& folder) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw OsError(errno, part + "/");
    }
}

void RemoveEmptyFolder(const std::string& folder) {
    // rmdir takes only an empty folder, and no link.
    (void)::rmdir(folder.c_str());
}

void SyncFolderOf(const std::string& path) {
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// The environment is read here and written only before the program's first thread starts
// (UseUtf8OnABareLocale), so getenv() races with no setenv().

namespace {

// $HOME, else the user's entry in the password database; empty when neither is a full path.
std::string HomeFolder() {
    const char* home = std::getenv("HOME"); // NOLINT(concurrency-mt-unsafe): see above
    if (home && home[0] == '/')
        return home;
    // The reentrant lookup: the entry lies in a buffer of this call's own.
    passwd entry{};
    passwd* user = nullptr;
    std::vector<char> buffer(std::size_t{16} * 1024);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &user) != 0 || !user ||
        !user->pw_dir || user->pw_dir[0] != '/')
        return {};
    return user->pw_dir;
}

} // namespace

std::string UserCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME"); // NOLINT(concurrency-mt-unsafe): see above
    if (cache && cache[0] == '/')
        return std::string(cache) + "/tarvelo";
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.cache/tarvelo";
}
