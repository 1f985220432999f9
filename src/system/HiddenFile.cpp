// The hidden files a save writes beside the file it replaces.

#include "system/HiddenFile.h"

#include "system/FileErrors.h"
#include "system/FileNames.h"
#include "system/SaveNote.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string_view>

#include <fcntl.h>

#if defined(__linux__)
#include <sys/random.h>
#endif

namespace {

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RandomLength = 8;
// The two dots and the random part.
constexpr std::size_t FixedLength = RandomLength + 2;
// As much of a short name as a hidden name keeps, however long that makes it.
constexpr std::size_t ShortName = 16;

// ".name." for the file `target`: the start of the names of its hidden files that end in
// `suffix`. The name part is cut so that the hidden name is no longer than the target's name,
// or than the longest name a folder takes.
std::string HiddenPrefix(const std::string& target, std::size_t suffixLength) {
    const std::string name = NameOf(target);
    const std::size_t fixed = FixedLength + suffixLength;
    const std::size_t longest = std::min(MaxNameLength, std::max(name.size(), fixed + ShortName));
    return '.' + name.substr(0, longest - fixed) + '.';
}

// 64 fresh random bits from the system's source: a name made a moment before tells nothing of the
// next one, in this process or in another one forked from it. On Linux straight from the kernel,
// one cheap system call: the processor's own source, which std::random_device asks first, is slow
// on some machines.
std::uint64_t RandomBits() {
#if defined(__linux__)
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) == static_cast<ssize_t>(sizeof bits))
        return bits;
#endif
    std::random_device source;
    return std::uint64_t{source()} << 32 ^ source();
}

// A fresh random part for every name: 36^8 names, from one draw of 64 bits.
std::string RandomPart() {
    constexpr std::size_t letters = sizeof Letters - 1;
    std::uint64_t bits = RandomBits();
    std::string part;
    for (std::size_t i = 0; i < RandomLength; ++i, bits /= letters)
        part += Letters[bits % letters];
    return part;
}

std::string HiddenName(const std::string& target, const std::string& suffix) {
    return FolderOf(target) + '/' + HiddenPrefix(target, suffix.size()) + RandomPart() + suffix;
}

bool IsHiddenNameOf(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + RandomLength || !name.starts_with(prefix))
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

HiddenFile::HiddenFile(const std::string& target, mode_t mode, const std::string& suffix,
                       SaveNote* note) {
    // Whatever someone else put at a name (a file, a link, a folder, a pipe) only makes the
    // next random name be tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Path = HiddenName(target, suffix);
        if (note)
            note->Add(target, Path);
        try {
            Content.emplace(Path, O_RDWR | O_CREAT | O_EXCL, mode);
        } catch (const EInOutError& e) {
            if (NameTaken(e))
                continue;
            if (e.ErrorCode == AccessDenied().ErrorCode || NameTooLong(e))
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

namespace {

// Whether `name`, in the folder of `target`, is one of its stale hidden files (see IsStaleFileOf).
bool IsStaleName(const std::string& name, const std::string& path, const std::string& target,
                 const std::function<bool(const std::string&)>& isNeeded) {
    if (IsHiddenNameOf(name, HiddenPrefix(target, 0)))
        return true;
    return name.ends_with(KeptSuffix) &&
           IsHiddenNameOf(std::string_view(name).substr(0, name.size() - KeptSuffix.size()),
                          HiddenPrefix(target, KeptSuffix.size())) &&
           !isNeeded(path);
}

} // namespace

bool IsStaleFileOf(const std::string& path, const std::string& target,
                   const std::function<bool(const std::string&)>& isNeeded) {
    return FolderOf(path) == FolderOf(target) && IsStaleName(NameOf(path), path, target, isNeeded);
}

void RemoveStaleFiles(const std::string& target,
                      const std::function<bool(const std::string&)>& isNeeded) {
    const std::string folder = FolderOf(target);
    for (const std::string& name : NamesIn(folder)) {
        const std::string path = std::string(folder).append(1, '/').append(name);
        if (IsStaleName(name, path, target, isNeeded))
            RemoveUnheld(path);
    }
}
