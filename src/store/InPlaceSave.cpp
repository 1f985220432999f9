// Writing a file over its old content, for the files that cannot be replaced by a new one.

#include "store/InPlaceSave.h"

#include "store/FileStatus.h"
#include "store/KeptCopy.h"
#include "store/TicketUnit.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

off_t MeasuredSize(const FileContent& content) {
    OpenFile counter{OpenFile::Measuring{}};
    content(counter);
    return static_cast<off_t>(counter.Written());
}

// Blocks for the new content, so that a full disk fails here, before the old content is touched.
// Where the file system cannot reserve, zeros after the old end take the blocks instead.
void Reserve(OpenFile& file, off_t oldSize, off_t newSize) {
    if (newSize == 0)
        return;
    const int error = ::posix_fallocate(file.Descriptor(), 0, newSize);
    if (error == 0)
        return;
    if (error != EOPNOTSUPP && error != EINVAL)
        file.Fail(error);
    if (newSize <= oldSize)
        return;
    if (::lseek(file.Descriptor(), oldSize, SEEK_SET) != oldSize)
        file.Fail(errno);
    static constexpr char Zeros[4096] = {};
    for (off_t left = newSize - oldSize; left > 0;) {
        const auto piece = static_cast<std::size_t>(std::min<off_t>(left, sizeof Zeros));
        file.Write(Zeros, piece);
        left -= static_cast<off_t>(piece);
    }
}

void WriteOver(OpenFile& file, off_t oldSize, off_t newSize, const FileContent& content) {
    Reserve(file, oldSize, newSize);
    if (::lseek(file.Descriptor(), 0, SEEK_SET) != 0)
        file.Fail(errno);
    const std::uint64_t before = file.Written();
    content(file);
    if (::ftruncate(file.Descriptor(), static_cast<off_t>(file.Written() - before)) != 0)
        file.Fail(errno);
    file.Sync();
}

} // namespace

FileStamp SaveInPlace(OpenFile& file, const std::string& target, const FileContent& content) {
    const off_t newSize = MeasuredSize(content);
    KeptCopy copy(file, target);
    try {
        WriteOver(file, file.Status().st_size, newSize, content);
    } catch (const EInOutError& failure) {
        if (!copy.PutBack(file))
            throw EInOutError(failure.ErrorCode, std::string(failure.what()) + ". " + copy.Where());
        copy.Drop();
        throw;
    } catch (...) {
        if (copy.PutBack(file))
            copy.Drop();
        throw;
    }
    file.Refresh();
    copy.Drop();
    return StampOf(file.Status());
}
