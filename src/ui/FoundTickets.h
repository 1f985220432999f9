#pragma once

// The search window's results: the tickets found, held or copied, and a model over them.

#include "platform/RegionalSettings.h"
#include "platform/TableClipboard.h"
#include "store/TicketUnit.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The distinct texts of a set of copies, each kept once: a list holds few (its places). A text is
// found again through a small table of the texts seen lately; one that was pushed out of it only
// comes in again.
class FoundTexts {
public:
    FoundTexts();

    // The index of a text the same as `text`, which it adds unless it was seen lately.
    std::uint32_t IndexOf(std::string_view text);
    const std::string& operator[](std::uint32_t index) const { return texts[index]; }
    void Clear();

private:
    // A text noted in `seen`: its length and the words that, up to 16 bytes, are all of it.
    struct Seen {
        std::uint64_t First;
        std::uint64_t Last;
        std::uint32_t Size;
        std::uint32_t Text;
    };

    std::vector<std::string> texts;
    std::vector<Seen> seen;
};

// The tickets a search found, a snapshot of them. Find keeps only a pointer to each ticket of the
// list it found, holding them (TicketHolder): the list tells these before it changes or frees a
// ticket, and only then is a held ticket copied, so a Find reads no text of the tickets it finds
// and takes 8 bytes a ticket. A copy is a record of the fields the columns show, each field
// kept as its column's type of field says (TicketColumns.cpp: numbers as their bytes, texts as
// indices into the copies' distinct texts), so that on a list of a few hundred places a copy of
// the six columns takes 28 bytes; the clipboard's copies are all such records. Pointers and
// records go into blocks of a fixed size, so that they never need twice their memory while they
// grow; after Clear the next ones take the memory of the earlier ones.
class FoundTickets : public TicketHolder {
public:
    FoundTickets();
    ~FoundTickets();
    FoundTickets(const FoundTickets&) = delete;
    FoundTickets& operator=(const FoundTickets&) = delete;

    // Holds each ticket of the list, first to last, that `matches`, in place of a copy.
    template <class Matches> void HoldEach(Matches matches);
    // A copy of a ticket.
    void Append(const TTicket& ticket);
    // A copy of another set's ticket.
    void Append(const FoundTickets& copies, std::size_t index);
    // Lets go of every ticket held, and forgets them all.
    void Clear();
    // Clear, and gives back the memory.
    void Forget();
    std::size_t Count() const { return count; }
    // How many of them are copies, the rest held.
    std::size_t Copies() const { return records; }
    // Cell `col` of ticket `index` as the ticket tables wrote it; no text outside the columns.
    QString CellText(std::size_t index, int col, const DateTimeFormatter& form) const;

    void Releasing(const TTicket& ticket) noexcept override;
    void ReleasingAll() noexcept override;

private:
    // Where the found tickets are: an even entry is a held ticket's address, an odd one the
    // index of a record, shifted up past its low bit; Lost, a copy that found no memory.
    using Entry = std::uintptr_t;
    static constexpr Entry Lost = ~Entry{0};

    Entry& EntryAt(std::size_t index);
    Entry EntryAt(std::size_t index) const;
    // The entry after the last, which the callers fill and then count.
    Entry& NewEntry();
    // The room for held tickets after the last in the block they go into; Filled counts the
    // first `filled` of them.
    std::span<Entry> Room();
    void Filled(std::size_t filled);
    // A record of `ticket`'s copy.
    Entry CopyOf(const TTicket& ticket);
    Entry CopyOf(const FoundTickets& copies, Entry entry);
    unsigned char* NewRecord();
    const unsigned char* RecordAt(std::size_t index) const;
    // The entry holding `ticket`, or null.
    Entry* EntryHolding(const TTicket& ticket);
    void IndexHeld();
    void LetGo() noexcept;

    std::size_t recordSize;
    std::size_t count = 0;
    std::size_t records = 0;
    bool holding = false;
    std::vector<std::unique_ptr<Entry[]>> entryBlocks;
    std::vector<std::unique_ptr<unsigned char[]>> recordBlocks;
    FoundTexts texts;
    // Where each held ticket's entry is, by its address, made when the list first tells of a
    // held ticket: 1 + the entry's index, 0 for none. A power of two, at most half full.
    std::vector<std::uint32_t> heldAt;
    // How many entries heldAt was made over.
    std::size_t indexed = 0;
};

template <class Matches> void FoundTickets::HoldEach(Matches matches) {
    const TTicket* ticket = TTicket::First;
    while (ticket) {
        const std::span<Entry> room = Room();
        // Each ticket is written after the last match and stays only if it matches too.
        std::size_t filled = 0;
        for (; ticket && filled < room.size(); ticket = ticket->Next) {
            room[filled] = reinterpret_cast<Entry>(ticket);
            filled += matches(*ticket) ? 1 : 0;
        }
        Filled(filled);
    }
}

// The found tickets as the ticket table wrote them when they were found; one empty row ends it.
class FoundTicketsModel : public QAbstractTableModel, public RowCopier {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Copies of the rows' copies: the next search reuses the memory of these.
    std::shared_ptr<const CopiedRows> CopyRows(const std::vector<RowRange>& ranges) const override;

    // Shows the tickets that `find` holds or copies, in this date-time form from now on. The
    // tickets shown before are let go of first and their memory holds the new ones; should `find`
    // fail, none is shown. The views learn of it all in one reset.
    void ShowFound(const std::function<void(FoundTickets&)>& find,
                   std::shared_ptr<const DateTimeFormatter> form);
    // Shows none, and lets go of the tickets and of the memory of the copies.
    void Reset();

private:
    FoundTickets found;
    std::shared_ptr<const DateTimeFormatter> dateForm;
};
