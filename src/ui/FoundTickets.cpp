/*
 * Keeps a search's tickets as pointers into the live list, and turns a pointer into a compact
 * record once the list tells that its ticket is going, so that cells can be read either way. An
 * entry names a ticket or a record, and a record names texts by index, so entries, records and
 * texts are cleared together. Room and Filled add held tickets, Append adds copies; the model at
 * the end shows the set and wraps each new search in a model reset.
 */
#include "ui/FoundTickets.h"

#include "ui/CopiedTickets.h"
#include "ui/TicketColumns.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>

namespace {

// An entry with its low bit clear is a held ticket's address (tickets are aligned, so the bit is
// free); with it set, the number of a copy's record.
const TTicket& HeldTicket(std::uintptr_t entry) {
    return *reinterpret_cast<const TTicket*>(entry); // NOLINT(performance-no-int-to-ptr)
}

// Records go into blocks of this many.
constexpr std::size_t BlockRecords = std::size_t{1} << 15;
// Room for the texts seen lately, a power of two small enough to stay in the processor's nearest
// cache, and how many slots a text may look at from its own: a list's few hundred places stay.
constexpr std::size_t SeenSlots = 1024;
constexpr std::size_t SeenProbes = 8;
constexpr std::uint32_t NoText = std::numeric_limits<std::uint32_t>::max();

template <class Word> Word WordAt(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Two words that, with the length, tell apart any two texts of up to 16 bytes. Points are a few
// bytes long and of many lengths: four loads of 4 bytes, which may overlap, cover all of such a
// text whatever its length from 4 bytes up, so that the length picks no way through the code.
struct Words {
    std::uint64_t First;
    std::uint64_t Last;
};

// With 10 bytes the loads start at 0, 4, 2 and 6; with 6 bytes at 0, 2, 0 and 2. Past 16 bytes
// only the first and last 8 are covered, so IndexOf must then compare the texts themselves.
Words WordsOf(std::string_view text) {
    const char* const bytes = text.data();
    const std::size_t length = text.size();
    if (length >= 4) {
        const std::size_t second = std::min<std::size_t>(4, length - 4);
        const std::size_t third = length >= 8 ? length - 8 : 0;
        return {WordAt<std::uint32_t>(bytes) | std::uint64_t{WordAt<std::uint32_t>(bytes + second)}
                                                   << 32,
                WordAt<std::uint32_t>(bytes + third) |
                    std::uint64_t{WordAt<std::uint32_t>(bytes + length - 4)} << 32};
    }
    // Too short for one load, so the bytes are packed singly: "ab" gives 0x6261, an empty text 0.
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length; ++i)
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return {word, 0};
}

std::size_t SlotOf(const Words& words, std::size_t length) {
    const std::uint64_t hash =
        (words.First * 0x9E3779B97F4A7C15u) ^ ((words.Last + length) * 0xC2B2AE3D27D4EB4Fu);
    return static_cast<std::size_t>(hash >> 40) & (SeenSlots - 1);
}

} // namespace

FoundTexts::FoundTexts()
    : seen(SeenSlots, Seen{0, 0, 0, NoText}) {}

// Looks at up to 8 slots from the text's own, wrapping at the table's end. A text pushed out of
// its slot is stored again when it returns, so different indices do not prove different texts.
std::uint32_t FoundTexts::IndexOf(std::string_view text) {
    const Words words = WordsOf(text);
    const std::size_t home = SlotOf(words, text.size());
    for (std::size_t probe = 0; probe < SeenProbes; ++probe) {
        Seen& slot = seen[(home + probe) & (SeenSlots - 1)];
        // Slots are emptied only all at once, by Clear, so an empty one proves that the text is
        // not noted further on.
        if (slot.Text == NoText) {
            texts.emplace_back(text);
            slot = {words.First, words.Last, static_cast<std::uint32_t>(text.size()),
                    static_cast<std::uint32_t>(texts.size() - 1)};
            return slot.Text;
        }
        if (slot.Size == static_cast<std::uint32_t>(text.size()) && slot.First == words.First &&
            slot.Last == words.Last && (text.size() <= 16 || texts[slot.Text] == text))
            return slot.Text;
    }
    // Many different texts: the newest takes its own slot.
    texts.emplace_back(text);
    // The text pushed out stays in `texts`, so records naming its index still read it.
    seen[home] = {words.First, words.Last, static_cast<std::uint32_t>(text.size()),
                  static_cast<std::uint32_t>(texts.size() - 1)};
    return seen[home].Text;
}

void FoundTexts::Clear() {
    texts.clear();
    // A slot left filled would match later and give the index of a dropped text.
    std::fill(seen.begin(), seen.end(), Seen{0, 0, 0, NoText});
}

FoundTickets::FoundTickets()
    : recordSize(KeptTicketSize()) {}

FoundTickets::~FoundTickets() {
    TTicket::EndHold(*this);
}

FoundTickets::Entry& FoundTickets::EntryAt(std::size_t index) {
    return entryBlocks[index / BlockRecords][index % BlockRecords];
}

FoundTickets::Entry FoundTickets::EntryAt(std::size_t index) const {
    return entryBlocks[index / BlockRecords][index % BlockRecords];
}

// Leaves `count` alone, so an entry whose copy fails is not counted and its place is used again.
// Blocks kept through a Clear are filled before a new one is made.
FoundTickets::Entry& FoundTickets::NewEntry() {
    const std::size_t block = count / BlockRecords;
    if (block == entryBlocks.size())
        entryBlocks.push_back(std::make_unique_for_overwrite<Entry[]>(BlockRecords));
    return entryBlocks[block][count % BlockRecords];
}

unsigned char* FoundTickets::NewRecord() {
    const std::size_t block = records / BlockRecords;
    if (block == recordBlocks.size())
        recordBlocks.push_back(
            std::make_unique_for_overwrite<unsigned char[]>(BlockRecords * recordSize));
    return recordBlocks[block].get() + records % BlockRecords * recordSize;
}

const unsigned char* FoundTickets::RecordAt(std::size_t index) const {
    return recordBlocks[index / BlockRecords].get() + index % BlockRecords * recordSize;
}

// `records` grows only after the fields are written, so a throw leaves the record's place free.
// Record 5 becomes entry 11, odd as the mark of a copy.
FoundTickets::Entry FoundTickets::CopyOf(const TTicket& ticket) {
    KeepTicketColumns(ticket, NewRecord(), texts);
    return Entry{records++} << 1 | 1;
}

FoundTickets::Entry FoundTickets::CopyOf(const FoundTickets& copies, Entry entry) {
    // Lost is odd too, so it must be caught before the low bit is taken to mean a record.
    if (entry == Lost)
        return Lost;
    if (!(entry & 1))
        return CopyOf(HeldTicket(entry));
    // The record's text indices count in the other set's texts, so both sets' texts are needed.
    KeepTicketColumnsAgain(copies.RecordAt(entry >> 1), copies.texts, NewRecord(), texts);
    return Entry{records++} << 1 | 1;
}

std::span<FoundTickets::Entry> FoundTickets::Room() {
    if (!holding) {
        TTicket::BeginHold(*this);
        holding = true;
    }
    const std::size_t block = count / BlockRecords;
    if (block == entryBlocks.size())
        entryBlocks.push_back(std::make_unique_for_overwrite<Entry[]>(BlockRecords));
    // At count 40000 this is block 1 from place 7232, with room for 25536 entries; it is never
    // empty.
    return {entryBlocks[block].get() + count % BlockRecords, BlockRecords - count % BlockRecords};
}

void FoundTickets::Filled(std::size_t filled) {
    count += filled;
}

void FoundTickets::Append(const TTicket& ticket) {
    Entry& entry = NewEntry();
    entry = CopyOf(ticket);
    ++count;
}

void FoundTickets::Append(const FoundTickets& copies, std::size_t index) {
    Entry& entry = NewEntry();
    entry = CopyOf(copies, copies.EntryAt(index));
    ++count;
}

// The held entries still point at their tickets afterwards, with no notice to come, so the caller
// must drop them, as Clear does.
void FoundTickets::LetGo() noexcept {
    if (holding)
        TTicket::EndHold(*this);
    holding = false;
    heldAt.clear();
}

void FoundTickets::Clear() {
    LetGo();
    count = 0;
    records = 0;
    texts.Clear();
}

void FoundTickets::Forget() {
    Clear();
    entryBlocks = decltype(entryBlocks)();
    recordBlocks = decltype(recordBlocks)();
    heldAt = decltype(heldAt)();
    texts = FoundTexts();
}

QString FoundTickets::CellText(std::size_t index, int col, const DateTimeFormatter& form) const {
    const Entry entry = EntryAt(index);
    if (entry == Lost)
        return {};
    if (entry & 1)
        return KeptCellText(RecordAt(entry >> 1), col, texts, form);
    return TicketCellText(HeldTicket(entry), col, form);
}

namespace {

std::size_t SlotOfTicket(const TTicket* ticket, std::size_t slots) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ticket));
    return static_cast<std::size_t>((address >> 4) * 0x9E3779B97F4A7C15u >> 32) & (slots - 1);
}

} // namespace

// For 100 entries the slots double from 16 to 256. At least half stay empty, so a probe always
// meets a 0 and ends.
void FoundTickets::IndexHeld() {
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    heldAt.assign(slots, 0);
    indexed = count;
    for (std::size_t index = 0; index < count; ++index) {
        const Entry entry = EntryAt(index);
        if (entry & 1)
            continue;
        std::size_t slot = SlotOfTicket(&HeldTicket(entry), slots);
        while (heldAt[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        heldAt[slot] = static_cast<std::uint32_t>(index + 1);
    }
}

// An address is even, so it equals neither a record's entry nor Lost. The table is made again when
// entries were added; LetGo empties it, which covers a later search that ends at the same count.
FoundTickets::Entry* FoundTickets::EntryHolding(const TTicket& ticket) {
    const auto address = reinterpret_cast<Entry>(&ticket);
    if (heldAt.empty() || indexed != count) {
        try {
            IndexHeld();
        } catch (const std::bad_alloc&) {
            // Without memory for the table, a scan of the entries finds the ticket without
            // allocating; the next call tries the table again.
            heldAt.clear();
            for (std::size_t index = 0; index < count; ++index)
                if (EntryAt(index) == address)
                    return &EntryAt(index);
            return nullptr;
        }
    }
    // A ticket copied before keeps its slot, its entry now a record's.
    for (std::size_t slot = SlotOfTicket(&ticket, heldAt.size()); heldAt[slot] != 0;
         slot = (slot + 1) & (heldAt.size() - 1))
        if (EntryAt(heldAt[slot] - 1) == address)
            return &EntryAt(heldAt[slot] - 1);
    return nullptr;
}

void FoundTickets::Releasing(const TTicket& ticket) noexcept {
    Entry* entry = EntryHolding(ticket);
    if (!entry)
        return;
    // The pointer must go even when the copy fails, as the ticket may be freed next: the entry
    // becomes Lost and its cells read empty.
    try {
        *entry = CopyOf(ticket);
    } catch (const std::bad_alloc&) {
        *entry = Lost;
    }
}

void FoundTickets::ReleasingAll() noexcept {
    for (std::size_t index = 0; index < count; ++index) {
        Entry& entry = EntryAt(index);
        if (entry & 1)
            continue;
        try {
            entry = CopyOf(HeldTicket(entry));
        } catch (const std::bad_alloc&) {
            entry = Lost;
        }
    }
    // No held entry is left, so LetGo has no hold to end, and the next Room begins a new one.
    holding = false;
    heldAt = decltype(heldAt)();
}

int FoundTicketsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(found.Count()) + 1;
}

int FoundTicketsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TicketColumnCount();
}

QVariant FoundTicketsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    // The row after the last ticket shows an empty text, as does any row without a date form.
    if (row >= found.Count() || !dateForm)
        return QString();
    return found.CellText(row, index.column(), *dateForm);
}

QVariant FoundTicketsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return TicketHeaderText(section, orientation, role);
}

std::shared_ptr<const CopiedRows>
FoundTicketsModel::CopyRows(const std::vector<RowRange>& ranges) const {
    // The count leaves out the empty last row. The clipboard gets a set of its own, which the next
    // search does not touch.
    return CopiedTickets::Copy(ranges, static_cast<int>(found.Count()), dateForm,
                               [this](FoundTickets& copies, int row) {
                                   copies.Append(found, static_cast<std::size_t>(row));
                               });
}

void FoundTicketsModel::ShowFound(const std::function<void(FoundTickets&)>& find,
                                  std::shared_ptr<const DateTimeFormatter> form) {
    beginResetModel();
    found.Clear();
    dateForm = nullptr;
    try {
        find(found);
    } catch (...) {
        // Drops what `find` added before it threw. The reset must end before the error goes on, or
        // the views would wait in it; `dateForm` stays null.
        found.Clear();
        endResetModel();
        throw;
    }
    dateForm = std::move(form);
    endResetModel();
}

void FoundTicketsModel::Reset() {
    beginResetModel();
    found.Forget();
    dateForm = nullptr;
    endResetModel();
}
