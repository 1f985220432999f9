#pragma once

// The six columns of the ticket tables, described once, and the text of a ticket's cell, which
// the main window's table and the search window's results both show.

#include "platform/CodePageTable.h"
#include "platform/RegionalSettings.h"
#include "ui/TicketNames.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <array>
#include <string>
#include <string_view>

class StringGrid;

struct TicketColumn {
    QStringView Header;
    int Width;
};

enum TicketColumnIndex {
    NumberColumn,
    DateColumn,
    FromColumn,
    ToColumn,
    CompanyColumn,
    ClassColumn
};

inline constexpr std::array<TicketColumn, 6> TicketColumns{{
    {u"Рейс", 50},
    {u"Дата", 200},
    {u"Откуда", 200},
    {u"Куда", 200},
    {u"Авиакомпания", 200},
    {u"Класс", 200},
}};

// The columns' widths at creation.
void SetUpTicketColumns(StringGrid& grid);

inline constexpr int TicketColumnCount = static_cast<int>(TicketColumns.size());

// The header text of a column, for a model's headerData; rows have none.
QVariant TicketHeaderText(int section, Qt::Orientation orientation, int role);

// Cell `col` of a ticket of the list, or of a copy with the same fields.
template <class Ticket>
QString TicketCellText(const Ticket& ticket, int col, const DateTimeFormatter& form) {
    std::u16string buffer;
    const auto pointText = [&buffer](std::string_view bytes) {
        return CodePageTable::Instance().Decode(bytes, buffer).toString();
    };
    switch (col) {
    case NumberColumn:
        return QString::number(ticket.Number);
    case DateColumn:
        return form.Format(ticket.DepartureTime, buffer).toString();
    case FromColumn:
        return pointText(ticket.FromPoint);
    case ToColumn:
        return pointText(ticket.ToPoint);
    case CompanyColumn:
        return TicketNames::NameAt(TicketNames::Companies(), ticket.CompanyIndex);
    case ClassColumn:
        return TicketNames::NameAt(TicketNames::Classes(), ticket.ClassIndex);
    default:
        return {};
    }
}
