// The copy of a file's old content that is kept while the file is written in place.

#include "system/KeptCopy.h"

#include "system/ContentSum.h"
#include "system/FileErrors.h"
#include "system/FileLinks.h"
#include "system/FileNames.h"
#include "system/SaveNote.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>

#include <fcntl.h>

namespace {

constexpr std::size_t CopyPiece = std::size_t{1} << 20;
// Longer than any path an index holds.
constexpr std::size_t LongestIndex = std::size_t{64} * 1024;

// The file named by its device and its index there, which every link to it shares.
std::string IdentityText(const FileIdentity& identity) {
    char text[40];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(identity.Device),
                  static_cast<unsigned long long>(identity.Index));
    return text;
}

// The index of the copy kept for the file `identity`: in the user's own cache, where no one
// else puts names, so its name may be known in advance. Empty when there is no cache.
std::string IndexName(const FileIdentity& identity) {
    const std::string folder = UserCacheFolder();
    return folder.empty() ? std::string() : folder + '/' + IdentityText(identity) + ".kept";
}

// Copies up to `most` bytes of `from`, from its start, to the end of `to`; the mark of what was
// copied.
ContentMark CopyContent(OpenFile& from, OpenFile& to, std::uint64_t most) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(CopyPiece);
    ContentSum sum;
    std::uint64_t copied = 0;
    from.Seek(0);
    while (copied < most) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(CopyPiece, most - copied));
        const std::size_t got = from.Read(buffer.get(), wanted);
        if (got == 0)
            break;
        to.Write(buffer.get(), got);
        sum.Add(buffer.get(), got);
        copied += got;
    }
    return {copied, sum.Value()};
}

// Whether the file holds the old content or the whole new one that the record names.
bool IsWhole(OpenFile& file, const KeptCopyRecord& record) {
    if (file.Size() != record.Old.Size && file.Size() != record.New.Size)
        return false;
    const ContentMark now = MarkOf(file);
    return now == record.Old || now == record.New;
}

std::string ReadIndex(const std::string& index) {
    OpenFile file(index, O_RDONLY | NoFollow);
    if (!IsOwnFile(file) || file.Size() > LongestIndex)
        return {};
    std::string path(static_cast<std::size_t>(file.Size()), '\0');
    for (std::size_t got = 0; got < path.size();) {
        const std::size_t piece = file.Read(path.data() + got, path.size() - got);
        if (piece == 0)
            return {};
        got += piece;
    }
    return path;
}

// The cache folder is there only while it holds something: it is made for the first file that
// goes into it and removed with the last one (LeaveNoEmptyCache), by whichever program removes
// that file. So another program may remove the folder, empty then, between its making here and
// the making of the file in it: it is made again.
template <typename Make> void MakeInCache(const std::string& path, const Make& make) {
    for (int attempt = 1;; ++attempt) {
        if (!FolderExists(path)) {
            MakeFolders(FolderOf(path));
            // The new folder's name reaches the disk, so that the synced files in it do too.
            SyncFolderOf(FolderOf(path));
        }
        try {
            make();
            return;
        } catch (const EInOutError&) {
            if (attempt == 10 || FolderExists(path))
                throw;
        }
    }
}

// Removes the cache folder once nothing is left in it.
void LeaveNoEmptyCache() {
    const std::string folder = UserCacheFolder();
    if (!folder.empty())
        RemoveEmptyFolder(folder);
}

// Makes the index name the copy at `copy`, at once: a new index, synced, renamed over the old.
void WriteIndex(const std::string& index, const std::string& copy, SaveNote* note) {
    std::optional<HiddenFile> next;
    MakeInCache(index, [&] { next.emplace(index, 0600, std::string(), note); });
    if (!next->Made())
        throw AccessDenied();
    next->File().Write(copy.data(), copy.size());
    next->File().Sync();
    next->RenameOver(index);
    SyncFolderOf(index);
}

// The copy an index names, as a lookup finds it.
struct Pending {
    enum { None, Stale, Held, Found } State = None;
    std::string Path;
    std::optional<OpenFile> File; // open for reading, with a shared lock, when Found
    KeptCopyRecord Record;
};

// What the index `index` names for the file `identity`: nothing (no index); a stale index (its
// copy missing, not the user's, unreadable or of another file); a copy that a live save holds;
// or a copy found.
void LookUp(const std::string& index, const FileIdentity& identity, Pending& pending) {
    try {
        pending.Path = ReadIndex(index);
    } catch (const EInOutError&) {
        return;
    }
    pending.State = Pending::Stale;
    if (pending.Path.empty())
        return;
    try {
        pending.File.emplace(pending.Path, O_RDONLY | NoFollow);
        if (!IsOwnFile(*pending.File))
            return;
        if (!pending.File->TryLock(true)) {
            pending.State = Pending::Held;
            return;
        }
        const std::optional<KeptCopyRecord> record = ReadRecord(*pending.File);
        if (record && record->File == identity) {
            pending.Record = *record;
            pending.State = Pending::Found;
        }
    } catch (const EInOutError&) {
        // a copy that cannot be read is no copy
    }
}

// Whether the copy found belongs to `file` itself: the path it was kept for still names that
// file, not another one that took a deleted file's identity.
bool BelongsTo(const Pending& pending, const OpenFile& file) {
    return pending.State == Pending::Found && StillNames(pending.Record.Target, file);
}

// Removes the copy and its index.
void Forget(Pending& pending, const std::string& index) {
    pending.File.reset(); // its shared lock would keep RemoveUnheld from taking it
    if (!pending.Path.empty())
        RemoveUnheld(pending.Path);
    RemoveUnheld(index);
}

// Whether `path` may still name the file `identity`: false only when it surely does not (no
// file in its folder, or another file there). A missing folder may be a disk that is not
// mounted now, and a file that cannot be opened may still be there.
bool MayStillName(const std::string& path, const FileIdentity& identity) {
    try {
        return OpenFile(path, O_RDONLY).Identity() == identity;
    } catch (const EInOutError& e) {
        return !FolderExists(path) || e.ErrorCode != MissingFile(path).ErrorCode;
    }
}

// The file identity an index's name stands for; false for any other name.
bool IdentityOfIndex(const std::string& name, FileIdentity& identity) {
    unsigned long long device = 0;
    unsigned long long index = 0;
    int end = 0;
    if (name.empty() || name.front() == '.' ||
        std::sscanf(name.c_str(), "%llx-%llx.kept%n", &device, &index, &end) != 2 ||
        static_cast<std::size_t>(end) != name.size())
        return false;
    identity = {device, index};
    return IdentityText(identity) + ".kept" == name;
}

// Removes the copies in the cache whose files are gone: nothing would ever offer or drop them;
// and what killed saves left, as the notes they kept there name it (SaveNote).
void ForgetCopiesOfGoneFiles() {
    const std::string folder = UserCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> notes;
    for (const std::string& name : NamesIn(folder)) {
        if (IsSaveNoteName(name))
            notes.push_back(std::string(folder).append(1, '/').append(name));
        FileIdentity identity;
        if (!IdentityOfIndex(name, identity))
            continue;
        const std::string index = std::string(folder).append(1, '/').append(name);
        Pending pending;
        LookUp(index, identity, pending);
        if (pending.State == Pending::Stale ||
            (pending.State == Pending::Found && !MayStillName(pending.Record.Target, identity)))
            Forget(pending, index);
    }
    // Once the copies of gone files are gone: a note may name one.
    for (const std::string& note : notes)
        RemoveKilledSaveFiles(note, IsKeptCopyInUse);
}

} // namespace

KeptCopy::KeptCopy(const OpenFile& file, const std::string& target, const ContentMark& next,
                   SaveNote* note) {
    Index = IndexName(file.Identity());
    // Without an index a copy left by a kill would never be found again.
    if (Index.empty())
        throw AccessDenied();
    try {
        Keep(file, target, next, note);
    } catch (...) {
        Copy.reset(); // a copy that no index names yet is removed
        LeaveNoEmptyCache();
        throw;
    }
}

void KeptCopy::Keep(const OpenFile& file, const std::string& target, const ContentMark& next,
                    SaveNote* note) {
    const FileIdentity identity = file.Identity();
    // What saves of this file killed before their copy or its index was whole left in the cache
    // is named in their note (SaveNote); without one, the cache is looked through.
    const std::string cached = FolderOf(Index) + '/' + IdentityText(identity);
    if (!note || !note->Noted()) {
        RemoveStaleFiles(cached, IsKeptCopyInUse);
        RemoveStaleFiles(Index, IsKeptCopyInUse);
    }
    OpenFile source(target, O_RDONLY);
    if (source.Identity() != identity)
        throw OsError(EAGAIN, target); // replaced under the lock by a program that takes none
    Pending pending;
    LookUp(Index, identity, pending);
    const bool belongs = BelongsTo(pending, source);
    const bool keepPending = belongs && !IsWhole(source, pending.Record);

    if (FolderIsPrivate(target))
        Copy.emplace(target, 0600, KeptSuffix, note);
    if (!Copy || !Copy->Made()) {
        // A folder others may write, or one the user may not: the copy goes to the user's cache.
        MakeInCache(cached, [&] { Copy.emplace(cached, 0600, KeptSuffix, note); });
        if (!Copy->Made())
            throw AccessDenied();
    }
    Path = Copy->Name();
    KeptCopyRecord record{target, identity, {}, next};
    record.Old = keepPending
                     ? CopyContent(*pending.File, Copy->File(), pending.Record.Old.Size)
                     : CopyContent(source, Copy->File(), std::numeric_limits<std::uint64_t>::max());
    Size = record.Old.Size;
    const std::string text = RecordText(record);
    Copy->File().Write(text.data(), text.size());
    Copy->File().Sync();
    SyncFolderOf(Path);
    WriteIndex(Index, Path, note);
    // From now on the copy is the one a later Open finds: it stays unless dropped.
    Copy->Moved();
    // The index names this copy now: the one it named before has done its work.
    pending.File.reset();
    if (pending.State == Pending::Found || pending.State == Pending::Stale)
        RemoveUnheld(pending.Path);
}

bool KeptCopy::PutBack(OpenFile& file) {
    try {
        file.Seek(0);
        CopyContent(Copy->File(), file, Size);
        file.Truncate(Size);
        file.Sync();
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void KeptCopy::Drop() {
    // The copy goes first: an index left alone names nothing and is removed when looked up.
    RemoveName(Path);
    RemoveName(Index);
    Copy.reset(); // a removed file that is still open stays in its folder on Windows
    LeaveNoEmptyCache();
}

std::string KeptCopy::Where() const {
    return "Прежнее содержимое файла сохранено в файле " + Path;
}

namespace {

// The copy that FindKeptCopy offers for the file at `path`; an index that names no copy to offer
// is removed with its copy.
std::string OfferedCopy(const std::string& path) {
    try {
        OpenFile file(FollowLinks(path), O_RDONLY);
        const std::string index = IndexName(file.Identity());
        if (index.empty())
            return {};
        Pending pending;
        LookUp(index, file.Identity(), pending);
        if (pending.State == Pending::None || pending.State == Pending::Held)
            return {};
        if (BelongsTo(pending, file) && !IsWhole(file, pending.Record))
            return pending.Path;
        Forget(pending, index);
    } catch (const EInOutError&) {
        // no file, or none that can be read: nothing to offer
    }
    return {};
}

} // namespace

std::string FindKeptCopy(const std::string& path) {
    ForgetCopiesOfGoneFiles();
    std::string copy = OfferedCopy(path);
    LeaveNoEmptyCache();
    return copy;
}

bool IsKeptCopyInUse(const std::string& path) {
    std::optional<KeptCopyRecord> record;
    try {
        OpenFile copy(path, O_RDONLY | NoFollow);
        if (!copy.TryLock(true))
            return true;
        record = ReadRecord(copy);
    } catch (const EInOutError&) {
        return true; // what cannot be read is left alone
    }
    if (!record)
        return false; // killed while it was written: no index ever named it
    try {
        return ReadIndex(IndexName(record->File)) == path;
    } catch (const EInOutError&) {
        return false; // no index: a save dropped it, or was killed before it named this copy
    }
}

void DropKeptCopies(const FileIdentity& identity) {
    const std::string index = IndexName(identity);
    if (index.empty())
        return;
    Pending pending;
    LookUp(index, identity, pending);
    if (pending.State != Pending::None && pending.State != Pending::Held)
        Forget(pending, index);
    LeaveNoEmptyCache();
}
