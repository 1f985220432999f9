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
#include <string>
#include <string_view>
#include <vector>

class TTicket;

// Copies of the tickets a search found: each a record of its numbers and departure and of two
// indices into the distinct texts of the copies, which a list holds few of (its places), so that
// a copy takes 28 bytes beside its texts' first appearance. Records go into blocks of a fixed
// size, so that a search's copies never need twice their memory while they grow; after Clear the
// next copies take the memory of the earlier ones.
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

    FoundTickets();

    void Append(const TTicket& ticket);
    // A copy of another copy's fields.
    void Append(const Fields& ticket);
    void Clear();
    std::size_t Count() const { return count; }
    // The texts stay until the next Append or Clear.
    Fields At(std::size_t index) const;

private:
    // The departure as its bytes, so that the record needs no 8-byte alignment.
    struct Record {
        unsigned char Departure[sizeof(double)];
        std::int32_t Number;
        std::int32_t CompanyIndex;
        std::int32_t ClassIndex;
        std::uint32_t FromPoint;
        std::uint32_t ToPoint;
    };
    // A text noted in `seen`: its length (its low 32 bits) and the words that, up to 16 bytes,
    // are all of it.
    struct Seen {
        std::uint64_t First;
        std::uint64_t Last;
        std::uint32_t Size;
        std::uint32_t Text;
    };

    // A ticket of the list or another copy's fields.
    template <class Ticket> void AppendCopy(const Ticket& ticket);
    // The index of a text the same as `text`, which it adds unless it was seen lately.
    std::uint32_t TextOf(std::string_view text);

    std::size_t count = 0;
    std::vector<std::unique_ptr<Record[]>> blocks;
    std::vector<std::string> texts;
    // The texts appended lately, found by a hash of their words; one that was pushed out only
    // comes into `texts` again.
    std::vector<Seen> seen;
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
