/*
 * Writes a copied ticket's cells as text anew on each call of Row, from the kept copies and date
 * form; `row` is unchecked and must lie below Count.
 */
#include "ui/CopiedTickets.h"

#include "ui/TicketColumns.h"

CopiedTickets::CopiedTickets(std::shared_ptr<const DateTimeFormatter> form)
    : dateForm(std::move(form)) {}

qsizetype CopiedTickets::Count() const {
    return static_cast<qsizetype>(tickets.Count());
}

QStringList CopiedTickets::Row(qsizetype row) const {
    QStringList cells;
    cells.reserve(TicketColumnCount());
    for (int col = 0; col < TicketColumnCount(); ++col)
        cells << tickets.CellText(static_cast<std::size_t>(row), col, *dateForm);
    return cells;
}
