// Which file a path named, and when it last changed, on Windows.

#include "store/FileStamp.h"

#include "store/FileStatus.h"
#include "store/OpenFile.h"
#include "store/TicketUnit.h"

#include <fcntl.h>

// The C runtime's status of a file has its drive and its last write to the second, and no
// identity of the file: its size stands in for that. A change within the second of the read that
// keeps the size goes unnoticed.
FileStamp StampOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        return {};
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtime), 0};
}

FileStamp StampOf(const std::string& path) {
    try {
        const OpenFile file(path, O_RDONLY);
        return StampOf(file.Status());
    } catch (const EInOutError&) {
        return {};
    }
}

bool FileChangedSince(const FileStamp& seen, const std::string& path) {
    const FileStamp now = StampOf(path);
    return seen.Known && now.Known && now != seen;
}
