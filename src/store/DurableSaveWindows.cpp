// Replacing a file so that neither a failure nor a crash at any moment destroys what it held, on
// Windows.

#include "store/DurableSave.h"

#include "store/FileErrors.h"
#include "store/FileStamp.h"
#include "store/HiddenFile.h"
#include "store/InPlaceSave.h"
#include "store/KeptCopy.h"
#include "store/WindowsApi.h"

#include <fcntl.h>

#include <optional>

namespace {

// A virus scanner, an indexer or a sync client may hold the old file for a moment after it was
// closed: a replace that meets one is tried again for about a second.
constexpr int ReplaceAttempts = 10;
constexpr DWORD ReplacePauseMs = 100;

bool HeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
           error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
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

// ReplaceFileW keeps the old file's attributes, its security settings and its other streams; a
// new target is moved in, and the move reaches the disk before it returns.
void TakePlaceOf(HiddenFile& replacement, const std::string& target, bool existing) {
    const std::wstring from = WidePath(replacement.Name());
    const std::wstring to = WidePath(target);
    for (int attempt = 1;; ++attempt) {
        const bool done = existing
                              ? ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                              : ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        if (done)
            break;
        const DWORD error = ::GetLastError();
        if (!HeldByAnother(error) || attempt == ReplaceAttempts)
            throw WindowsError(error, target);
        ::Sleep(ReplacePauseMs);
    }
    replacement.Moved();
}

} // namespace

FileStamp SaveFileDurably(const std::string& target, const FileContent& content) {
    std::optional<OpenFile> old;
    OpenExisting(target, old);
    RemoveStaleFiles(target);
    // Writing in place is what is left where no new file can be made in the folder, and for a
    // file with several hard links, which a new file would part from the others.
    if (old && old->Status().st_nlink > 1)
        return SaveInPlace(*old, target, content);
    // The new file stays locked while it is written, so that a later save knows it from one a
    // killed save left.
    HiddenFile replacement(target, 0666);
    if (!replacement.Made()) {
        if (!old)
            throw AccessDenied(); // no file to write in place, and none may be made
        return SaveInPlace(*old, target, content);
    }
    content(replacement.File());
    replacement.File().Sync();
    const bool existing = old.has_value();
    // ReplaceFileW takes the new file only with no handle open on it; a move takes it open, and
    // so still locked.
    if (existing)
        replacement.File().Close();
    // Our own handle on the old file would keep it from being replaced.
    const FileIdentity replaced = existing ? old->Identity() : FileIdentity{};
    old.reset();
    TakePlaceOf(replacement, target, existing);
    if (existing)
        DropKeptCopies(target, replaced);
    return StampOf(target);
}
