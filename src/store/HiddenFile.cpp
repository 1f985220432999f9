// The hidden files a save writes beside the file it replaces.

#include "store/HiddenFile.h"

#include "store/FileErrors.h"
#include "store/FileNames.h"

#include <cerrno>
#include <random>
#include <string_view>

#include <fcntl.h>

namespace {

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SuffixLength = 8;

// ".name." for the file `target`: the start of the names of its hidden files.
std::string HiddenPrefix(const std::string& target) {
    // Room for the dot and the suffix within the longest name a folder takes.
    return '.' + NameOf(target).substr(0, MaxNameLength - 16) + '.';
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
        OpenFile file(path, O_RDONLY | NoFollow);
        if (!IsOwnFile(file) || !file.TryLock(false))
            return;
        // Removed only while the name still stands for the file that was found unused.
        if (StillNames(path, file))
            RemoveName(path);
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
            if (NameTaken(e))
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
        RemoveName(Path);
}

void HiddenFile::RenameOver(const std::string& name) {
    ::RenameOver(Path, name);
    Moved();
}

void HiddenFile::Discard() {
    if (Content && !Renamed)
        RemoveName(Path);
    Content.reset();
}

void RemoveStaleFiles(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = HiddenPrefix(target);
    for (const std::string& name : NamesIn(folder))
        if (IsHiddenNameOf(name, prefix))
            RemoveUnheld(std::string(folder).append(1, '/').append(name));
}
