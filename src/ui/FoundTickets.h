#pragma once

// The search window's results: compact copies of the tickets found, and a model over them.

#include "platform/RegionalSettings.h"
#include "platform/TableClipboard.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TTicket;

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

// Copies of the tickets a search found: each a record of the fields the columns show, each field
// kept as its column's type of field says (TicketColumns.cpp: numbers as their bytes, texts as
// indices into the copies' distinct texts), so that on a list of a few hundred places a copy of
// the six columns takes 28 bytes. Records go into blocks of a fixed size, so that a search's copies
// never need twice their memory while they grow; after Clear the next copies take the memory of
// the earlier ones.
class FoundTickets {
public:
    FoundTickets();

    void Append(const TTicket& ticket);
    // A copy of another set's copy.
    void Append(const FoundTickets& copies, std::size_t index);
    void Clear();
    std::size_t Count() const { return count; }
    // Cell `col` of copy `index` as the ticket tables wrote it; no text outside the columns.
    QString CellText(std::size_t index, int col, const DateTimeFormatter& form) const;

private:
    // The record after the last, which Append fills and then counts.
    unsigned char* NewRecord();
    const unsigned char* RecordAt(std::size_t index) const;

    std::size_t recordSize;
    std::size_t count = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    FoundTexts texts;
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
