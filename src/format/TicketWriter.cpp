// Writing the tickets of the list in the form of the ticket file.

#include "format/TicketWriter.h"

#include "format/DepartureText.h"
#include "format/DigitWords.h"
#include "system/SyncAhead.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>

#include <fcntl.h>

namespace {

constexpr std::size_t LineEndLength = 2;
// The longest number line: -2147483648 and the line end.
constexpr std::size_t NumberLineRoom = 11 + LineEndLength;
constexpr std::size_t DepartureLineLength = DepartureTextLength + LineEndLength;
// A ticket's lines but for the texts themselves.
constexpr std::size_t TicketRoom = 3 * NumberLineRoom + DepartureLineLength + 2 * LineEndLength;
// A longer text is written out on its own rather than copied into the buffer.
constexpr std::size_t LongText = std::size_t{64} * 1024;

char* PutLineEnd(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + LineEndLength;
}

// The lines of the numbers 0 to 99, which most of a ticket's numbers are: the digits and the
// line end, in four bytes of which the first Length count.
struct SmallNumberLine {
    char Text[4];
    std::size_t Length;
};
constexpr auto SmallNumberLines = [] {
    std::array<SmallNumberLine, 100> lines{};
    for (std::size_t n = 0; n < lines.size(); ++n) {
        SmallNumberLine& line = lines[n];
        if (n >= 10)
            line.Text[line.Length++] = static_cast<char>('0' + n / 10);
        line.Text[line.Length++] = static_cast<char>('0' + n % 10);
        line.Text[line.Length++] = '\r';
        line.Text[line.Length++] = '\n';
    }
    return lines;
}();

// The line of `value` at `out`, which has room for NumberLineRoom bytes; returns its end. Below
// 10^8 the digits come as one word, from which the leading zeros are shifted out.
char* PutNumberLine(char* out, std::int32_t value) {
    const auto magnitude = static_cast<std::uint32_t>(value);
    if (magnitude < SmallNumberLines.size()) {
        const SmallNumberLine& line = SmallNumberLines[magnitude];
        std::memcpy(out, line.Text, sizeof line.Text);
        return out + line.Length;
    }
    if (value < 0 || value >= 100'000'000)
        return PutLineEnd(std::to_chars(out, out + NumberLineRoom, value).ptr);
    const std::uint64_t text = EightDigitsText(magnitude);
    // The leading zeros are the lowest bytes whose digit is 0; the last digit always stays.
    const std::uint64_t digits = text - 0x3030'3030'3030'3030ULL;
    const int zeros = std::countr_zero(digits | std::uint64_t{1} << 63) / 8;
    StoreWord(out, text >> (8 * zeros));
    return PutLineEnd(out + 8 - zeros);
}

char* PutDepartureLine(char* out, double value) {
    FormatDepartureTime(value, out);
    return PutLineEnd(out + DepartureTextLength);
}

// Writes through one large buffer so a list of a million tickets takes a few dozen system calls;
// each full buffer is synced ahead (SyncAhead).
class FileWriter {
public:
    explicit FileWriter(OpenFile& file)
        : File(file)
        , Buffer(std::make_unique_for_overwrite<char[]>(Capacity))
        , Ahead(file.Descriptor()) {}

    // Room for `count` bytes (count <= Capacity) at the end of the buffer; CommitUpTo keeps what
    // was written there.
    char* Room(std::size_t count) {
        if (Capacity - Used < count)
            Flush();
        return Buffer.get() + Used;
    }
    void CommitUpTo(const char* end) { Used = static_cast<std::size_t>(end - Buffer.get()); }

    // The line of `text` at `out`, within the room taken for the ticket, which counts a long text
    // as empty; returns its end.
    char* PutTextLine(char* out, const std::string& text) {
        const std::size_t count = text.size();
        if (count > LongText) {
            CommitUpTo(out);
            Flush();
            WriteOut(text.data(), count);
            return PutLineEnd(Buffer.get()); // the buffer is empty: room for the rest
        }
        return PutLineEnd(std::copy_n(text.data(), count, out));
    }

    // Writes out a full buffer.
    void Flush() {
        WriteOut(Buffer.get(), Used);
        Used = 0;
        Ahead.MoreWritten();
    }

    // Writes out the rest, which the save's own sync takes at once, with no write-back asked
    // for; throws a failure that a sync ahead saw.
    void Finish() {
        WriteOut(Buffer.get(), Used, false);
        Used = 0;
        if (const int error = Ahead.Stop())
            File.Fail(error);
    }

private:
    // Asks the system to start writing these bytes to the disk, without waiting, so that the
    // syncs ahead find them on their way while the rest of the list is formatted. Only advice, so
    // a refusal is no failure.
    void StartWriteBack(std::size_t offset, std::size_t count) {
#if defined(__linux__)
        if (!Ahead.Pays())
            return;
        ::sync_file_range(File.Descriptor(), static_cast<off_t>(offset), static_cast<off_t>(count),
                          SYNC_FILE_RANGE_WRITE);
#else
        (void)offset;
        (void)count;
#endif
    }

    // Every write goes through here, a long text past the buffer too, so that Written stays the
    // file's length and the write-back asked for covers the bytes just written.
    void WriteOut(const char* data, std::size_t count, bool startWriteBack = true) {
        File.Write(data, count);
        if (startWriteBack)
            StartWriteBack(Written, count);
        Written += count;
    }

    static constexpr std::size_t Capacity = 1 << 20;
    static_assert(TicketRoom + 2 * LongText <= Capacity);
    OpenFile& File;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
    std::size_t Written = 0;
    SyncAhead Ahead;
};

std::size_t RoomFor(const std::string& text) {
    return text.size() > LongText ? 0 : text.size();
}

// The six lines of a ticket straight into the buffer, with one look at the room left.
void WriteTicket(FileWriter& writer, const TTicket& ticket) {
    char* out = writer.Room(TicketRoom + RoomFor(ticket.FromPoint) + RoomFor(ticket.ToPoint));
    out = PutNumberLine(out, ticket.Number);
    out = PutDepartureLine(out, ticket.DepartureTime);
    out = writer.PutTextLine(out, ticket.FromPoint);
    out = writer.PutTextLine(out, ticket.ToPoint);
    out = PutNumberLine(out, ticket.CompanyIndex);
    writer.CommitUpTo(PutNumberLine(out, ticket.ClassIndex));
}

} // namespace

void WriteTickets(OpenFile& out, const TTicket* first) {
    FileWriter writer(out);
    for (const TTicket* t = first; t; t = t->Next)
        WriteTicket(writer, *t);
    writer.Finish();
}
