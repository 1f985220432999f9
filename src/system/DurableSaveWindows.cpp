// Replacing a file so that neither a failure nor a crash at any moment destroys what it held, on
// Windows.

#include "system/DurableSave.h"

#include "system/FileErrors.h"
#include "system/FileNames.h"
#include "system/FileStamp.h"
#include "system/HiddenFile.h"
#include "system/InPlaceSave.h"
#include "system/KeptCopy.h"
#include "system/WindowsApi.h"

#include <fcntl.h>

#include <optional>
#include <vector>

namespace {

// A virus scanner, an indexer or a sync client may hold the old file for a moment after it was
// closed: a replace that meets one is tried again for about a second.
constexpr int ReplaceAttempts = 10;
constexpr DWORD ReplacePauseMs = 100;

bool HeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

// The file being replaced, opened for writing, which checks that it may be written (a read-only
// file may not) and that it is a file on a disk (NUL, CON and the like are not); empty when there
// is no file yet.
void OpenExisting(const std::string& target, std::optional<OpenFile>& old) {
    try {
        old.emplace(target, O_WRONLY);
    } catch (const EInOutError& e) {
        if (e.ErrorCode != ERROR_FILE_NOT_FOUND)
            throw;
        return;
    }
    // Two saves of one file wait for each other.
    old->Lock();
}

// The old file's attributes and access rights go to the new file before it takes the old one's
// place. ReplaceFileW would keep them itself, but it first moves the old file aside under a name of
// its own (Wine's does so outright), and a crash between its two renames leaves no file under the
// name at all; one rename over the old file leaves the old or the new one there at every moment.
// Best effort: a file whose rights cannot be read keeps the folder's.
void TakeOverLook(const std::wstring& from, const std::wstring& to) {
    constexpr DWORD Kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & Kept) != 0)
        ::SetFileAttributesW(from.c_str(), attributes & Kept);
    DWORD needed = 0;
    ::GetFileSecurityW(to.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0)
        return;
    std::vector<unsigned char> rights(needed);
    if (::GetFileSecurityW(to.c_str(), DACL_SECURITY_INFORMATION, rights.data(), needed, &needed))
        ::SetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, rights.data());
}

// The new file, still open and locked, is renamed over the old one (or to a new name), and the
// rename reaches the disk before it returns.
void TakePlaceOf(HiddenFile& replacement, const std::string& target, bool existing) {
    const std::wstring from = WidePath(replacement.Name());
    const std::wstring to = WidePath(target);
    if (existing)
        TakeOverLook(from, to);
    const DWORD how = MOVEFILE_WRITE_THROUGH | (existing ? MOVEFILE_REPLACE_EXISTING : 0);
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), how))
            break;
        const DWORD error = ::GetLastError();
        if (!HeldByAnother(error) || attempt == ReplaceAttempts)
            throw WindowsError(error, target);
        ::Sleep(ReplacePauseMs);
    }
    replacement.Moved();
}

// A new file where no hidden one can be made beside it (its path would be too long): written
// under its own name, which no file had, and removed again on a failure.
FileStamp WriteNewFile(const std::string& target, const FileContent& content) {
    {
        OpenFile file(target, O_WRONLY | O_CREAT | O_EXCL, 0666);
        try {
            content(file);
            file.Sync();
        } catch (...) {
            RemoveName(target);
            throw;
        }
    }
    return StampOf(target);
}

} // namespace

FileStamp SaveFileDurably(const std::string& target, const FileContent& content) {
    std::optional<OpenFile> old;
    OpenExisting(target, old);
    RemoveStaleFiles(target, IsKeptCopyInUse);
    // Writing in place is what is left where no new file can be made in the folder, and for a
    // file with several hard links, which a new file would part from the others.
    if (old && old->Status().st_nlink > 1)
        return SaveInPlace(*old, target, content);
    // The new file stays locked while it is written, so that a later save knows it from one a
    // killed save left.
    HiddenFile replacement(target, 0666);
    if (!replacement.Made()) {
        if (!old)
            return WriteNewFile(target, content);
        return SaveInPlace(*old, target, content);
    }
    content(replacement.File());
    replacement.File().Sync();
    const bool existing = old.has_value();
    // Our own handle on the old file would keep it from being replaced.
    const FileIdentity replaced = existing ? old->Identity() : FileIdentity{};
    old.reset();
    TakePlaceOf(replacement, target, existing);
    if (existing)
        DropKeptCopies(replaced);
    return StampOf(target);
}
