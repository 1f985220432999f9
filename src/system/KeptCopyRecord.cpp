// What a kept copy records of the file it protects, in the copy itself.

#include "system/KeptCopyRecord.h"

#include "system/ContentSum.h"

#include <charconv>
#include <memory>
#include <string_view>

namespace {

// A record is written front to back but found from the back. RecordText ends it with a last line
// of fixed size that holds the record's length; ReadRecord reads that line first, steps back by
// the length and parses forward from this opening. The two must change together, since any
// difference in the text makes ReadRecord return none.
constexpr std::string_view Opening = "\x1A\r\ntarvelo kept copy\r\n";
// The record's last line: its whole length in 8 hexadecimal digits.
constexpr std::string_view Closing = " kept\r\n";
constexpr std::size_t LengthDigits = 8;
// 8 digits and the 7 bytes of Closing make 15 bytes, whatever the length is.
constexpr std::size_t LastLine = LengthDigits + Closing.size();
// More than any path and the few numbers take.
constexpr std::uint64_t LongestRecord = std::uint64_t{64} * 1024;
constexpr std::size_t ReadPiece = std::size_t{1} << 20;

// Lowercase digits without a prefix, padded with zeros up to `width`: 0x2f with width 8 gives
// "0000002f". A longer value is not cut.
std::string Hex(std::uint64_t value, int width = 0) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    std::string digits(text, end);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// Reads the fields of the record from its lines; false at the first that does not fit.
class RecordParser {
public:
    // Keeps only a view, so the text must outlive the parser.
    explicit RecordParser(std::string_view text)
        : Rest(text) {}

    // Moves past the expected text only when it matches, so a failed call consumes nothing.
    bool Take(std::string_view expected) {
        if (!Rest.starts_with(expected))
            return false;
        Rest.remove_prefix(expected.size());
        return true;
    }
    bool Number(std::uint64_t& value, int base) {
        // from_chars takes no sign, space or 0x prefix for an unsigned value, and reports a number
        // that overflows 64 bits as an error.
        const auto [end, error] =
            std::from_chars(Rest.data(), Rest.data() + Rest.size(), value, base);
        if (error != std::errc() || end == Rest.data())
            return false;
        Rest.remove_prefix(static_cast<std::size_t>(end - Rest.data()));
        return true;
    }
    // The path is taken by its count, not up to a line end, so it may itself hold spaces or line
    // breaks.
    bool Bytes(std::size_t count, std::string& value) {
        if (Rest.size() < count)
            return false;
        value.assign(Rest.substr(0, count));
        Rest.remove_prefix(count);
        return true;
    }
    bool Mark(std::string_view name, ContentMark& mark) {
        return Take(name) && Number(mark.Size, 10) && Take(" ") && Number(mark.Sum, 16) &&
               Take("\r\n");
    }
    std::string_view Left() const { return Rest; }

private:
    std::string_view Rest;
};

std::string MarkLine(std::string_view name, const ContentMark& mark) {
    return std::string(name) + std::to_string(mark.Size) + ' ' + Hex(mark.Sum) + "\r\n";
}

} // namespace

std::string RecordText(const KeptCopyRecord& record) {
    std::string text(Opening);
    text += "target " + std::to_string(record.Target.size()) + "\r\n" + record.Target + "\r\n";
    text += "file " + Hex(record.File.Device) + ' ' + Hex(record.File.Index) + "\r\n";
    text += MarkLine("old ", record.Old) + MarkLine("new ", record.New);
    // The length counts its own line, which is not yet appended: 150 bytes so far give 165,
    // written as "000000a5".
    text += Hex(text.size() + LastLine, LengthDigits);
    text += Closing;
    return text;
}

std::optional<KeptCopyRecord> ReadRecord(OpenFile& copy) {
    const std::uint64_t size = copy.Size();
    if (size < LastLine)
        return std::nullopt;
    std::string last(LastLine, '\0');
    copy.Seek(size - LastLine);
    if (copy.Read(last.data(), LastLine) != LastLine || !last.ends_with(Closing))
        return std::nullopt;
    std::uint64_t length = 0;
    // All 8 digits must be used. The length may not exceed the file, or `size - length` below
    // would wrap round.
    const auto [end, error] = std::from_chars(last.data(), last.data() + LengthDigits, length, 16);
    if (error != std::errc() || end != last.data() + LengthDigits || length > size ||
        length > LongestRecord || length < Opening.size() + LastLine)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    copy.Seek(size - length);
    for (std::size_t got = 0; got < text.size();) {
        const std::size_t piece = copy.Read(text.data() + got, text.size() - got);
        if (piece == 0)
            return std::nullopt;
        got += piece;
    }
    KeptCopyRecord record;
    RecordParser parser(text);
    std::uint64_t pathLength = 0;
    // The fields are read in the order RecordText writes them, stopping at the first misfit.
    // Exactly the last line must then remain, so extra text is refused too.
    if (!parser.Take(Opening) || !parser.Take("target ") || !parser.Number(pathLength, 10) ||
        !parser.Take("\r\n") ||
        !parser.Bytes(static_cast<std::size_t>(pathLength), record.Target) ||
        !parser.Take("\r\nfile ") || !parser.Number(record.File.Device, 16) || !parser.Take(" ") ||
        !parser.Number(record.File.Index, 16) || !parser.Take("\r\n") ||
        !parser.Mark("old ", record.Old) || !parser.Mark("new ", record.New) ||
        parser.Left().size() != LastLine)
        return std::nullopt;
    // The old content fills the copy up to the record.
    if (record.Old.Size != size - length)
        return std::nullopt;
    return record;
}

ContentMark MarkOf(OpenFile& file) {
    ContentSum sum;
    std::uint64_t size = 0;
    const auto buffer = std::make_unique_for_overwrite<char[]>(ReadPiece);
    file.Seek(0);
    // The size is counted from the bytes read, up to the first empty read; an empty file gives
    // size 0.
    while (const std::size_t got = file.Read(buffer.get(), ReadPiece)) {
        sum.Add(buffer.get(), got);
        size += got;
    }
    return {size, sum.Value()};
}
