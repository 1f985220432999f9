// The copy of a file's old content that is kept while the file is written in place.

#include "store/KeptCopy.h"

#include "store/FileErrors.h"
#include "store/FileLinks.h"
#include "store/FileNames.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>

namespace {

constexpr std::size_t CopyPiece = std::size_t{1} << 20;

// The file named by its device and its index there, which every link to it shares.
std::string IdentityText(const FileIdentity& identity) {
    char text[40];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(identity.Device),
                  static_cast<unsigned long long>(identity.Index));
    return text;
}

std::string BesideName(const std::string& target, const FileIdentity& identity) {
    return FolderOf(target) + "/." + NameOf(target).substr(0, MaxNameLength - 64) + ".kept-" +
           IdentityText(identity);
}

std::string CacheName(const FileIdentity& identity) {
    const std::string folder = UserCacheFolder();
    return folder.empty() ? std::string() : folder + '/' + IdentityText(identity) + ".kept";
}

void CopyContent(OpenFile& from, OpenFile& to) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(CopyPiece);
    while (const std::size_t got = from.Read(buffer.get(), CopyPiece))
        to.Write(buffer.get(), got);
}

bool IsUnheldCopy(const std::string& path) {
    if (path.empty())
        return false;
    try {
        OpenFile copy(path, O_RDONLY | NoFollow);
        return IsOwnFile(copy) && copy.TryLock(true);
    } catch (const EInOutError&) {
        return false;
    }
}

} // namespace

KeptCopy::KeptCopy(const OpenFile& file, const std::string& target)
    : Path(BesideName(target, file.Identity()))
    , Size(file.Size()) {
    RemoveStaleFiles(Path);
    Copy.emplace(Path, 0600);
    if (!Copy->Made()) {
        // A folder the user may not write: the copy goes to the user's own cache.
        Path = CacheName(file.Identity());
        if (Path.empty())
            throw AccessDenied();
        MakeFolders(FolderOf(Path));
        RemoveStaleFiles(Path);
        Copy.emplace(Path, 0600);
        if (!Copy->Made())
            throw AccessDenied();
    }
    OpenFile source(target, O_RDONLY);
    if (source.Identity() != file.Identity())
        throw OsError(EAGAIN, target); // replaced under the lock by a program that takes none
    CopyContent(source, Copy->File());
    Copy->File().Sync();
    Copy->RenameOver(Path);
    SyncFolderOf(Path);
}

bool KeptCopy::PutBack(OpenFile& file) {
    try {
        OpenFile& copy = Copy->File();
        copy.Seek(0);
        file.Seek(0);
        CopyContent(copy, file);
        file.Truncate(Size);
        file.Sync();
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void KeptCopy::Drop() {
    RemoveName(Path);
    Copy.reset();
}

std::string KeptCopy::Where() const {
    return "Прежнее содержимое файла сохранено в файле " + Path;
}

std::string FindKeptCopy(const std::string& path) {
    std::string target;
    FileIdentity identity;
    try {
        target = FollowLinks(path);
        identity = OpenFile(target, O_RDONLY).Identity();
    } catch (const EInOutError&) {
        return {};
    }
    for (const std::string& copy : {BesideName(target, identity), CacheName(identity)})
        if (IsUnheldCopy(copy))
            return copy;
    return {};
}

void DropKeptCopies(const std::string& target, const FileIdentity& identity) {
    RemoveUnheld(BesideName(target, identity));
    const std::string cached = CacheName(identity);
    if (!cached.empty())
        RemoveUnheld(cached);
}
