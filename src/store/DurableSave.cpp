// Replacing a file so that neither a failure nor a crash at any moment destroys what it held.

#include "store/DurableSave.h"

#include "store/FileErrors.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <random>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// As many links as the kernel itself follows in one path.
constexpr int MaxLinks = 40;

// The file that `path` names once symbolic links in its last part are followed, so that the new
// content replaces the file a link points to and the link stays.
std::string FollowLinks(const std::string& path) {
    std::string target = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        if (followed == MaxLinks)
            throw OsError(ELOOP, path);
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            throw OsError(errno, path);
        if (static_cast<std::size_t>(length) == link.size())
            throw OsError(ENAMETOOLONG, path);
        link.resize(static_cast<std::size_t>(length));
        if (link.front() == '/')
            target = link;
        else
            target = FolderOf(target).append(1, '/').append(link);
    }
}

// The file being replaced, opened for writing, which checks that it may be written and that it
// is a regular file; empty when there is no file yet.
void OpenExisting(const std::string& target, std::optional<OpenFile>& old) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT && FolderExists(target))
            return;
        throw OsError(errno, target);
    }
    old.emplace(target, O_WRONLY);
}

std::string HiddenName(const std::string& target) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    const auto slash = target.find_last_of('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Room for the dot and the suffix within the longest name a folder takes.
    name = '.' + name.substr(0, NAME_MAX - 16) + '.';
    for (int i = 0; i < 8; ++i)
        name += Letters[letter(random)];
    return FolderOf(target) + '/' + name;
}

// The new content's file, created exclusively under a hidden, unique name beside the target;
// removed again unless it was renamed over the target.
class NewFile {
public:
    // Where the folder takes no new file, Made() is false. The file is created for the new
    // content of `old` (null for a file that does not exist yet).
    NewFile(const std::string& target, const struct stat* old) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            Path = HiddenName(target);
            try {
                // The old file's mode is given only once the file is ours alone (TakeOver).
                File.emplace(Path, O_WRONLY | O_CREAT | O_EXCL, old ? 0600 : 0666);
            } catch (const EInOutError& e) {
                if (e.ErrorCode == EEXIST)
                    continue;
                if (e.ErrorCode == AccessDenied().ErrorCode)
                    return;
                throw;
            }
            return;
        }
        throw OsError(EEXIST, Path);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (File && !Renamed)
            ::unlink(Path.c_str());
    }

    bool Made() const { return File.has_value(); }
    OpenFile& Content() { return *File; }

    // The permission bits of the file replaced, and its owner and group where the process may
    // set them.
    void TakeOver(const struct stat& old) {
        // Owner first: changing it clears the set-user-ID and set-group-ID bits. Only the
        // superuser may give a file away; others may still give it one of their groups.
        const int fd = File->Descriptor();
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            File->Fail(errno);
    }

    void RenameOver(const std::string& target) {
        if (::rename(Path.c_str(), target.c_str()) != 0)
            throw OsError(errno, target);
        Renamed = true;
    }

private:
    std::string Path;
    std::optional<OpenFile> File;
    bool Renamed = false;
};

void WriteWhole(OpenFile& file, const FileContent& content) {
    content(file);
    file.Sync();
    file.Close();
}

// A failure part-way leaves the file cut off: only for the cases that cannot be done otherwise.
void WriteInPlace(const std::string& target, std::optional<OpenFile>& old,
                  const FileContent& content) {
    if (!old)
        old.emplace(target, O_WRONLY | O_CREAT);
    if (::ftruncate(old->Descriptor(), 0) != 0)
        old->Fail(errno);
    WriteWhole(*old, content);
}

// The rename is on the disk only once its folder is.
void SyncFolder(const std::string& target) {
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return; // a folder that may be written but not read: nothing more can be done
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL; // EINVAL: not on this system
    const int error = errno;
    ::close(folder);
    if (!synced)
        throw OsError(error, target);
}

} // namespace

void SaveFileDurably(const std::string& path, const FileContent& content) {
    const std::string target = FollowLinks(path);
    std::optional<OpenFile> old;
    OpenExisting(target, old);
    // Writing in place is what is left where no new file can be made in the folder (the user may
    // write the file but not the folder), and for a file with several hard links, which a new
    // file would part from the others. A failure part-way then leaves the file cut off.
    if (old && old->Status().st_nlink > 1) {
        WriteInPlace(target, old, content);
        return;
    }
    NewFile replacement(target, old ? &old->Status() : nullptr);
    if (!replacement.Made()) {
        WriteInPlace(target, old, content);
        return;
    }
    if (old)
        replacement.TakeOver(old->Status());
    WriteWhole(replacement.Content(), content);
    replacement.RenameOver(target);
    SyncFolder(target);
}
