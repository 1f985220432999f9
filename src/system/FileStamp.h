#pragma once

// Which file a path named, and when it last changed: a save can tell that someone else wrote the
// file since it was read.

#include <cstdint>
#include <string>

struct FileStamp {
    bool Known = false; // false: no regular file there
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t ChangeSeconds = 0;
    std::int64_t ChangeNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The regular file that `path` names now, links followed.
FileStamp StampOf(const std::string& path);

// Whether the file at `path` is another than the one `seen`, or was changed since. A file that
// is gone, or that was never seen, counts as unchanged: writing it destroys nothing.
bool FileChangedSince(const FileStamp& seen, const std::string& path);
