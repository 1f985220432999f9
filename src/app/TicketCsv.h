#pragma once

// Ticket lists to and from spreadsheet tables (CSV), for the command line's conversions.
//
// A table is UTF-8 text with a byte order mark, its fields separated by ";" as Russian
// spreadsheets expect, its lines ended by CR LF. The first line holds the ticket table's six
// captions; each further line one ticket as the table shows it: the flight number in decimal, the
// departure as "yyyy-MM-dd hh:mm:ss.zzz" on the 24-hour clock (exact to the millisecond, so the
// time of day survives whatever the user's settings), both points as stored, the airline and the
// cabin class by name. A field holding ";", a quote, a line break or leading or trailing blanks is
// quoted, its quotes doubled.

#include <QByteArray>
#include <QString>

#include <vector>

namespace TicketCsv {

// A line of a table, or a ticket of a list, that cannot be converted, and why.
struct Refusal {
    int Line = 0; // the line of the table (1 is the header), or the ticket's list position
    QString Reason;
};

// The table of the tickets in the list, or the tickets that no table can hold: a departure time
// outside the years 1 to 9999 (only a damaged ticket file has one).
struct Table {
    QByteArray Csv;
    std::vector<Refusal> Refusals;
};
Table ListToCsv();

// Reads a table and appends its tickets to the list, in table order, by the editor's rules: a
// flight number from 1 to 1000000, a departure point and a destination that are not blank and
// that the ticket file can hold, an airline and a cabin class named as in the editor's lists
// (letter case ignored), and no ticket with the number and departure time of another. A byte
// order mark is optional; a line holding nothing is skipped. All or nothing: when any line is
// refused the list is left as it was and every refused line is returned, in line order.
std::vector<Refusal> AppendCsvToList(const QByteArray& csv);

// The command line's conversions: `--export-csv TICKETS CSV` and `--import-csv CSV TICKETS`.
// Every failure and refused line is reported on standard error; nothing is written then, and the
// exit status is 1. The list is left empty.
int ExportCsv(const QString& ticketsPath, const QString& csvPath);
int ImportCsv(const QString& csvPath, const QString& ticketsPath);

} // namespace TicketCsv
