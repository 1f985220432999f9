#include "ui/FoundTickets.h"

#include "store/TicketUnit.h"
#include "ui/CopiedTickets.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// Records go into blocks of this size; a record with longer texts gets a block of its own.
constexpr std::size_t BlockSize = std::size_t{1} << 20;
// Every so many records one states both texts and the whole departure, so that a read starts at
// most this far back.
constexpr std::size_t MarkEvery = 32;

// A record: a byte of these flags, the departure, the number in seven-bit groups, the company
// and the class (a byte each, or 4 when Wide), then each text that is not the same as in the
// record before: its length in seven-bit groups and its bytes. The departure is stored as the
// XOR of its bits with the record before's; the XOR's high bytes, zero where the two departures
// are near, are left out, and the flags' ZeroBytes part counts them. Where a block ends, the
// Link byte and the address of the next block's first record stand instead.
enum RecordFlag : unsigned char {
    SameFrom = 1,
    SameTo = 2,
    WideCompany = 4,
    WideClass = 8,
    ZeroBytes = 0x70,
    Link = 0x80,
};
constexpr int ZeroBytesShift = 4;
constexpr std::size_t LinkBytes = 1 + sizeof(const char*);
// The departure's bytes are written low byte first.
static_assert(std::endian::native == std::endian::little);

// Room for a number in seven-bit groups, the last one's high bit clear.
constexpr std::size_t MaxSevenBitBytes = (sizeof(std::size_t) * 8 + 6) / 7;
// The most a record takes beside its texts.
constexpr std::size_t MostFixedBytes =
    1 + sizeof(double) + 3 * MaxSevenBitBytes + 2 * sizeof(std::int32_t);

template <class Value> char* Put(char* out, const Value& value) {
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

template <class Value> const char* Take(const char* in, Value& value) {
    std::memcpy(&value, in, sizeof value);
    return in + sizeof value;
}

// Company and class indices are small but for a file's odd value, which still shows as it did.
bool Narrow(std::int32_t index) {
    return index >= 0 && index <= std::numeric_limits<unsigned char>::max();
}

char* PutIndex(char* out, std::int32_t index) {
    if (!Narrow(index))
        return Put(out, index);
    *out = static_cast<char>(index);
    return out + 1;
}

const char* TakeIndex(const char* in, bool wide, std::int32_t& index) {
    if (wide)
        return Take(in, index);
    index = static_cast<unsigned char>(*in);
    return in + 1;
}

// Points are a few bytes long, and a call into the C library for each copy or comparison would
// cost more than the work: up to 16 bytes go as two loads of 8 or 4 bytes, which may overlap.
template <class Word> Word WordAt(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

template <class Word> void CopyTwoWords(char* out, const char* in, std::size_t length) {
    const auto first = WordAt<Word>(in);
    const auto last = WordAt<Word>(in + length - sizeof(Word));
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + length - sizeof(Word), &last, sizeof last);
}

template <class Word> bool SameTwoWords(const char* a, const char* b, std::size_t length) {
    const std::size_t last = length - sizeof(Word);
    return ((WordAt<Word>(a) ^ WordAt<Word>(b)) |
            (WordAt<Word>(a + last) ^ WordAt<Word>(b + last))) == 0;
}

void CopyBytes(char* out, const char* in, std::size_t length) {
    if (length > 16)
        std::memcpy(out, in, length);
    else if (length >= 8)
        CopyTwoWords<std::uint64_t>(out, in, length);
    else if (length >= 4)
        CopyTwoWords<std::uint32_t>(out, in, length);
    else
        for (std::size_t i = 0; i < length; ++i)
            out[i] = in[i];
}

bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t length = a.size();
    if (length != b.size())
        return false;
    if (length > 16)
        return a == b;
    if (length >= 8)
        return SameTwoWords<std::uint64_t>(a.data(), b.data(), length);
    if (length >= 4)
        return SameTwoWords<std::uint32_t>(a.data(), b.data(), length);
    for (std::size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

char* PutSevenBits(char* out, std::size_t value) {
    for (; value >= 0x80; value >>= 7)
        *out++ = static_cast<char>(0x80 | (value & 0x7F));
    *out++ = static_cast<char>(value);
    return out;
}

const char* TakeSevenBits(const char* in, std::size_t& value) {
    value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        value |= std::size_t{byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return in;
    }
}

char* PutText(char* out, std::string_view text, std::string_view& copy) {
    out = PutSevenBits(out, text.size());
    CopyBytes(out, text.data(), text.size());
    copy = {out, text.size()};
    return out + text.size();
}

const char* TakeText(const char* in, std::string_view& text) {
    std::size_t length = 0;
    in = TakeSevenBits(in, length);
    text = {in, length};
    return in + length;
}

char* PutNumber(char* out, std::int32_t number) {
    return PutSevenBits(out, static_cast<std::uint32_t>(number));
}

const char* TakeNumber(const char* in, std::int32_t& number) {
    std::size_t bits = 0;
    in = TakeSevenBits(in, bits);
    number = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return in;
}

// The high bytes of the XOR of a departure's bits with the one before, which are left out.
unsigned ZeroHighBytes(std::uint64_t change) {
    return std::min(static_cast<unsigned>(std::countl_zero(change)) / 8, 7u);
}

// Writes all 8 bytes, of which the record keeps those below the zero ones.
char* PutDeparture(char* out, std::uint64_t change) {
    std::memcpy(out, &change, sizeof change);
    return out + sizeof change - ZeroHighBytes(change);
}

const char* TakeDeparture(const char* in, unsigned zeroBytes, double& departure) {
    std::uint64_t change = 0;
    const std::size_t kept = sizeof change - zeroBytes;
    for (std::size_t i = 0; i < kept; ++i)
        change |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
    departure = std::bit_cast<double>(std::bit_cast<std::uint64_t>(departure) ^ change);
    return in + kept;
}

// Reads the record at `in` over the fields of the record before it, and returns where the next
// one starts.
const char* TakeRecord(const char* in, FoundTickets::Fields& fields) {
    if (static_cast<unsigned char>(*in) & Link)
        Take(in + 1, in);
    const auto flags = static_cast<unsigned char>(*in++);
    in = TakeDeparture(in, (flags & ZeroBytes) >> ZeroBytesShift, fields.DepartureTime);
    in = TakeNumber(in, fields.Number);
    in = TakeIndex(in, flags & WideCompany, fields.CompanyIndex);
    in = TakeIndex(in, flags & WideClass, fields.ClassIndex);
    if (!(flags & SameFrom))
        in = TakeText(in, fields.FromPoint);
    if (!(flags & SameTo))
        in = TakeText(in, fields.ToPoint);
    return in;
}

} // namespace

void FoundTickets::NextBlock(std::size_t bytes) {
    while (block < blocks.size() && blocks[block].Size < bytes)
        ++block;
    if (block == blocks.size()) {
        const std::size_t size = std::max(bytes, BlockSize);
        blocks.push_back({std::make_unique_for_overwrite<char[]>(size), size});
    }
    char* const next = blocks[block].Bytes.get();
    if (free) {
        *free = static_cast<char>(Link);
        Put(free + 1, next);
    }
    free = next;
    freeEnd = next + blocks[block].Size;
    ++block;
}

char* FoundTickets::Room(std::size_t bytes) {
    // Each block keeps room for the link to the next.
    if (static_cast<std::size_t>(freeEnd - free) < bytes + LinkBytes)
        NextBlock(bytes + LinkBytes);
    return free;
}

template <class Ticket> void FoundTickets::AppendCopy(const Ticket& ticket) {
    const std::string_view from = ticket.FromPoint;
    const std::string_view to = ticket.ToPoint;
    const bool marked = count % MarkEvery == 0;
    const bool sameFrom = !marked && SameBytes(from, lastFrom);
    const bool sameTo = !marked && SameBytes(to, lastTo);
    const auto departure = std::bit_cast<std::uint64_t>(ticket.DepartureTime);
    const std::uint64_t change = marked ? departure : departure ^ lastDeparture;
    char* const record =
        Room(MostFixedBytes + (sameFrom ? 0 : from.size()) + (sameTo ? 0 : to.size()));
    if (marked)
        marks.push_back(record);
    unsigned flags = ZeroHighBytes(change) << ZeroBytesShift;
    flags |= sameFrom ? SameFrom : 0;
    flags |= sameTo ? SameTo : 0;
    flags |= Narrow(ticket.CompanyIndex) ? 0 : WideCompany;
    flags |= Narrow(ticket.ClassIndex) ? 0 : WideClass;
    *record = static_cast<char>(flags);
    char* out = PutDeparture(record + 1, change);
    out = PutNumber(out, ticket.Number);
    out = PutIndex(out, ticket.CompanyIndex);
    out = PutIndex(out, ticket.ClassIndex);
    if (!sameFrom)
        out = PutText(out, from, lastFrom);
    if (!sameTo)
        out = PutText(out, to, lastTo);
    lastDeparture = departure;
    free = out;
    ++count;
}

void FoundTickets::Append(const TTicket& ticket) {
    AppendCopy(ticket);
}

void FoundTickets::Append(const Fields& ticket) {
    AppendCopy(ticket);
}

void FoundTickets::Clear() {
    count = 0;
    block = 0;
    free = nullptr;
    freeEnd = nullptr;
    marks.clear();
    lastFrom = {};
    lastTo = {};
    readNext = nullptr;
    readAt = 0;
}

void FoundTickets::ReadFromMark(std::size_t index) const {
    readNext = marks[index / MarkEvery];
    readAt = index / MarkEvery * MarkEvery;
}

FoundTickets::Fields FoundTickets::At(std::size_t index) const {
    // On from the copy read last where that is nearer than the mark.
    if (!readNext || index + 1 < readAt || readAt < index / MarkEvery * MarkEvery)
        ReadFromMark(index);
    for (; readAt <= index; ++readAt) {
        // A mark's departure stands whole: its change is from the bits of +0.0.
        if (readAt % MarkEvery == 0)
            read.DepartureTime = 0.0;
        readNext = TakeRecord(readNext, read);
    }
    return read;
}

int FoundTicketsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(found.Count()) + 1;
}

int FoundTicketsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TicketColumnCount;
}

QVariant FoundTicketsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= found.Count() || !dateForm)
        return QString();
    return TicketCellText(found.At(row), index.column(), *dateForm);
}

QVariant FoundTicketsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return TicketHeaderText(section, orientation, role);
}

std::shared_ptr<const CopiedRows>
FoundTicketsModel::CopyRows(const std::vector<RowRange>& ranges) const {
    return CopiedTickets::Copy(ranges, static_cast<int>(found.Count()), dateForm,
                               [this](int row) { return found.At(static_cast<std::size_t>(row)); });
}

void FoundTicketsModel::ShowFound(const std::function<void(FoundTickets&)>& find,
                                  std::shared_ptr<const DateTimeFormatter> form) {
    beginResetModel();
    found.Clear();
    dateForm = nullptr;
    try {
        find(found);
    } catch (...) {
        found.Clear();
        endResetModel();
        throw;
    }
    dateForm = std::move(form);
    endResetModel();
}

void FoundTicketsModel::Reset() {
    beginResetModel();
    found = {};
    dateForm = nullptr;
    endResetModel();
}
