#pragma once

// The program's command line:
//   tarvelo [FILE]                       the window, with the ticket file FILE open
//   tarvelo --export-csv TICKETS CSV     a ticket file to a spreadsheet table, no window
//   tarvelo --import-csv CSV TICKETS     a spreadsheet table to a ticket file, no window
// besides --help and --version. It is read before the window's application object exists, so
// that the help, the version, the conversions and every fault of the command line answer on the
// terminal also where there is no display. The toolkit's own options (-platform, -style, ...)
// are let through to it.

#include <QString>
#include <QStringList>

class TWindow;

struct ProgramCommand {
    enum class Kind {
        Run,       // start the window, with TicketFile open unless it is empty
        Answered,  // help, version or a fault: printed; the process ends with ExitStatus
        ExportCsv, // TicketFile to CsvFile
        ImportCsv, // CsvFile to TicketFile
    };
    Kind What = Kind::Run;
    // The window's file as a full path, as the caption shows it; the conversions' files as given.
    QString TicketFile;
    QString CsvFile;
    int ExitStatus = 0;
};

// Reads `arguments` (the program's name first) on a running core application object. Help,
// version and faults are printed here.
ProgramCommand ReadCommandLine(const QStringList& arguments);

// Prints `text` on the terminal: on standard output, or on standard error for a fault.
void PrintOnTerminal(const QString& text, bool fault);

// Once the message loop runs and `window` is active, opens `path` in it as the Open command opens
// a chosen file; a failed read shows the default error box and leaves the window with no file.
void OpenWhenRunning(TWindow& window, const QString& path);
