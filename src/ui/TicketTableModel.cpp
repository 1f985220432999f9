#include "ui/TicketTableModel.h"

#include "platform/CodePageTable.h"
#include "platform/StringGrid.h"
#include "store/TicketUnit.h"
#include "ui/TicketNames.h"

#include <algorithm>
#include <new>

namespace {

constexpr int ColumnCount = static_cast<int>(TicketColumns.size());

QString PointText(std::string_view bytes) {
    std::u16string buffer;
    return CodePageTable::Instance().Decode(bytes, buffer).toString();
}

// Cell `col` of a ticket of the list, or of a copy with the same fields.
template <class Ticket>
QString CellText(const Ticket& ticket, int col, const DateTimeFormatter& form) {
    std::u16string buffer;
    switch (col) {
    case NumberColumn:
        return QString::number(ticket.Number);
    case DateColumn:
        return form.Format(ticket.DepartureTime, buffer).toString();
    case FromColumn:
        return PointText(ticket.FromPoint);
    case ToColumn:
        return PointText(ticket.ToPoint);
    case CompanyColumn:
        return TicketNames::NameAt(TicketNames::Companies(), ticket.CompanyIndex);
    case ClassColumn:
        return TicketNames::NameAt(TicketNames::Classes(), ticket.ClassIndex);
    default:
        return {};
    }
}

QVariant HeaderText(int section, Qt::Orientation orientation, int role) {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= ColumnCount)
        return {};
    return TicketColumns[static_cast<std::size_t>(section)].Header.toString();
}

} // namespace

void SetUpTicketColumns(StringGrid& grid) {
    for (std::size_t col = 0; col < TicketColumns.size(); ++col)
        grid.SetColWidth(static_cast<int>(col), TicketColumns[col].Width);
}

// --- the ticket list -------------------------------------------------------------------------

namespace {

// A view keeps a few bytes for each row of its model (its row header notes each row's size),
// and the toolkit ends the program when it finds no memory for them. The model asks for twice
// that first and gives it back untouched, so that a list too large to show fails here instead.
void EnsureViewRoom(int rows) {
    constexpr std::size_t BytesPerRow = 16;
    // Held through a volatile pointer, or the compiler would leave out the request it sees freed.
    void* volatile room = ::operator new(static_cast<std::size_t>(rows) * BytesPerRow);
    ::operator delete(room);
}

} // namespace

TicketTableModel::TicketTableModel(const RegionalSettings& settings, QObject* parent)
    : QAbstractTableModel(parent)
    , dateForm(std::make_shared<DateTimeFormatter>(settings)) {
    Reindex();
}

int TicketTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TicketCount() + 1;
}

int TicketTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const TTicket* TicketTableModel::TicketAt(int row) const {
    if (row < 0 || row >= TicketCount())
        return nullptr;
    if (row != cursorRow)
        cursorTicket =
            row == cursorRow + 1 && cursorRow >= 0 ? cursorTicket->Next : TTicket::GetAt(row + 1);
    cursorRow = row;
    return cursorTicket;
}

QVariant TicketTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const TTicket* ticket = TicketAt(index.row());
    return ticket ? CellText(*ticket, index.column(), *dateForm) : QString();
}

QVariant TicketTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return HeaderText(section, orientation, role);
}

void TicketTableModel::Add(std::unique_ptr<TTicket> ticket) {
    // Should the list fail, nothing has changed and the ticket is freed. Nothing runs between
    // the list's append and the new row that could paint.
    TTicket::Add(ticket.get());
    static_cast<void>(ticket.release()); // the list owns it now
    beginInsertRows({}, shown, shown);
    ++shown;
    shownFirst = TTicket::First;
    shownLast = TTicket::Last;
    endInsertRows();
}

void TicketTableModel::DeleteAt(std::int32_t position) {
    if (position < 1 || position > TicketCount()) {
        TTicket::DeleteAt(position);
        return;
    }
    const int row = position - 1;
    beginRemoveRows({}, row, row);
    TTicket::DeleteAt(position);
    --shown;
    NoteEnds();
    endRemoveRows();
}

void TicketTableModel::TicketChanged(std::int32_t position) {
    const int row = position - 1;
    if (row < 0 || row >= TicketCount())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
}

void TicketTableModel::Clear() {
    beginResetModel();
    TTicket::Clear();
    shown = 0;
    NoteEnds();
    endResetModel();
}

void TicketTableModel::LoadFromFile(TTextFile& file) {
    beginResetModel();
    try {
        TTicket::LoadFromFile(file);
    } catch (...) {
        // The tickets read before the failure stay in the list, and so in the table. Should there
        // be no memory left to show them, the table shows none until the next rebuild, and the
        // load's own failure is the one reported.
        try {
            EndReset();
        } catch (const std::bad_alloc&) {
        }
        throw;
    }
    EndReset();
}

void TicketTableModel::Refresh(const RegionalSettings& settings) {
    if (settings != dateForm->Settings()) {
        dateForm = std::make_shared<DateTimeFormatter>(settings);
        Q_EMIT dataChanged(index(0, DateColumn), index(TicketCount(), DateColumn),
                           {Qt::DisplayRole});
    }
    if (shownFirst == TTicket::First && shownLast == TTicket::Last)
        return;
    beginResetModel();
    EndReset();
}

void TicketTableModel::Reindex() {
    shown = 0;
    const int count = TTicket::Count();
    EnsureViewRoom(count);
    shown = count;
    NoteEnds();
}

void TicketTableModel::NoteEnds() {
    shownFirst = TTicket::First;
    shownLast = TTicket::Last;
    cursorRow = -1;
    cursorTicket = nullptr;
}

void TicketTableModel::EndReset() {
    try {
        Reindex();
    } catch (...) {
        // No memory for the rows: the table shows none rather than a part, and the view is told.
        // The next rebuild tries again.
        shown = 0;
        shownFirst = nullptr;
        shownLast = nullptr;
        endResetModel();
        throw;
    }
    endResetModel();
}

// --- the tickets found -----------------------------------------------------------------------

namespace {

// Texts go into blocks of this size; a longer pair of texts gets a block of its own.
constexpr std::size_t TextBlockSize = std::size_t{1} << 20;

// Room for a length in seven-bit groups, the last one's high bit clear.
constexpr std::size_t MaxLengthBytes = (sizeof(std::size_t) * 8 + 6) / 7;

char* PutLength(char* out, std::size_t length) {
    for (; length >= 0x80; length >>= 7)
        *out++ = static_cast<char>(0x80 | (length & 0x7F));
    *out++ = static_cast<char>(length);
    return out;
}

const char* TakeLength(const char* in, std::size_t& length) {
    length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        length |= std::size_t{byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return in;
    }
}

std::size_t LengthBytes(std::size_t length) {
    char scratch[MaxLengthBytes];
    return static_cast<std::size_t>(PutLength(scratch, length) - scratch);
}

} // namespace

char* FoundTickets::TextRoom(std::size_t length) {
    while (block < blocks.size() && blocks[block].Size - blockUsed < length) {
        ++block;
        blockUsed = 0;
    }
    if (block == blocks.size()) {
        const std::size_t size = std::max(length, TextBlockSize);
        blocks.push_back({std::make_unique_for_overwrite<char[]>(size), size});
    }
    char* room = blocks[block].Texts.get() + blockUsed;
    blockUsed += length;
    return room;
}

void FoundTickets::Append(const TTicket& ticket) {
    const std::size_t fromLength = ticket.FromPoint.size();
    const std::size_t toLength = ticket.ToPoint.size();
    char* texts = TextRoom(LengthBytes(fromLength) + LengthBytes(toLength) + fromLength + toLength);
    char* out = PutLength(PutLength(texts, fromLength), toLength);
    out = std::copy(ticket.FromPoint.begin(), ticket.FromPoint.end(), out);
    std::copy(ticket.ToPoint.begin(), ticket.ToPoint.end(), out);
    const Copy copy{ticket.DepartureTime, ticket.Number, ticket.CompanyIndex, ticket.ClassIndex,
                    texts};
    if (count < copies.size())
        copies[count] = copy;
    else
        copies.push_back(copy);
    ++count;
}

void FoundTickets::Clear() {
    count = 0;
    block = 0;
    blockUsed = 0;
}

FoundTickets::Fields FoundTickets::At(std::size_t index) const {
    const Copy& copy = copies[index];
    std::size_t fromLength = 0;
    std::size_t toLength = 0;
    const char* from = TakeLength(TakeLength(copy.Texts, fromLength), toLength);
    return {copy.Number,        copy.CompanyIndex,  copy.ClassIndex,
            copy.DepartureTime, {from, fromLength}, {from + fromLength, toLength}};
}

int FoundTicketsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(found.Count()) + 1;
}

int FoundTicketsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundTicketsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= found.Count() || !dateForm)
        return QString();
    return CellText(found.At(row), index.column(), *dateForm);
}

QVariant FoundTicketsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return HeaderText(section, orientation, role);
}

FoundTickets FoundTicketsModel::TakeBack() {
    beginResetModel();
    FoundTickets shown = std::move(found);
    found = {};
    dateForm = nullptr;
    endResetModel();
    shown.Clear();
    return shown;
}

void FoundTicketsModel::Show(FoundTickets tickets, std::shared_ptr<const DateTimeFormatter> form) {
    beginResetModel();
    found = std::move(tickets);
    dateForm = std::move(form);
    endResetModel();
}
