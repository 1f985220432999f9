// Which file a path named, and when it last changed.

#include "system/FileStamp.h"

#include "system/FileStatus.h"
#include "system/OpenFile.h"

#include <sys/stat.h>

// Boils a stat result down to device, inode and change time, the form in which FileChangedSince
// compares a path's file with one seen earlier.
FileStamp StampOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        return {};
    // st_ctim also moves on a chmod, and utimes() cannot set it back as it can st_mtim.
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_ctim.tv_sec),
            static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

FileStamp StampOf(const OpenFile& file) {
    return StampOf(file.Status());
}

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    // Any stat failure, a folder without search permission included, ends as the unknown stamp,
    // which FileChangedSince takes for unchanged.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return StampOf(info);
}

bool FileChangedSince(const FileStamp& seen, const std::string& path) {
    const FileStamp now = StampOf(path);
    return seen.Known && now.Known && now != seen;
}
