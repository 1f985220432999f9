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
//
// A cell that a spreadsheet would take for a formula (its text starts with "=", "+", "-", "@", a
// tab or a CR) is written with a "'" before it, and so is a cell that itself starts with "'", so
// that the mark can be told from the text; reading takes exactly that one mark off again.
//
// The export and the import agree on what a ticket is: the export refuses, by list position,
// every ticket that the import would refuse (a number outside 1 to 1000000, a departure outside
// the years 1 to 9999, a blank point or one the table cannot give back byte for byte, an airline
// or class index outside the editor's lists, two tickets with the same number and departure as
// the table writes it). The import keeps the editor's rules rather than taking whatever a ticket
// file may hold, because a table is text that people edit: its tickets must be ones the editor
// could have made. A list the export takes therefore comes back whole.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace TicketCsv {

// A line of a table, or a ticket of a list, that cannot be converted, and why.
struct Refusal {
    int Line = 0; // the line of the table (1 is the header), or the ticket's list position
    QString Reason;
};

// Takes the next bytes of a table being written; throws on failure.
using CsvSink = std::function<void(const char* data, std::size_t count)>;
// Fills `data` with up to `room` bytes of a table being read; 0 at its end. Throws on failure.
using CsvSource = std::function<std::size_t(char* data, std::size_t room)>;

// Told how many tickets have been written or lines read so far, every few thousand of them.
using Progress = std::function<void(int done)>;

// The tickets of the list that no table can hold, in list order; empty when all can be written.
std::vector<Refusal> ListRefusals();
// Writes the table of every ticket in the list, in pieces of about a megabyte; the list must
// have passed ListRefusals.
void WriteListAsCsv(const CsvSink& sink, const Progress& progress = {});

// The table of the tickets in the list, or, with no table, the tickets that it cannot hold.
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
// refused, or the source fails, the list is left as it was; every refused line is returned, in
// line order. The table is read in pieces, never held whole.
std::vector<Refusal> AppendCsvToList(const CsvSource& source, const Progress& progress = {});
std::vector<Refusal> AppendCsvToList(const QByteArray& csv);

// The command line's conversions: `--export-csv TICKETS CSV` and `--import-csv CSV TICKETS`.
// Both write through the ticket store's durable save and read regular files only: a pipe, a
// device or a folder is refused ("File access denied") and left as it is. Every failure and
// refused line or ticket is reported on standard error, a lack of memory as "Out of memory";
// nothing is written then, and the exit status is 1. The list is left empty. While a long
// conversion runs, a line on standard error counts its tickets, when that is a terminal.
int ExportCsv(const QString& ticketsPath, const QString& csvPath);
int ImportCsv(const QString& csvPath, const QString& ticketsPath);

} // namespace TicketCsv
