#include "ui/TicketTable.h"

#include "platform/CodePageTable.h"
#include "store/TicketUnit.h"

#include <algorithm>
#include <charconv>

namespace {

QStringView NameAt(const std::vector<QString>& names, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return {};
    return names[static_cast<std::size_t>(index)];
}

QStringView NumberText(std::int32_t number, std::u16string& buffer) {
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    buffer.assign(digits, end);
    return buffer;
}

QStringView PointText(const std::string& bytes, std::u16string& buffer, std::size_t limit) {
    const CodePageTable& codePage = CodePageTable::Instance();
    if (bytes.size() <= limit)
        return codePage.Decode(bytes, buffer);
    return codePage.Decode(bytes.substr(0, limit), buffer);
}

QStringView CellOf(const TTicket& ticket, const TicketTexts& texts, int col, std::u16string& buffer,
                   std::size_t limit) {
    switch (col) {
    case 0:
        return NumberText(ticket.Number, buffer);
    case 1:
        return texts.DateTime.Format(ticket.DepartureTime, buffer);
    case 2:
        return PointText(ticket.FromPoint, buffer, limit);
    case 3:
        return PointText(ticket.ToPoint, buffer, limit);
    case 4:
        return NameAt(texts.CompanyNames, ticket.CompanyIndex);
    case 5:
        return NameAt(texts.ClassNames, ticket.ClassIndex);
    default:
        return {};
    }
}

// A row of a snapshot: a copy of its ticket, in no list, or none for a row that showed none.
using TicketCopy = std::shared_ptr<const TTicket>;

TicketCopy CopyOf(const TTicket& ticket) {
    return std::make_shared<const TTicket>(ticket.DepartureTime, ticket.FromPoint, ticket.ToPoint,
                                           ticket.Number, ticket.CompanyIndex, ticket.ClassIndex);
}

// Copies of the matched tickets, written as the table wrote them when they were found.
class TicketCopies : public GridCells {
public:
    TicketCopies(std::shared_ptr<const TicketTexts> texts, std::vector<TicketCopy> tickets)
        : texts(std::move(texts))
        , tickets(std::move(tickets)) {}

    QStringView Text(int col, int row, std::u16string& buffer, std::size_t limit) const override {
        const TicketCopy* ticket = At(row);
        return ticket && *ticket ? CellOf(**ticket, *texts, col, buffer, limit) : QStringView();
    }

    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const override {
        std::vector<TicketCopy> chosen;
        chosen.reserve(rows.size());
        for (int row : rows) {
            const TicketCopy* ticket = At(row);
            chosen.push_back(ticket ? *ticket : TicketCopy());
        }
        return std::make_shared<TicketCopies>(texts, std::move(chosen));
    }

private:
    const TicketCopy* At(int row) const {
        if (row < 1 || static_cast<std::size_t>(row) > tickets.size())
            return nullptr;
        return &tickets[static_cast<std::size_t>(row) - 1];
    }

    std::shared_ptr<const TicketTexts> texts;
    std::vector<TicketCopy> tickets;
};

} // namespace

void SetUpTicketColumns(StringGrid& grid) {
    grid.SetColCount(static_cast<int>(TicketColumns.size()));
    for (std::size_t col = 0; col < TicketColumns.size(); ++col) {
        grid.SetColWidth(static_cast<int>(col), TicketColumns[col].Width);
        grid.SetCells(static_cast<int>(col), 0, TicketColumns[col].Header);
    }
}

const TTicket* TicketRows::At(int row) const {
    if (row < 1 || static_cast<std::size_t>(row) > tickets.size())
        return nullptr;
    return tickets[static_cast<std::size_t>(row) - 1];
}

QStringView TicketRows::Text(int col, int row, std::u16string& buffer, std::size_t limit) const {
    const TTicket* ticket = At(row);
    return ticket ? CellOf(*ticket, *texts, col, buffer, limit) : QStringView();
}

std::shared_ptr<const GridCells> TicketRows::Snapshot(const std::vector<int>& rows) const {
    std::vector<TicketCopy> copies;
    copies.reserve(rows.size());
    for (int row : rows) {
        const TTicket* ticket = At(row);
        copies.push_back(ticket ? CopyOf(*ticket) : TicketCopy());
    }
    return std::make_shared<TicketCopies>(texts, std::move(copies));
}
