// Loading a ticket file: fields by the reading rules, tickets appended as they complete.

#include "format/TicketReader.h"
#include "format/DepartureText.h"
#include "format/DigitWords.h"
#include "format/NumberText.h"
#include "store/ListIndexes.h"
#include "store/SanitizedBuild.h"
#include "store/TicketUnit.h"
#include "system/FileStatus.h"
#include "system/OpenFile.h"
#include "system/ReadWindow.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <fcntl.h>

namespace {

constexpr unsigned char EndOfFileMark = 0x1A;
constexpr std::size_t MaxIntegerText = 32;
constexpr std::size_t MaxRealText = 64;

// The first byte below 1B hex (line ends, the end mark, other control bytes) at or after p,
// eight bytes at a time; the zero padding after the data ends the search.
const char* FirstByteBelow1B(const char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        for (;; p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t below =
                (word - 0x1B1B'1B1B'1B1B'1B1BULL) & ~word & 0x8080'8080'8080'8080ULL;
            if (below != 0)
                return p + (std::countr_zero(below) >> 3);
        }
    } else {
        while (static_cast<unsigned char>(*p) > EndOfFileMark)
            ++p;
        return p;
    }
}

// Bytes 0 to 9 in place of ASCII digits, for the word of eight bytes at p (little-endian).
std::uint64_t DigitValues(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word ^ 0x3030'3030'3030'3030ULL;
}

// A high bit in every byte of DigitValues that was no digit.
std::uint64_t NonDigits(std::uint64_t values) {
    return (((values & 0x7F7F'7F7F'7F7F'7F7FULL) + 0x7676'7676'7676'7676ULL) | values) &
           0x8080'8080'8080'8080ULL;
}

// The number the first `count` (1 to 8) digits of DigitValues stand for, without a branch per
// digit: shifted so that zero digits stand in front, then eight digits are combined in pairs.
std::uint32_t NumberOfDigits(std::uint64_t values, int count) {
    return CombineEightDigits(values << (8 * (8 - count)));
}

// Reads fields from bytes that are followed by Padding zero bytes.
class FieldReader {
public:
    FieldReader(const char* data, std::size_t size)
        : P(data)
        , End(data + size) {}

    // No byte left, or the 1A mark; skips nothing, so trailing blank lines make one more ticket.
    bool AtEnd() const { return P == End || static_cast<unsigned char>(*P) == EndOfFileMark; }
    // Every field stops at the end of the bytes, and only a field that ran into it has come to
    // rest there, so a result can depend on bytes beyond the end only when this is true.
    bool ReachedEnd() const { return P == End; }
    const char* Position() const { return P; }

    std::int32_t ReadInteger() {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!NextWord(MaxIntegerText, begin, end))
            return 0;
        return ParseInteger(begin, end);
    }

    double ReadReal() {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!NextWord(MaxRealText, begin, end))
            return 0;
        return ParseReal(begin, end);
    }

    // Up to the line end (CR LF or LF), a 1A byte or the end; a lone CR is left out.
    void ReadText(std::string& text) {
        const char* begin = P;
        bool loneReturn = false;
        for (; P != End && *P != '\n' && static_cast<unsigned char>(*P) != EndOfFileMark; ++P) {
            if (*P == '\r') {
                if (P + 1 != End && P[1] == '\n')
                    break;
                loneReturn = true;
            }
        }
        text.assign(begin, P);
        if (loneReturn)
            std::erase(text, '\r');
    }

    // A field and the skip to the next line. Lines in the form the program writes take a short
    // path; anything else goes by the general rules above.
    std::int32_t IntegerLine() {
        std::int32_t value = 0;
        if (!FastIntegerLine(value)) {
            value = ReadInteger();
            SkipLine();
        }
        return value;
    }
    double RealLine() {
        double value = 0;
        if (!FastRealLine(value)) {
            value = ReadReal();
            SkipLine();
        }
        return value;
    }
    std::string TextLine() {
        const char* begin = P;
        const char* end = nullptr;
        if (FastTextLine(end))
            return std::string(begin, end);
        std::string text;
        ReadText(text);
        SkipLine();
        return text;
    }

    // Past the next LF; stops at the end or at a 1A byte.
    void SkipLine() {
        while (P != End && static_cast<unsigned char>(*P) != EndOfFileMark)
            if (*P++ == '\n')
                return;
    }

private:
    static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

    // A line end right at `p`: moves past it.
    bool TakeLineEnd(const char* p) {
        if (p != End && *p == '\r')
            ++p;
        if (p == End || *p != '\n')
            return false;
        P = p + 1;
        return true;
    }

    // An optional minus, 1 to 7 digits, the line end: the digits are found and converted a
    // word at a time, without a branch per digit.
    bool FastIntegerLine(std::int32_t& value) {
        if constexpr (std::endian::native != std::endian::little)
            return false;
        const bool negative = *P == '-'; // the zero padding makes *End readable
        const char* p = P + (negative ? 1 : 0);
        const std::uint64_t values = DigitValues(p);
        const std::uint64_t nonDigits = NonDigits(values);
        if (nonDigits == 0)
            return false;
        const int count = std::countr_zero(nonDigits) >> 3;
        if (count == 0 || !TakeLineEnd(p + count))
            return false;
        const std::uint32_t magnitude = NumberOfDigits(values, count);
        value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
        return true;
    }

    // The departure in the form the program writes, then the line end.
    bool FastRealLine(double& value) {
        double read = 0;
        if (End - P < DepartureTextLength || !WrittenDeparture(P, read) ||
            !TakeLineEnd(P + DepartureTextLength))
            return false;
        value = read;
        return true;
    }

    // Bytes above 1A up to a line end: no lone CR and no end mark to look after.
    bool FastTextLine(const char*& end) {
        end = std::min(FirstByteBelow1B(P), End);
        return TakeLineEnd(end);
    }

    // Skips blanks across line ends, then takes at most `maxLength` non-blank bytes; false when
    // the end or a 1A byte comes first.
    bool NextWord(std::size_t maxLength, const char*& begin, const char*& end) {
        while (P != End && IsBlank(*P)) {
            if (static_cast<unsigned char>(*P) == EndOfFileMark)
                return false;
            ++P;
        }
        if (P == End)
            return false;
        begin = P;
        const char* limit = P + std::min<std::size_t>(maxLength, static_cast<std::size_t>(End - P));
        while (P != limit && !IsBlank(*P))
            ++P;
        end = P;
        return true;
    }

    const char* P;
    const char* End;
};

// A ticket is made only once all its fields are read; its texts are moved in, not copied.
std::unique_ptr<TTicket> ReadTicket(FieldReader& reader) {
    const std::int32_t number = reader.IntegerLine();
    const double departure = reader.RealLine();
    std::string from = reader.TextLine();
    std::string to = reader.TextLine();
    const std::int32_t company = reader.IntegerLine();
    const std::int32_t cls = reader.IntegerLine();
    return std::make_unique<TTicket>(departure, std::move(from), std::move(to), number, company,
                                     cls);
}

// The next ticket of the file, or null at its end. A ticket is read from the window as if the
// window's end were the file's; when reading it (or failing to) ran into that end while the file
// goes on, it is dropped and read again from its start with more of the file in the window.
std::unique_ptr<TTicket> NextTicket(FileWindow& window, const char*& position) {
    for (;; window.Refill(position), position = window.Begin()) {
        FieldReader reader(position, static_cast<std::size_t>(window.End() - position));
        if (reader.AtEnd()) {
            if (reader.ReachedEnd() && !window.Exhausted())
                continue;
            return nullptr;
        }
        std::unique_ptr<TTicket> ticket;
        try {
            ticket = ReadTicket(reader);
        } catch (...) {
            if (reader.ReachedEnd() && !window.Exhausted())
                continue;
            throw;
        }
        if (reader.ReachedEnd() && !window.Exhausted())
            continue;
        position = reader.Position();
        return ticket;
    }
}

} // namespace

FileStamp LoadTicketFile(const std::string& path, std::size_t windowBytes) {
    OpenFile in(path, O_RDONLY);
    // Another instance saving in place holds the exclusive lock until the new list is whole: the
    // read waits for it, so it gets the old list or the new one, never part of each.
    in.Lock(true);
    try {
        FileWindow window(in, windowBytes);
        const char* position = window.Begin();
        // A 1A byte inside a ticket stops every later field at it, so it ends the load like the
        // end of the file: the ticket in progress is kept with the fields read so far.
        while (std::unique_ptr<TTicket> ticket = NextTicket(window, position))
            TTicket::Add(ticket.release());
    } catch (const std::bad_alloc&) {
        // Like any failure while reading: the tickets read so far stay, the one in progress and
        // the read window are freed.
        throw EOutOfMemory();
    }
    in.Close();
    TTicket::Modified = false;
    return StampOf(in);
}

void TTicket::LoadFromFile(TTextFile& file) {
    file.Seen = LoadTicketFile(file.Path(), SanitizedBuild ? SmallReadWindow : ReadWindow);
    IndexListForDuplicates();
}
