#include "ui/TicketTableModel.h"

#include "store/TicketUnit.h"
#include "ui/CopiedTickets.h"

#include <new>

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
    RecountRows();
}

int TicketTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TicketCount() + 1;
}

int TicketTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TicketColumnCount();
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
    return ticket ? TicketCellText(*ticket, index.column(), *dateForm) : QString();
}

QVariant TicketTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return TicketHeaderText(section, orientation, role);
}

std::shared_ptr<const CopiedRows>
TicketTableModel::CopyRows(const std::vector<RowRange>& ranges) const {
    return CopiedTickets::Copy(
        ranges, TicketCount(), dateForm,
        [this](FoundTickets& copies, int row) { copies.Append(*TicketAt(row)); });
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
    Q_EMIT dataChanged(index(row, 0), index(row, TicketColumnCount() - 1), {Qt::DisplayRole});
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
        // Whichever columns write a date or a time.
        Q_EMIT dataChanged(index(0, 0), index(TicketCount(), TicketColumnCount() - 1),
                           {Qt::DisplayRole});
    }
    if (shownFirst == TTicket::First && shownLast == TTicket::Last)
        return;
    beginResetModel();
    EndReset();
}

void TicketTableModel::RecountRows() {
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
        RecountRows();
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
