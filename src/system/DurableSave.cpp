// Replacing a file so that neither a failure nor a crash at any moment destroys what it held.

#include "system/DurableSave.h"

#include "system/FileAttributes.h"
#include "system/FileErrors.h"
#include "system/FileLinks.h"
#include "system/FileNames.h"
#include "system/FileStatus.h"
#include "system/HiddenFile.h"
#include "system/InPlaceSave.h"
#include "system/KeptCopy.h"
#include "system/SaveNote.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file being replaced, opened for writing (which checks that it may be written and that it
// is a regular file) and locked; empty when there is no file yet. A save that waited for the
// lock while another one replaced the file locks the new file instead.
void OpenLocked(const std::string& target, std::optional<OpenFile>& file) {
    for (int attempt = 0;; ++attempt) {
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0) {
            if (errno == ENOENT && FolderExists(target))
                return;
            throw OsError(errno, target);
        }
        file.emplace(target, O_WRONLY);
        file->Lock();
        if (::stat(target.c_str(), &info) == 0 && SameFile(info, file->Status())) {
            file->Refresh(); // the save that held the lock may have changed it
            return;
        }
        file.reset();
        if (attempt == 100)
            throw OsError(EAGAIN, target);
    }
}

// The stamp of the file that the rename put at `target`; unknown when another program has
// replaced it already, so that the next save asks.
FileStamp StampAfterRename(const std::string& target, const struct stat& written) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !SameFile(info, written))
        return {true, 0, 0, 0, 0};
    return StampOf(info);
}

// Replaces the file by a new one; false, with nothing changed, where the new file would lose
// something of the old one or the folder takes none.
bool Replace(const std::string& target, const OpenFile* old, const FileContent& content,
             SaveNote& note, FileStamp& stamp) {
    // The old file's mode is given only once the new file is ours alone (TakeOverAttributes).
    HiddenFile replacement(target, old ? 0600 : 0666, {}, &note);
    if (!replacement.Made())
        return false;
    OpenFile& file = replacement.File();
    if (old && !TakeOverAttributes(*old, file))
        return false;
    content(file);
    file.Sync();
    file.Refresh();
    const struct stat written = file.Status();
    replacement.RenameOver(target);
    // The rename is on the disk only once its folder is; a folder that cannot be synced does
    // not undo the rename, so the save has succeeded all the same.
    SyncFolderOf(target);
    stamp = StampAfterRename(target, written);
    if (old)
        DropKeptCopies(old->Identity());
    return true;
}

// A new file where no hidden one can be made beside it (its path would be too long): written
// under its own name, which no file had, and removed again on a failure.
FileStamp WriteNewFile(const std::string& target, const FileContent& content) {
    OpenFile file(target, O_WRONLY | O_CREAT | O_EXCL, 0666);
    try {
        content(file);
        file.Sync();
    } catch (...) {
        RemoveName(target);
        throw;
    }
    file.Refresh();
    return StampOf(file.Status());
}

} // namespace

FileStamp SaveFileDurably(const std::string& path, const FileContent& content) {
    const std::string target = FollowLinks(path);
    // Before the files it may take, so that it outlives them.
    ClosingLater later;
    std::optional<OpenFile> old;
    OpenLocked(target, old);
    // What a killed save of this file left is found through its note, not in a folder listing
    // that grows with every other file there; only without a note is the folder looked through.
    SaveNote note(target, IsKeptCopyInUse, &later);
    if (!note.Noted())
        RemoveStaleFiles(target, IsKeptCopyInUse);
    // Once the content is synced, closing has nothing left to report: the descriptors are closed
    // (and the lock released) as they go out of scope.
    FileStamp stamp;
    // A new file would part a file with several hard links from its other names.
    const bool linked = old && old->Status().st_nlink > 1;
    if (!linked && Replace(target, old ? &*old : nullptr, content, note, stamp)) {
        if (old)
            later.Take(*old); // it has lost its name
        return stamp;
    }
    if (!old)
        return WriteNewFile(target, content);
    return SaveInPlace(*old, target, content, &note);
}
