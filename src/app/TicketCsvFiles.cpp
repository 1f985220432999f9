// The command line's conversions between a ticket file and a table file.

#include "app/TicketCsv.h"

#include "app/CommandLine.h"
#include "app/ParentConsole.h"

#include "platform/Application.h"
#include "platform/FileName.h"
#include "store/TicketUnit.h"
#include "system/DurableSave.h"
#include "system/OpenFile.h"

#include <fcntl.h>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <utility>

namespace TicketCsv {

namespace {

void Report(const QString& message) {
    PrintOnTerminal(message, true);
}

void ReportAt(const QString& path, int line, const QString& reason) {
    Report(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(reason));
}

void ReportFailure(const QString& path, const QString& message) {
    Report(QStringLiteral("%1: %2").arg(path, Application::WithFullStop(message)));
}

bool ErrorsGoToATerminal() {
#ifdef Q_OS_WIN
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

// A line on the terminal, rewritten about twice a second, that counts a long conversion's
// tickets, and cleared when it ends; nothing when standard error is a file or a pipe, so that
// what goes there stays the list of refusals and failures.
class TerminalProgress {
public:
    explicit TerminalProgress(QString what)
        : text(std::move(what))
        , shown(ErrorsGoToATerminal()) {}
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    ~TerminalProgress() {
        if (width > 0)
            WriteToTerminal(
                QLatin1Char('\r') + QString(width, QLatin1Char(' ')) + QLatin1Char('\r'), true);
    }

    Progress Counter() {
        if (!shown)
            return {};
        return [this](int done) { Show(done); };
    }

private:
    void Show(int done) {
        const auto now = std::chrono::steady_clock::now();
        if (now < next)
            return;
        next = now + std::chrono::milliseconds(500);
        const QString line = text.arg(done);
        width = std::max(width, line.size());
        WriteToTerminal(QLatin1Char('\r') + line, true);
    }

    QString text;
    bool shown;
    qsizetype width = 0;
    std::chrono::steady_clock::time_point next =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
};

TTextFile TicketFileAt(const QString& path) {
    TTextFile file;
    file.Assign(StoreFileName(path));
    return file;
}

// Runs a conversion; a lack of memory anywhere in it ends it with status 1 and the list empty,
// reported against `path`, the file that the conversion was writing or reading.
template <class Conversion> int Guarded(const QString& path, Conversion conversion) {
    try {
        return conversion();
    } catch (const std::bad_alloc&) {
        TTicket::Clear();
        ReportFailure(path, QString::fromLatin1(EOutOfMemory().what()));
        return 1;
    }
}

// Runs one file step; its failure is reported against `path` and gives false. A lack of memory
// goes on to Guarded.
template <class Step> bool Reported(const QString& path, Step step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        ReportFailure(path, Application::MessageOf(error));
        return false;
    }
}

bool LoadTickets(const QString& path) {
    return Reported(path, [&] {
        TTextFile file = TicketFileAt(path);
        TTicket::LoadFromFile(file);
    });
}

// Streams the table into the file through the store's save, so that a pipe, a device or a
// folder is refused and a failure leaves nothing behind.
bool WriteTable(const QString& path) {
    return Reported(path, [&] {
        TerminalProgress progress(QStringLiteral("Записано билетов: %1"));
        SaveFileDurably(StoreFileName(path), [&progress](OpenFile& out) {
            WriteListAsCsv([&out](const char* data, std::size_t count) { out.Write(data, count); },
                           progress.Counter());
        });
    });
}

// Reads the table from a regular file only: opening a pipe does not wait for a writer, and a
// device such as /dev/zero is refused before a byte is read.
bool ReadTable(const QString& path, std::vector<Refusal>& refusals) {
    return Reported(path, [&] {
        OpenFile file(StoreFileName(path), O_RDONLY);
        TerminalProgress progress(QStringLiteral("Прочитано строк: %1"));
        refusals =
            AppendCsvToList([&file](char* data, std::size_t room) { return file.Read(data, room); },
                            progress.Counter());
    });
}

bool SaveTickets(const QString& path) {
    return Reported(path, [&] {
        TTextFile file = TicketFileAt(path);
        TTicket::SaveToFile(file);
    });
}

int Export(const QString& ticketsPath, const QString& csvPath) {
    TTicket::Clear();
    if (!LoadTickets(ticketsPath))
        return 1;
    const std::vector<Refusal> refusals = ListRefusals();
    for (const Refusal& refusal : refusals)
        Report(QStringLiteral("%1: билет %2: %3")
                   .arg(ticketsPath)
                   .arg(refusal.Line)
                   .arg(refusal.Reason));
    if (!refusals.empty()) {
        Report(QStringLiteral("%1: не записан, неверных билетов: %2")
                   .arg(csvPath)
                   .arg(refusals.size()));
        TTicket::Clear();
        return 1;
    }
    const bool written = WriteTable(csvPath);
    TTicket::Clear();
    return written ? 0 : 1;
}

int Import(const QString& csvPath, const QString& ticketsPath) {
    TTicket::Clear();
    std::vector<Refusal> refusals;
    if (!ReadTable(csvPath, refusals))
        return 1;
    for (const Refusal& refusal : refusals)
        ReportAt(csvPath, refusal.Line, refusal.Reason);
    if (!refusals.empty()) {
        Report(QStringLiteral("%1: не записан, неверных строк: %2")
                   .arg(ticketsPath)
                   .arg(refusals.size()));
        return 1;
    }
    const bool saved = SaveTickets(ticketsPath);
    TTicket::Clear();
    return saved ? 0 : 1;
}

} // namespace

int ExportCsv(const QString& ticketsPath, const QString& csvPath) {
    return Guarded(csvPath, [&] { return Export(ticketsPath, csvPath); });
}

int ImportCsv(const QString& csvPath, const QString& ticketsPath) {
    return Guarded(ticketsPath, [&] { return Import(csvPath, ticketsPath); });
}

} // namespace TicketCsv
