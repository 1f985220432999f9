#pragma once

// The columns of the ticket tables, described once (TicketColumns.cpp): what the main window's
// table and the search window's results show, what the search window's field list offers, how
// Find compares a value with a ticket, and what a found ticket's copy keeps. Adding a column is
// one entry there (docs/columns.md).

#include "platform/RegionalSettings.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <span>

class FoundTexts;
class FoundTickets;
class StringGrid;
class TTicket;

struct TicketColumn {
    // The tables' caption.
    QStringView Header;
    // The tables' width at creation, in pixels.
    int Width;
    // The name in the search window's field list.
    QStringView SearchName;
    // The cell's text of a ticket of the list.
    QString (*Text)(const TTicket& ticket, const DateTimeFormatter& form);
    // Appends to `found`, held, each ticket of the list, first to last, whose field shows as
    // `value`.
    void (*Find)(const QString& value, const DateTimeFormatter& form, FoundTickets& found);

    // How a found copy keeps the field (made by Column in TicketColumns.cpp from its type): in
    // KeptSize bytes of the copy's record, taken from a ticket or from another copy's record.
    std::size_t KeptSize;
    void (*Keep)(const TTicket& ticket, unsigned char* kept, FoundTexts& texts);
    void (*KeepAgain)(const unsigned char* from, const FoundTexts& fromTexts, unsigned char* kept,
                      FoundTexts& texts);
    QString (*KeptText)(const unsigned char* kept, const FoundTexts& texts,
                        const DateTimeFormatter& form);
};

// In the tables' order, which is also the order of the search window's fields.
extern const std::span<const TicketColumn> TicketColumns;

inline int TicketColumnCount() {
    return static_cast<int>(TicketColumns.size());
}

// The columns' widths at creation.
void SetUpTicketColumns(StringGrid& grid);

// The header text of a column, for a model's headerData; rows have none.
QVariant TicketHeaderText(int section, Qt::Orientation orientation, int role);

// Cell `col` of a ticket of the list; no text outside the columns.
QString TicketCellText(const TTicket& ticket, int col, const DateTimeFormatter& form);

// A found copy's record: each column's kept field, one after another in the columns' order.
std::size_t KeptTicketSize();
void KeepTicketColumns(const TTicket& ticket, unsigned char* record, FoundTexts& texts);
void KeepTicketColumnsAgain(const unsigned char* from, const FoundTexts& fromTexts,
                            unsigned char* record, FoundTexts& texts);
// Cell `col` of a found copy; no text outside the columns.
QString KeptCellText(const unsigned char* record, int col, const FoundTexts& texts,
                     const DateTimeFormatter& form);
