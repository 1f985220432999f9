// The hidden files a save writes beside the file it replaces.

#include "store/HiddenFile.h"

#include "store/FileErrors.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SuffixLength = 8;

// ".name." for the file `target`: the start of the names of its hidden files.
std::string HiddenPrefix(const std::string& target) {
    const auto slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Room for the dot and the suffix within the longest name a folder takes.
    return '.' + name.substr(0, NAME_MAX - 16) + '.';
}

std::string HiddenName(const std::string& target) {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    std::string name = HiddenPrefix(target);
    for (std::size_t i = 0; i < SuffixLength; ++i)
        name += Letters[letter(random)];
    return FolderOf(target) + '/' + name;
}

bool IsHiddenNameOf(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + SuffixLength || !name.starts_with(prefix))
        return false;
    return name.substr(prefix.size()).find_first_not_of(Letters) == std::string_view::npos;
}

} // namespace

void RemoveUnheld(const std::string& path) {
    try {
        OpenFile file(path, O_RDONLY | O_NOFOLLOW);
        if (file.Status().st_uid != ::geteuid() || !file.TryLock(false))
            return;
        struct stat now {};
        // Removed only while the name still stands for the file that was found unused.
        if (::lstat(path.c_str(), &now) == 0 && now.st_ino == file.Status().st_ino &&
            now.st_dev == file.Status().st_dev)
            ::unlink(path.c_str());
    } catch (const EInOutError&) {
        // gone already, or not a file this user may remove
    }
}

HiddenFile::HiddenFile(const std::string& target, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Path = HiddenName(target);
        try {
            Content.emplace(Path, O_RDWR | O_CREAT | O_EXCL, mode);
        } catch (const EInOutError& e) {
            if (e.ErrorCode == EEXIST)
                continue;
            if (e.ErrorCode == AccessDenied().ErrorCode)
                return;
            throw;
        }
        Content->TryLock(false); // a new file of a unique name: no one else holds it
        return;
    }
    throw OsError(EEXIST, Path);
}

HiddenFile::~HiddenFile() {
    if (Content && !Renamed)
        ::unlink(Path.c_str());
}

void HiddenFile::RenameOver(const std::string& name) {
    if (::rename(Path.c_str(), name.c_str()) != 0)
        throw OsError(errno, name);
    Renamed = true;
}

void HiddenFile::Discard() {
    if (Content && !Renamed)
        ::unlink(Path.c_str());
    Content.reset();
}

void RemoveStaleFiles(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries)
        return; // a folder that may be written but not read: nothing can be found
    const std::string prefix = HiddenPrefix(target);
    while (const dirent* entry = ::readdir(entries.get()))
        if (IsHiddenNameOf(entry->d_name, prefix))
            RemoveUnheld(folder + '/' + entry->d_name);
}
