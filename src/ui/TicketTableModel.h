#pragma once

// The main window's table as a model over the program's ticket list, through which the list
// changes. A cell's text is made when it is painted or read.

#include "platform/RegionalSettings.h"
#include "platform/TableClipboard.h"
#include "ui/TicketColumns.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>

class TTextFile;
class TTicket;

// Row r shows the ticket at list position r + 1; one empty row ends the table. Every change of
// the list goes through here, so that the rows and the list never part: a paint between two
// commands finds no freed ticket.
class TicketTableModel : public QAbstractTableModel, public RowCopier {
    Q_OBJECT
public:
    explicit TicketTableModel(const RegionalSettings& settings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Copies of the rows' tickets, which the list's later changes do not reach.
    std::shared_ptr<const CopiedRows> CopyRows(const std::vector<RowRange>& ranges) const override;

    int TicketCount() const { return shown; }
    // The ticket of row `row`, or null for the empty row.
    const TTicket* TicketAt(int row) const;
    // The date-time form the table writes in, fixed from one rebuild to the next.
    const std::shared_ptr<const DateTimeFormatter>& DateForm() const { return dateForm; }

    // Appends the ticket to the list: one row more.
    void Add(std::unique_ptr<TTicket> ticket);
    // Removes and frees the ticket at a list position: one row less.
    void DeleteAt(std::int32_t position);
    // The ticket at a list position changed in place.
    void TicketChanged(std::int32_t position);
    // Empties the list.
    void Clear();
    // Appends the tickets of a file; the rows follow however the read ends.
    void LoadFromFile(TTextFile& file);

    // The rebuild between commands: the date-time form of `settings` from now on, and a list that
    // changed beside the model (its first or last ticket is another) read again.
    void Refresh(const RegionalSettings& settings);

private:
    // Shows as many rows as the list holds (room for them made in the view first) and notes the
    // list's ends.
    void RecountRows();
    // Ends a reset with the rows read from the list.
    void EndReset();
    // The list's ends as the rows last showed them, and no row remembered.
    void NoteEnds();

    // The rows the views know of: the whole list, except while a ticket is being added.
    int shown = 0;
    // The first and last ticket the rows show, which tell a list changed beside the model.
    const TTicket* shownFirst = nullptr;
    const TTicket* shownLast = nullptr;
    // The row read last and its ticket: the view paints and copies rows top to bottom, so the
    // next row is one step along the list rather than a look-up. -1 for none.
    mutable int cursorRow = -1;
    mutable const TTicket* cursorTicket = nullptr;
    std::shared_ptr<const DateTimeFormatter> dateForm;
};
