#include "store/TicketUnit.h"

#include "store/DateTime.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Address-sanitizer builds (gcc or clang) trade some speed-ups for checks they would hide.
#if defined(__SANITIZE_ADDRESS__)
#define TARVELO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELO_SANITIZED 1
#endif
#endif
#ifndef TARVELO_SANITIZED
#define TARVELO_SANITIZED 0
#endif

namespace {
constexpr bool SanitizedBuild = TARVELO_SANITIZED;
} // namespace

EInOutError::EInOutError(int code, std::string message)
    : ErrorCode(code)
    , Message(std::move(message)) {}

TTicket* TTicket::First = nullptr;
TTicket* TTicket::Last = nullptr;
bool TTicket::Modified = false;

TTicket::TTicket()
    : TTicket(NowDateTime(), std::string(), std::string(), 0, 0, 0) {}

TTicket::TTicket(double departure, std::string from, std::string to, std::int32_t number,
                 std::int32_t company, std::int32_t cls)
    : DepartureTime(departure)
    , FromPoint(std::move(from))
    , ToPoint(std::move(to))
    , Number(number)
    , CompanyIndex(company)
    , ClassIndex(cls)
    , Next(nullptr) {}

void TTicket::SetFields(double departure, const std::string& from, const std::string& to,
                        std::int32_t number, std::int32_t company, std::int32_t cls) {
    DepartureTime = departure;
    FromPoint = from;
    ToPoint = to;
    Number = number;
    CompanyIndex = company;
    ClassIndex = cls;
}

// ---------------------------------------------------------------------------------------------
// Ticket memory

namespace {

// Filling 100 MB of fresh memory one 4 KB page fault at a time costs more than parsing the file
// that fills it, so large stretches are mapped in whole 2 MB units aligned to 2 MB and the kernel
// is asked to back them with huge pages (one fault per 2 MB). Without huge pages this is still
// ordinary memory.
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

// `size` is a multiple of HugePageSize; the memory reads as zeros.
void* MapLarge(std::size_t size) {
    // Map one unit more than needed, then cut off the parts before and after the aligned stretch.
    const std::size_t mapped = size + HugePageSize;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<std::byte*>(raw);
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::size_t lead = ((start + HugePageSize - 1) & ~(HugePageSize - 1)) - start;
    if (lead != 0)
        ::munmap(base, lead);
    if (const std::size_t tail = mapped - (lead + size); tail != 0)
        ::munmap(base + lead + size, tail);
    std::byte* memory = base + lead;
    ::madvise(memory, size, MADV_HUGEPAGE); // only advice: refused, it is still fine memory
    return memory;
}

void UnmapLarge(void* memory, std::size_t size) noexcept {
    ::munmap(memory, size);
}

} // namespace

// A loaded file of a million tickets would otherwise take a million heap allocations, and freeing
// them leaves the allocator a million small chunks to merge on its next large request. Tickets
// are instead carved from large blocks; a freed ticket goes onto a free list and is reused first,
// and once the last ticket is gone every block is given back, so emptying the list returns its
// memory. Tickets live on the user-interface thread only, so there is no locking.
//
// Sanitizer builds use the ordinary heap for each ticket, so that a use after free or a leak of a
// single ticket is still reported.

namespace {

class TicketPool {
public:
    void* Allocate() {
        void* slot = FreeList ? TakeFree() : TakeUnused();
        ++Live;
        return slot;
    }

    void Release(void* slot) noexcept {
        auto* free = static_cast<FreeSlot*>(slot);
        free->Next = FreeList;
        FreeList = free;
        if (--Live == 0)
            ReleaseBlocks();
    }

private:
    struct FreeSlot {
        FreeSlot* Next;
    };
    struct Block {
        Block* Next;
        std::size_t Bytes;
    };
    static_assert(sizeof(Block) % alignof(TTicket) == 0);
    // A short list stays in small heap blocks, so it takes about 96 bytes a ticket; only a list
    // that has filled the first 2 MB goes on in huge pages.
    static constexpr std::size_t SmallBlockBytes = std::size_t{64} * 1024;
    static constexpr std::size_t SmallBlocks = HugePageSize / SmallBlockBytes;

    void* TakeFree() {
        FreeSlot* slot = FreeList;
        FreeList = slot->Next;
        return slot;
    }

    void* TakeUnused() {
        if (static_cast<std::size_t>(BlockEnd - Unused) < sizeof(TTicket))
            AddBlock();
        return std::exchange(Unused, Unused + sizeof(TTicket));
    }

    void AddBlock() {
        const bool small = BlockCount < SmallBlocks;
        const std::size_t bytes = small ? SmallBlockBytes : HugePageSize;
        void* memory = small ? ::operator new(bytes) : MapLarge(bytes);
        Blocks = new (memory) Block{Blocks, bytes};
        ++BlockCount;
        Unused = static_cast<std::byte*>(memory) + sizeof(Block);
        BlockEnd = static_cast<std::byte*>(memory) + bytes;
    }

    // Every slot is free now, so the free list points only into the blocks given back.
    void ReleaseBlocks() noexcept {
        while (Blocks) {
            Block* block = std::exchange(Blocks, Blocks->Next);
            if (block->Bytes == HugePageSize)
                UnmapLarge(block, block->Bytes);
            else
                ::operator delete(block);
        }
        BlockCount = 0;
        FreeList = nullptr;
        Unused = nullptr;
        BlockEnd = nullptr;
    }

    Block* Blocks = nullptr; // newest first
    std::size_t BlockCount = 0;
    FreeSlot* FreeList = nullptr;
    std::byte* Unused = nullptr; // the newest block's slots not handed out yet, up to BlockEnd
    std::byte* BlockEnd = nullptr;
    std::size_t Live = 0;
};

// Constant-initialised, so a ticket made during another file's static set-up finds it ready.
constinit TicketPool Pool;

} // namespace

void* TTicket::operator new(std::size_t size) {
    // A class derived from TTicket is larger than a slot.
    if (SanitizedBuild || size != sizeof(TTicket))
        return ::operator new(size);
    return Pool.Allocate();
}

void TTicket::operator delete(void* ticket, std::size_t size) noexcept {
    if (!ticket)
        return;
    if (SanitizedBuild || size != sizeof(TTicket))
        ::operator delete(ticket);
    else
        Pool.Release(ticket);
}

// ---------------------------------------------------------------------------------------------
// The list

void TTicket::Add(TTicket* ticket) {
    if (Last)
        Last->Next = ticket;
    else
        First = ticket;
    Last = ticket;
    Modified = true;
}

void TTicket::Clear() {
    if (First)
        FreeChain(First);
    First = nullptr;
    Last = nullptr;
    Modified = false;
}

void TTicket::FreeChain(TTicket* ticket) {
    // A loop, not recursion: a list of millions of tickets must not exhaust the stack.
    while (ticket) {
        TTicket* next = ticket->Next;
        delete ticket;
        ticket = next;
    }
}

TTicket* TTicket::GetAt(std::int32_t position) {
    std::int64_t count = 1;
    for (TTicket* t = First; t; t = t->Next, ++count)
        if (count == position)
            return t;
    return nullptr;
}

void TTicket::DeleteAt(std::int32_t position) {
    if (!First)
        return;
    if (position == 1) {
        TTicket* victim = First;
        First = victim->Next;
        if (victim == Last)
            Last = nullptr;
        delete victim;
        Modified = true;
        return;
    }
    if (position < 1)
        return;
    TTicket* before = First;
    for (std::int32_t count = 1; before && count < position - 1; ++count)
        before = before->Next;
    if (!before || !before->Next)
        return;
    TTicket* victim = before->Next;
    before->Next = victim->Next;
    if (victim == Last)
        Last = before;
    delete victim;
    Modified = true;
}

bool TTicket::Exists(std::int32_t number, double departure, const TTicket* leaveOut) {
    for (const TTicket* t = First; t; t = t->Next)
        if (t->Number == number && t->DepartureTime == departure && t != leaveOut)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Departure-time text

namespace {

// Fifteen significant digits (Digits in [10^14, 10^15)) and the decimal exponent of the first.
struct Rounded15 {
    std::uint64_t Digits;
    int Exponent;
};

constexpr std::uint64_t Lowest15 = 100'000'000'000'000;
constexpr std::uint64_t Beyond15 = 1'000'000'000'000'000;

constexpr unsigned __int128 PowerOfTen(int n) {
    unsigned __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The exact value times 10^s fits 128 bits for s up to 22 (mantissa below 2^53, 10^22 below 2^74).
constexpr int MaxFastScale = 22;

// Exact rounding with integer arithmetic for 1e-8 <= a < 1e15, which holds every date of the
// calendar; returns false outside that range.
bool RoundFast(double a, Rounded15& out) {
    int binaryExponent = 0;
    const double fraction = std::frexp(a, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - binaryExponent; // a = mantissa / 2^shift
    if (shift <= 0 || shift >= 128)
        return false;
    int exponent = static_cast<int>(std::floor(std::log10(a)));
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int scale = 14 - exponent;
        if (scale < 0 || scale > MaxFastScale)
            return false;
        const unsigned __int128 scaled = mantissa * PowerOfTen(scale);
        const auto digits = static_cast<std::uint64_t>(scaled >> shift);
        if (digits >= Beyond15) {
            ++exponent;
            continue;
        }
        if (digits < Lowest15) {
            --exponent;
            continue;
        }
        // The 16th digit is 5 or more exactly when the rest is at least half a unit.
        const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
        const bool up = rest >= (static_cast<unsigned __int128>(1) << (shift - 1));
        out = {digits + (up ? 1 : 0), exponent};
        return true;
    }
    return false;
}

// Any finite a > 0: the full decimal expansion of a double has at most 767 significant digits, so
// this many digits are exact and the 16th decides.
Rounded15 RoundExact(double a) {
    char text[800];
    const auto result =
        std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 780);
    auto digits = static_cast<std::uint64_t>(text[0] - '0');
    for (int i = 2; i < 16; ++i)
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    const bool up = text[16] >= '5';
    const char* e = std::find(text, result.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
    return {digits + (up ? 1 : 0), exponent};
}

void PutDigits(char* out, std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void FormatNonFinite(double value, char* out) {
    const char* text = std::isnan(value) ? "Nan" : value < 0 ? "-Inf" : "+Inf";
    const std::size_t length = std::strlen(text);
    std::memset(out, ' ', DepartureTextLength);
    std::copy_n(text, length, out + DepartureTextLength - length);
}

} // namespace

void FormatDepartureTime(double value, char* out) {
    if (!std::isfinite(value)) {
        FormatNonFinite(value, out);
        return;
    }
    Rounded15 r{0, 0};
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && !RoundFast(magnitude, r))
        r = RoundExact(magnitude);
    if (r.Digits == Beyond15) { // 9.99...95 carries into the next power of ten
        r.Digits = Lowest15;
        ++r.Exponent;
    }
    out[0] = value < 0 ? '-' : ' ';
    PutDigits(out + 1, r.Digits / 100'000'000'000'000, 1);
    out[2] = '.';
    PutDigits(out + 3, r.Digits % 100'000'000'000'000, 14);
    out[17] = 'E';
    out[18] = r.Exponent < 0 ? '-' : '+';
    PutDigits(out + 19, static_cast<std::uint64_t>(r.Exponent < 0 ? -r.Exponent : r.Exponent), 4);
}

std::string DepartureTimeText(double value) {
    char text[DepartureTextLength];
    FormatDepartureTime(value, text);
    return std::string(text, DepartureTextLength);
}

// ---------------------------------------------------------------------------------------------
// Operating-system failures

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderExists(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info {};
    return ::stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

EInOutError OsError(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        return FolderExists(path) ? EInOutError(2, "File not found")
                                  : EInOutError(3, "Invalid filename");
    case ENOTDIR:
        return EInOutError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return EInOutError(5, "File access denied");
    default:
        return EInOutError(error, "I/O error " + std::to_string(error));
    }
}

EInOutError InvalidNumber() {
    return EInOutError(106, "Invalid numeric input");
}

// An open file descriptor; closing it explicitly reports the failure, the destructor (used only
// when an operation already failed) does not.
class OpenFile {
public:
    OpenFile(const std::string& path, int flags)
        : Path(path)
        , Fd(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {
        if (Fd < 0)
            throw OsError(errno, Path);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (Fd >= 0)
            ::close(Fd);
    }

    int Descriptor() const { return Fd; }
    [[noreturn]] void Fail(int error) const { throw OsError(error, Path); }

    void Close() {
        const int fd = std::exchange(Fd, -1);
        // Linux releases the descriptor even when close fails, so it is never retried.
        if (::close(fd) != 0 && errno != EINTR)
            Fail(errno);
    }

private:
    std::string Path;
    int Fd;
};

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
                WriteAll(data, count);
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
        WriteAll(Buffer.get(), Used);
        Used = 0;
    }

    static constexpr std::size_t MaxPiece = 32;

private:
    void WriteAll(const char* data, std::size_t count) {
        while (count > 0) {
            const ssize_t written = ::write(File.Descriptor(), data, count);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                File.Fail(errno);
            }
            data += written;
            count -= static_cast<std::size_t>(written);
        }
    }

    static constexpr std::size_t Capacity = 1 << 20;
    OpenFile& File;
    std::unique_ptr<char[]> Buffer;
    std::size_t Used = 0;
};

// The bytes are followed by this many zero bytes, so word-wise scans stop without a bounds test.
constexpr std::size_t Padding = 8;

// A stretch of the file in memory, read a piece at a time into one buffer that is reused, so the
// bytes are still in the processor's cache when they are parsed and a large file needs no buffer
// of its own size. Sanitizer builds use a tiny window, so that every test and fuzz input also
// crosses window ends at every kind of place.
class FileWindow {
public:
    explicit FileWindow(OpenFile& file)
        : File(file)
        , Capacity(SanitizedBuild ? 64 : 256 * 1024)
        , Buffer(std::make_unique_for_overwrite<char[]>(Capacity + Padding)) {
        Refill(Buffer.get());
    }

    const char* Begin() const { return Buffer.get(); }
    const char* End() const { return Buffer.get() + Size; }
    // The end of the window is the end of the file.
    bool Exhausted() const { return Finished; }

    // Keeps the bytes from `keep` to the end, moved to the front, and reads more after them; a
    // window that is full from `keep` on grows. Begin() and End() change.
    void Refill(const char* keep) {
        const auto from = static_cast<std::size_t>(keep - Begin());
        const std::size_t kept = Size - from;
        if (kept == Capacity)
            Grow(); // moves the buffer, so `keep` is not used after this
        std::memmove(Buffer.get(), Buffer.get() + from, kept);
        Size = kept;
        ReadSome();
        std::memset(Buffer.get() + Size, 0, Padding);
    }

private:
    void Grow() {
        Capacity *= 2;
        auto larger = std::make_unique_for_overwrite<char[]>(Capacity + Padding);
        std::memcpy(larger.get(), Buffer.get(), Size);
        Buffer = std::move(larger);
    }

    void ReadSome() {
        for (;;) {
            const ssize_t got = ::read(File.Descriptor(), Buffer.get() + Size, Capacity - Size);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                File.Fail(errno);
            }
            Finished = got == 0;
            Size += static_cast<std::size_t>(got);
            return;
        }
    }

    OpenFile& File;
    std::size_t Capacity;
    std::unique_ptr<char[]> Buffer; // Capacity bytes, then Padding
    std::size_t Size = 0;
    bool Finished = false;
};

// ---------------------------------------------------------------------------------------------
// Reading the fields of a ticket file

constexpr unsigned char EndOfFileMark = 0x1A;
constexpr std::size_t MaxIntegerText = 32;
constexpr std::size_t MaxRealText = 64;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHex(const char* p, const char* end, std::uint32_t& pattern) {
    if (p == end)
        return false;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        const int digit = HexValue(*p);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFF'FFFF)
            return false;
    }
    pattern = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseDecimal(const char* p, const char* end, bool negative, std::uint32_t& pattern) {
    if (p == end)
        return false;
    const std::uint64_t limit = negative ? 2'147'483'648ULL : 2'147'483'647ULL;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        if (!IsDigit(*p))
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > limit)
            return false;
    }
    pattern = static_cast<std::uint32_t>(value);
    return true;
}

bool HasHexPrefix(const char*& p, const char* end) {
    if (p != end && (*p == '$' || *p == 'x' || *p == 'X')) {
        ++p;
        return true;
    }
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        return true;
    }
    return false;
}

std::int32_t ParseInteger(const char* p, const char* end) {
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint32_t pattern = 0;
    const bool ok =
        HasHexPrefix(p, end) ? ParseHex(p, end, pattern) : ParseDecimal(p, end, negative, pattern);
    if (!ok)
        throw InvalidNumber();
    // Hex is a 32-bit pattern, so $FFFFFFFF is -1 and -$FFFFFFFF is 1.
    return static_cast<std::int32_t>(negative ? 0U - pattern : pattern);
}

const char* SkipDigits(const char* p, const char* end) {
    while (p != end && IsDigit(*p))
        ++p;
    return p;
}

// Saturating, so that a huge exponent cannot overflow the magnitude estimate.
int ExponentValue(const char* p, const char* end) {
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int value = 0;
    for (; p != end; ++p)
        value = std::min(value * 10 + (*p - '0'), 1'000'000);
    return negative ? -value : value;
}

// Decimal exponent of the first non-zero digit of the digits [p, end) that may hold a point.
int LeadingMagnitude(const char* p, const char* end) {
    const char* point = std::find(p, end, '.');
    const char* first = p;
    while (first != end && (*first == '0' || *first == '.'))
        ++first;
    if (first < point)
        return static_cast<int>(point - first) - 1;
    return -static_cast<int>(first - point);
}

double ParseReal(const char* begin, const char* end) {
    const char* p = begin;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p++ == '-';
        if (p == end)
            throw InvalidNumber();
    }
    const char* mantissa = p;
    p = SkipDigits(p, end);
    bool anyDigit = p != mantissa;
    if (p != end && *p == '.') {
        const char* fraction = ++p;
        p = SkipDigits(p, end);
        anyDigit = anyDigit || p != fraction;
    }
    const char* mantissaEnd = p;
    int exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        const char* exponentText = ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        const char* digits = p;
        p = SkipDigits(p, end);
        if (p == digits)
            throw InvalidNumber();
        exponent = ExponentValue(exponentText, p);
    }
    if (p != end)
        throw InvalidNumber();
    if (!anyDigit)
        return negative ? -0.0 : 0.0;

    double value = 0;
    const char* number = *begin == '+' ? begin + 1 : begin;
    const auto result = std::from_chars(number, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: too large is an error, too small is the nearest double, zero.
        if (LeadingMagnitude(mantissa, mantissaEnd) + exponent > 0)
            throw EOverflow();
        return negative ? -0.0 : 0.0;
    }
    if (result.ec != std::errc() || result.ptr != end)
        throw InvalidNumber();
    if (std::isinf(value))
        throw EOverflow();
    return value;
}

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

// Eight ASCII digits at p as a number; false when any of them is no digit.
bool EightDigits(const char* p, std::uint64_t& value) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native != std::endian::little)
        word = __builtin_bswap64(word);
    if (((word & 0xF0F0'F0F0'F0F0'F0F0ULL) |
         (((word + 0x0606'0606'0606'0606ULL) & 0xF0F0'F0F0'F0F0'F0F0ULL) >> 4)) !=
        0x3333'3333'3333'3333ULL)
        return false;
    word -= 0x3030'3030'3030'3030ULL;
    word = word * 10 + (word >> 8);
    constexpr std::uint64_t mask = 0x0000'00FF'0000'00FFULL;
    value = (((word & mask) * 0x000F'4240'0000'0064ULL) +
             (((word >> 16) & mask) * 0x0000'2710'0000'0001ULL)) >>
            32;
    return true;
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
    std::uint64_t digits = values << (8 * (8 - count));
    digits = digits * 10 + (digits >> 8);
    constexpr std::uint64_t mask = 0x0000'00FF'0000'00FFULL;
    return static_cast<std::uint32_t>((((digits & mask) * 0x000F'4240'0000'0064ULL) +
                                       (((digits >> 16) & mask) * 0x0000'2710'0000'0001ULL)) >>
                                      32);
}

// The DepartureTextLength characters at p in the form the program writes: blank or minus,
// d.dddddddddddddd, E, sign, four digits. Fifteen digits and a power of ten up to 22 are exact
// doubles, so one division or multiplication gives the nearest double.
bool WrittenDeparture(const char* p, double& value) {
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if ((p[0] != ' ' && p[0] != '-') || !IsDigit(p[1]) || p[2] != '.' || p[17] != 'E' ||
        (p[18] != '+' && p[18] != '-'))
        return false;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    if (!EightDigits(p + 3, high) || !EightDigits(p + 9, low))
        return false;
    int exponent = 0;
    for (int i = 19; i < DepartureTextLength; ++i) {
        if (!IsDigit(p[i]))
            return false;
        exponent = exponent * 10 + (p[i] - '0');
    }
    const int scale = (p[18] == '-' ? -exponent : exponent) - 14;
    if (scale < -22 || scale > 22)
        return false;
    const std::uint64_t digits = static_cast<std::uint64_t>(p[1] - '0') * 100'000'000'000'000 +
                                 high * 1'000'000 + low % 1'000'000;
    const double magnitude = scale < 0 ? static_cast<double>(digits) / Powers[-scale]
                                       : static_cast<double>(digits) * Powers[scale];
    value = p[0] == '-' ? -magnitude : magnitude;
    return true;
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

// ---------------------------------------------------------------------------------------------
// The ticket file

void TTicket::SaveToFile(TTextFile& file) {
    OpenFile out(file.Path(), O_WRONLY | O_CREAT | O_TRUNC);
    FileWriter writer(out);
    for (const TTicket* t = First; t; t = t->Next) {
        writer.PutIntegerLine(t->Number);
        writer.PutDepartureLine(t->DepartureTime);
        writer.PutLine(t->FromPoint);
        writer.PutLine(t->ToPoint);
        writer.PutIntegerLine(t->CompanyIndex);
        writer.PutIntegerLine(t->ClassIndex);
    }
    writer.Flush();
    out.Close();
    Modified = false;
}

void TTicket::LoadFromFile(TTextFile& file) {
    OpenFile in(file.Path(), O_RDONLY);
    FileWindow window(in);
    const char* position = window.Begin();
    // A 1A byte inside a ticket stops every later field at it, so it ends the load like the end
    // of the file: the ticket in progress is kept with the fields read so far.
    while (std::unique_ptr<TTicket> ticket = NextTicket(window, position))
        Add(ticket.release());
    in.Close();
    Modified = false;
}
