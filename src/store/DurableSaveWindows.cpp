// Replacing a file so that neither a failure nor a crash at any moment destroys what it held, on
// Windows.

#include "store/DurableSave.h"

#include "store/FileErrors.h"
#include "store/FileStamp.h"
#include "store/WindowsApi.h"

#include <fcntl.h>
#include <io.h>

#include <optional>
#include <random>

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

std::string HiddenName(const std::string& target) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    const auto slash = target.find_last_of("/\\");
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Room for the dot and the suffix within the longest name a folder takes (255 characters).
    name = '.' + name.substr(0, 200) + '.';
    for (int i = 0; i < 8; ++i)
        name += Letters[letter(random)];
    return slash == std::string::npos ? name : target.substr(0, slash + 1) + name;
}

// The new content's file, created under a hidden, unique name beside the target; removed again
// unless it took the target's place.
class NewFile {
public:
    // Where the folder takes no new file, Made() is false.
    explicit NewFile(const std::string& target) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            Path = HiddenName(target);
            try {
                File.emplace(Path, O_WRONLY | O_CREAT | O_EXCL);
            } catch (const EInOutError& e) {
                if (e.ErrorCode == ERROR_FILE_EXISTS)
                    continue;
                if (e.ErrorCode == AccessDenied().ErrorCode)
                    return;
                throw;
            }
            return;
        }
        throw WindowsError(ERROR_FILE_EXISTS, Path);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (File && !Moved) {
            File.reset();
            ::DeleteFileW(WidePath(Path).c_str());
        }
    }

    bool Made() const { return File.has_value(); }
    OpenFile& Content() { return *File; }

    // ReplaceFileW keeps the old file's attributes, its security settings and its other
    // streams; a new target is moved in, and the move reaches the disk before it returns.
    void TakePlaceOf(const std::string& target, bool existing) {
        const std::wstring from = WidePath(Path);
        const std::wstring to = WidePath(target);
        for (int attempt = 1;; ++attempt) {
            const bool done =
                existing ? ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                         : ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
            if (done)
                break;
            const DWORD error = ::GetLastError();
            if (!HeldByAnother(error) || attempt == ReplaceAttempts)
                throw WindowsError(error, target);
            ::Sleep(ReplacePauseMs);
        }
        Moved = true;
    }

private:
    std::string Path;
    std::optional<OpenFile> File;
    bool Moved = false;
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
    if (::_chsize_s(old->Descriptor(), 0) != 0)
        old->Fail(errno);
    WriteWhole(*old, content);
}

} // namespace

FileStamp SaveFileDurably(const std::string& target, const FileContent& content) {
    std::optional<OpenFile> old;
    OpenExisting(target, old);
    // Writing in place is what is left where no new file can be made in the folder, and for a
    // file with several hard links, which a new file would part from the others.
    if (old && old->Status().st_nlink > 1) {
        WriteInPlace(target, old, content);
        return StampOf(target);
    }
    NewFile replacement(target);
    if (!replacement.Made()) {
        WriteInPlace(target, old, content);
        return StampOf(target);
    }
    WriteWhole(replacement.Content(), content);
    // Our own handle on the old file would keep it from being replaced.
    const bool existing = old.has_value();
    old.reset();
    replacement.TakePlaceOf(target, existing);
    return StampOf(target);
}
