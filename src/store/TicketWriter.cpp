// Writing the tickets of the list in the form of the ticket file.

#include "store/TicketWriter.h"

#include <charconv>
#include <cstring>
#include <memory>

#include <fcntl.h>

namespace {

// Writes through one large buffer so a list of a million tickets takes a few dozen system calls.
class FileWriter {
public:
    explicit FileWriter(OpenFile& file)
        : File(file)
        , Buffer(std::make_unique_for_overwrite<char[]>(Capacity)) {}

    // Room for `count` bytes (count <= MaxPiece) at the end of the buffer.
    char* Room(std::size_t count) {
        if (Capacity - Used < count)
            Flush();
        return Buffer.get() + Used;
    }
    void Commit(std::size_t count) { Used += count; }

    void Put(const char* data, std::size_t count) {
        if (Capacity - Used < count) {
            Flush();
            if (count > Capacity) {
                WriteOut(data, count);
                return;
            }
        }
        std::memcpy(Buffer.get() + Used, data, count);
        Used += count;
    }

    void PutLine(const std::string& text) {
        Put(text.data(), text.size());
        PutLineEnd();
    }
    void PutLineEnd() {
        char* out = Room(2);
        out[0] = '\r';
        out[1] = '\n';
        Commit(2);
    }
    void PutIntegerLine(std::int32_t value) {
        char* out = Room(MaxPiece);
        char* end = std::to_chars(out, out + MaxPiece, value).ptr;
        *end++ = '\r';
        *end++ = '\n';
        Commit(static_cast<std::size_t>(end - out));
    }
    void PutDepartureLine(double value) {
        char* out = Room(MaxPiece);
        FormatDepartureTime(value, out);
        out[DepartureTextLength] = '\r';
        out[DepartureTextLength + 1] = '\n';
        Commit(DepartureTextLength + 2);
    }

    void Flush() {
        WriteOut(Buffer.get(), Used);
        Used = 0;
    }

    static constexpr std::size_t MaxPiece = 32;

private:
    // Asks the system to start writing these bytes to the disk, without waiting: the rest of the
    // list is formatted meanwhile, and the sync that ends the save then waits for little more
    // than the last of them. Only advice, so a refusal is no failure.
    void StartWriteBack(std::size_t offset, std::size_t count) {
#if defined(__linux__)
        ::sync_file_range(File.Descriptor(), static_cast<off_t>(offset), static_cast<off_t>(count),
                          SYNC_FILE_RANGE_WRITE);
#else
        (void)offset;
        (void)count;
#endif
    }

    // Every write goes through here, a long text past the buffer too, so that Written stays the
    // file's length and the write-back asked for covers the bytes just written.
    void WriteOut(const char* data, std::size_t count) {
        File.Write(data, count);
        StartWriteBack(Written, count);
        Written += count;
    }

    static constexpr std::size_t Capacity = 1 << 20;
    OpenFile& File;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
    std::size_t Written = 0;
};

} // namespace

void WriteTickets(OpenFile& out, const TTicket* first) {
    FileWriter writer(out);
    for (const TTicket* t = first; t; t = t->Next) {
        writer.PutIntegerLine(t->Number);
        writer.PutDepartureLine(t->DepartureTime);
        writer.PutLine(t->FromPoint);
        writer.PutLine(t->ToPoint);
        writer.PutIntegerLine(t->CompanyIndex);
        writer.PutIntegerLine(t->ClassIndex);
    }
    writer.Flush();
}
