#pragma once

// The search window's results: compact copies of the tickets found, and a model over them.

#include "platform/RegionalSettings.h"
#include "platform/TableClipboard.h"
#include "ui/TicketColumns.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class TTicket;

// Copies of the tickets a search found, compact: each a record of its fields in one of a few
// large blocks, about a dozen bytes beside its texts. A record leaves out a text that is the same
// as in the copy before it (a search by a point finds only tickets with that point, and a list
// names few places) and the high bytes its departure shares with the one before. Copies are
// appended in place, without moving the earlier ones, so that a search's copies never need twice
// their memory; after Clear the next copies take the memory of the earlier ones.
class FoundTickets {
public:
    struct Fields {
        std::int32_t Number;
        std::int32_t CompanyIndex;
        std::int32_t ClassIndex;
        double DepartureTime;
        std::string_view FromPoint;
        std::string_view ToPoint;
    };

    void Append(const TTicket& ticket);
    // A copy of another copy's fields, which may go when this one is made.
    void Append(const Fields& ticket);
    void Clear();
    std::size_t Count() const { return count; }
    // Quickest for the copies in order, as a view reads them: each is read on from the one
    // before.
    Fields At(std::size_t index) const;

private:
    // A ticket of the list or another copy's fields.
    template <class Ticket> void AppendCopy(const Ticket& ticket);
    // Room for a record of at most `bytes`, in the block being filled or the next one.
    char* Room(std::size_t bytes);
    void NextBlock(std::size_t bytes);
    // Reads on from the mark at or before `index`.
    void ReadFromMark(std::size_t index) const;

    struct Block {
        std::unique_ptr<char[]> Bytes;
        std::size_t Size;
    };

    std::size_t count = 0;
    std::vector<Block> blocks;
    // The block being filled, and its part still free.
    std::size_t block = 0;
    char* free = nullptr;
    char* freeEnd = nullptr;
    // Where every MarkEvery-th record starts, a mark: it states both texts and the whole
    // departure, so that a read can start there.
    std::vector<const char*> marks;
    // The departure and the texts of the copy appended last.
    std::uint64_t lastDeparture = 0;
    std::string_view lastFrom;
    std::string_view lastTo;
    // The copy read last (`readAt` - 1) and where the record after it starts; null for none.
    mutable const char* readNext = nullptr;
    mutable std::size_t readAt = 0;
    mutable Fields read{};
};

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

    // Shows the tickets that `find` copies, in this date-time form from now on. The copies shown
    // before are let go first and their memory holds the new ones; should `find` fail, none is
    // shown. The views learn of it all in one reset.
    void ShowFound(const std::function<void(FoundTickets&)>& find,
                   std::shared_ptr<const DateTimeFormatter> form);
    // Shows none, and lets go of the memory of the copies.
    void Reset();

private:
    FoundTickets found;
    std::shared_ptr<const DateTimeFormatter> dateForm;
};
