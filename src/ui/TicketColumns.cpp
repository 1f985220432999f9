#include "ui/TicketColumns.h"

#include "platform/StringGrid.h"

void SetUpTicketColumns(StringGrid& grid) {
    for (std::size_t col = 0; col < TicketColumns.size(); ++col)
        grid.SetColWidth(static_cast<int>(col), TicketColumns[col].Width);
}

QVariant TicketHeaderText(int section, Qt::Orientation orientation, int role) {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= TicketColumnCount)
        return {};
    return TicketColumns[static_cast<std::size_t>(section)].Header.toString();
}
