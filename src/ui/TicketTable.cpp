#include "ui/TicketTable.h"

#include "platform/CodePageTable.h"
#include "store/TicketUnit.h"

#include <charconv>
#include <optional>
#include <string_view>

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

// The first `limit` characters of a text: a long text costs no more than a short one.
QStringView PointText(std::string_view bytes, std::u16string& buffer, std::size_t limit) {
    return CodePageTable::Instance().Decode(bytes.substr(0, limit), buffer);
}

// Cell `col` of a ticket of the list, or of a copy with the same fields.
template <class Ticket>
QStringView CellOf(const Ticket& ticket, const TicketTexts& texts, int col, std::u16string& buffer,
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

// A copied ticket as its cells read it: the two texts are views into the copies' text store.
struct CopiedFields {
    std::int32_t Number;
    std::int32_t CompanyIndex;
    std::int32_t ClassIndex;
    double DepartureTime;
    std::string_view FromPoint;
    std::string_view ToPoint;
};

// Copies of the matched tickets, written as the table wrote them when they were found: the
// numbers of each, and the texts of all in one store, so that many copies cost a few blocks.
class TicketCopies : public GridCells {
public:
    explicit TicketCopies(std::shared_ptr<const TicketTexts> texts)
        : texts(std::move(texts)) {}

    void Reserve(std::size_t count, std::size_t pointBytes) {
        copies.reserve(count);
        points.reserve(pointBytes);
    }

    // The next row: a copy of `ticket`, or an empty row for none.
    template <class Ticket> void Append(const Ticket* ticket) {
        Copy copy;
        if (ticket) {
            copy = {ticket->Number,         ticket->CompanyIndex,
                    ticket->ClassIndex,     ticket->DepartureTime,
                    points.size(),          ticket->FromPoint.size(),
                    ticket->ToPoint.size(), true};
            points.append(ticket->FromPoint);
            points.append(ticket->ToPoint);
        }
        copies.push_back(copy);
    }

    QStringView Text(int col, int row, std::u16string& buffer, std::size_t limit) const override {
        const std::optional<CopiedFields> ticket = At(row);
        return ticket ? CellOf(*ticket, *texts, col, buffer, limit) : QStringView();
    }

    std::shared_ptr<const GridCells> Snapshot(const std::vector<int>& rows) const override {
        auto chosen = std::make_shared<TicketCopies>(texts);
        chosen->Reserve(rows.size(), points.size());
        for (int row : rows) {
            const std::optional<CopiedFields> ticket = At(row);
            chosen->Append(ticket ? &*ticket : nullptr);
        }
        return chosen;
    }

private:
    struct Copy {
        std::int32_t Number = 0;
        std::int32_t CompanyIndex = 0;
        std::int32_t ClassIndex = 0;
        double DepartureTime = 0;
        std::size_t PointsAt = 0;
        std::size_t FromLength = 0;
        std::size_t ToLength = 0;
        bool Shown = false;
    };

    std::optional<CopiedFields> At(int row) const {
        if (row < 1 || static_cast<std::size_t>(row) > copies.size())
            return std::nullopt;
        const Copy& copy = copies[static_cast<std::size_t>(row) - 1];
        if (!copy.Shown)
            return std::nullopt;
        const std::string_view all(points);
        return CopiedFields{copy.Number,
                            copy.CompanyIndex,
                            copy.ClassIndex,
                            copy.DepartureTime,
                            all.substr(copy.PointsAt, copy.FromLength),
                            all.substr(copy.PointsAt + copy.FromLength, copy.ToLength)};
    }

    std::shared_ptr<const TicketTexts> texts;
    std::vector<Copy> copies;
    std::string points;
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
    auto copies = std::make_shared<TicketCopies>(texts);
    std::size_t points = 0;
    for (int row : rows)
        if (const TTicket* ticket = At(row))
            points += ticket->FromPoint.size() + ticket->ToPoint.size();
    copies->Reserve(rows.size(), points);
    for (int row : rows)
        copies->Append(At(row));
    return copies;
}
