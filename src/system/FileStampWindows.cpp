// Which file a path named, and when it last changed, on Windows.

#include "system/FileStamp.h"

#include "system/FileStatus.h"
#include "system/InOutError.h"
#include "system/OpenFile.h"

#include <fcntl.h>

namespace {

constexpr std::int64_t TicksPerSecond = 10'000'000;

} // namespace

// The file's handle gives its volume, its index on the volume and its last write in 100 ns: a
// change written a hundredth of a second after our save is seen even when it keeps the size.
FileStamp StampOf(const OpenFile& file) {
    const FileIdentity identity = file.Identity();
    const std::int64_t ticks = file.WriteTicks();
    return {true, identity.Device, identity.Index, ticks / TicksPerSecond,
            ticks % TicksPerSecond * 100};
}

FileStamp StampOf(const std::string& path) {
    try {
        const OpenFile file(path, O_RDONLY);
        return StampOf(file);
    } catch (const EInOutError&) {
        return {};
    }
}

bool FileChangedSince(const FileStamp& seen, const std::string& path) {
    const FileStamp now = StampOf(path);
    return seen.Known && now.Known && now != seen;
}
