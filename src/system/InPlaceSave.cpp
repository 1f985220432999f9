// Writing a file over its old content, for the files that cannot be replaced by a new one.

#include "system/InPlaceSave.h"

#include "system/ContentSum.h"
#include "system/FileStatus.h"
#include "system/InOutError.h"
#include "system/KeptCopy.h"

#include <algorithm>

namespace {

// The content's length and checksum, from a run that writes nothing: the kept copy records
// them, so that a later Open knows a file that this save completed.
ContentMark Measure(const FileContent& content) {
    ContentSum sum;
    OpenFile counter{
        OpenFile::Measuring{[&sum](const char* data, std::size_t count) { sum.Add(data, count); }}};
    content(counter);
    return {counter.Written(), sum.Value()};
}

// Blocks for the new content, so that a full disk fails here, before the old content is touched.
// Where the file system cannot reserve, zeros after the old end take the blocks instead.
void Reserve(OpenFile& file, std::uint64_t oldSize, std::uint64_t newSize) {
    if (newSize == 0 || file.Reserve(newSize) || newSize <= oldSize)
        return;
    file.Seek(oldSize);
    static constexpr char Zeros[4096] = {};
    for (std::uint64_t left = newSize - oldSize; left > 0;) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof Zeros));
        file.Write(Zeros, piece);
        left -= piece;
    }
}

void WriteOver(OpenFile& file, std::uint64_t oldSize, std::uint64_t newSize,
               const FileContent& content) {
    Reserve(file, oldSize, newSize);
    file.Seek(0);
    const std::uint64_t before = file.Written();
    content(file);
    file.Truncate(file.Written() - before);
    file.Sync();
}

} // namespace

FileStamp SaveInPlace(OpenFile& file, const std::string& target, const FileContent& content,
                      SaveNote* note) {
    const ContentMark next = Measure(content);
    KeptCopy copy(file, target, next, note);
    try {
        WriteOver(file, file.Size(), next.Size, content);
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
    return StampOf(file);
}
