// The note in the user's cache that names the hidden files a save is making beside its file.

#include "system/SaveNote.h"

#include "system/FileErrors.h"
#include "system/FileNames.h"
#include "system/HiddenFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longer than the few names any note holds.
constexpr std::uint64_t LongestNote = std::uint64_t{64} * 1024;
constexpr std::string_view NoteEnd = ".saving";

// The note of `target` in the user's cache, named by a hash of the path (a folder may hold more
// files than a note name has room for, and a hash collision only makes the recorded names be
// checked against this target's own and left alone); empty without a cache.
std::string NoteName(const std::string& target) {
    const std::string folder = UserCacheFolder();
    if (folder.empty())
        return {};
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const char c : target) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char name[40];
    std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(hash));
    return folder + name + std::string(NoteEnd);
}

// A hidden file the note names, and the file it was made beside.
struct NotedFile {
    std::string Target;
    std::string Path;
};

// What the note holds: for each hidden file the name of the file it was made for and its own
// name, each ended by a zero byte (a name cut by the kill ends without one, and its file was
// never made).
std::vector<NotedFile> NotedFiles(OpenFile& note) {
    std::vector<NotedFile> files;
    if (note.Size() == 0 || note.Size() > LongestNote)
        return files;
    std::string text(static_cast<std::size_t>(note.Size()), '\0');
    note.Seek(0);
    for (std::size_t got = 0; got < text.size();) {
        const std::size_t piece = note.Read(text.data() + got, text.size() - got);
        if (piece == 0)
            return {};
        got += piece;
    }
    for (std::size_t start = 0;;) {
        const std::size_t middle = text.find('\0', start);
        const std::size_t end = middle == std::string::npos ? middle : text.find('\0', middle + 1);
        if (end == std::string::npos)
            return files;
        files.push_back(
            {text.substr(start, middle - start), text.substr(middle + 1, end - middle - 1)});
        start = end + 1;
    }
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Removes what the note names that is a stale hidden file; returns the hidden files that are
// still there (a kept copy that an index needs, a file that someone holds), which the note goes
// on naming until they are removed too. A name that is no hidden file of its file is left alone.
std::vector<NotedFile> RemoveNoted(OpenFile& note,
                                   const std::function<bool(const std::string&)>& isNeeded) {
    std::vector<NotedFile> left;
    for (NotedFile& file : NotedFiles(note)) {
        if (!IsStaleFileOf(file.Path, file.Target, [](const std::string&) { return false; }))
            continue;
        if (IsStaleFileOf(file.Path, file.Target, isNeeded))
            RemoveUnheld(file.Path);
        if (Exists(file.Path))
            left.push_back(std::move(file));
    }
    return left;
}

// Makes the cache folder, where a note could not be made; false where it is there already (the
// note failed for another reason) or cannot be made. Its own folders are there almost always, so
// they are made only when it cannot be.
bool MakeCacheFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    try {
        MakeFolders(folder);
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

// Opens the note at `path` (making it and the cache folder when `make`) and locks it; false when
// there is none or it cannot be had. The cache folder is there only while it holds something:
// another save that removed the last file in it may remove it again before the note is made.
bool TakeNote(const std::string& path, bool make, bool wait, std::optional<OpenFile>& note) {
    const int flags = O_RDWR | NoFollow | (make ? O_CREAT : 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            note.emplace(path, flags, 0600);
        } catch (const EInOutError&) {
            if (!make || !MakeCacheFolder(FolderOf(path)))
                return false;
            continue;
        }
        if (!IsOwnFile(*note)) {
            note.reset();
            return false;
        }
        if (wait)
            note->Lock();
        else if (!note->TryLock(false)) {
            note.reset();
            return false;
        }
        // The save that held it may have removed it before this one had the lock.
        if (StillNames(path, *note))
            return true;
        note.reset();
    }
    return false;
}

} // namespace

SaveNote::SaveNote(const std::string& target,
                   const std::function<bool(const std::string&)>& isNeeded, ClosingLater* later)
    : Path(NoteName(target))
    , Later(later) {
    if (Path.empty() || !TakeNote(Path, true, true, Note))
        return;
    if (Note->Size() == 0)
        return;
    try {
        const std::vector<NotedFile> left = RemoveNoted(*Note, isNeeded);
        Note->Truncate(0);
        for (const NotedFile& file : left) {
            Add(file.Target, file.Path);
            Carried.emplace_back(file.Target, file.Path);
        }
    } catch (const EInOutError&) {
        Note.reset(); // a note that cannot be read or cut cannot name this save's files
    }
}

SaveNote::~SaveNote() {
    if (!Note)
        return;
    // This save's own files are renamed or removed by now; what it carried over from a killed
    // one may be gone too (a kept copy dropped once the file is whole).
    std::erase_if(Carried, [](const auto& file) { return !Exists(file.second); });
    if (Carried.empty()) {
        RemoveName(Path);
        // The last file in the cache folder takes the folder with it.
        RemoveEmptyFolder(FolderOf(Path));
        // Once its name is gone no save waits for its lock, and its closing, which frees it,
        // is no part of this save.
        if (Later)
            Later->Take(*Note);
        return;
    }
    try {
        Note->Truncate(0);
        Written = 0;
        for (const auto& [target, path] : Carried)
            Add(target, path);
    } catch (const EInOutError&) {
        // the note keeps what it named: more than is left, which the next save sorts out
    }
}

void SaveNote::Add(const std::string& target, const std::string& path) {
    if (!Note)
        return;
    // Written at its place rather than through Write: the note is the save's bookkeeping, not
    // the content whose writes the save's failures are about.
    const std::string entry = target + '\0' + path + '\0';
    const auto at = static_cast<off_t>(Written);
    for (std::size_t done = 0; done < entry.size();) {
        const ssize_t put = ::pwrite(Note->Descriptor(), entry.data() + done, entry.size() - done,
                                     at + static_cast<off_t>(done));
        if (put <= 0 && errno != EINTR)
            Note->Fail(put == 0 ? ENOSPC : errno);
        if (put > 0)
            done += static_cast<std::size_t>(put);
    }
    Written += entry.size();
}

bool IsSaveNoteName(const std::string& name) {
    return name.size() == 16 + NoteEnd.size() && name.ends_with(NoteEnd) &&
           name.find_first_not_of("0123456789abcdef") == 16;
}

void RemoveKilledSaveFiles(const std::string& note,
                           const std::function<bool(const std::string&)>& isNeeded) {
    std::optional<OpenFile> file;
    if (!TakeNote(note, false, false, file))
        return;
    try {
        if (RemoveNoted(*file, isNeeded).empty()) {
            RemoveName(note);
            RemoveEmptyFolder(FolderOf(note));
        }
    } catch (const EInOutError&) {
        // the note stays for the next save
    }
}
