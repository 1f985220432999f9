// Reads arbitrary bytes as a spreadsheet table into a list that holds one ticket already, through
// the whole input at once and through a source that gives a few bytes at a time. Both must end
// alike. A refused table leaves the list as it was and numbers every refusal with a line of the
// table; a table taken appends its tickets, which export and import again to the same tickets.
// The same bytes are also loaded as a ticket file: whatever the export does not refuse of that
// list comes back through a table, each departure to the millisecond. Anything else (a crash,
// an exception, a sanitizer report, a difference) is a bug.

#include "FuzzSupport.h"

#include "app/TicketCsv.h"
#include "datetime/DateTime.h"
#include "format/TicketReader.h"

#include <QByteArray>

#include <algorithm>

namespace {

struct Outcome {
    std::vector<std::pair<int, QString>> Refusals;
    std::vector<TicketFields> Tickets;
    bool Modified = false;

    bool operator==(const Outcome&) const = default;
};

const TicketFields Kept{9, 36526.5, "kept", "kept", 1, 2};

void AddAll(const std::vector<TicketFields>& tickets) {
    for (const TicketFields& t : tickets)
        TTicket::Add(new TTicket(std::get<1>(t), std::get<2>(t), std::get<3>(t), std::get<0>(t),
                                 std::get<4>(t), std::get<5>(t)));
}

template <class Table> Outcome Import(const Table& table) {
    TTicket::Clear();
    AddAll({Kept});
    TTicket::Modified = false;
    Outcome outcome;
    for (const TicketCsv::Refusal& refusal : TicketCsv::AppendCsvToList(table))
        outcome.Refusals.emplace_back(refusal.Line, refusal.Reason);
    outcome.Tickets = ListFields();
    outcome.Modified = TTicket::Modified;
    TTicket::Clear();
    return outcome;
}

// A source that gives the bytes 1 to 7 at a time, so that every field and line end also crosses
// the reader's piece ends.
TicketCsv::CsvSource Trickle(const QByteArray& bytes, qsizetype& at) {
    return [&bytes, &at](char* data, std::size_t room) {
        const qsizetype count =
            std::min({bytes.size() - at, static_cast<qsizetype>(room), 1 + at % 7});
        std::copy_n(bytes.constData() + at, count, data);
        at += count;
        return static_cast<std::size_t>(count);
    };
}

// Lines of the table: line ends counted as the reader counts them (CR LF, CR or LF), plus one.
int LineCount(const QByteArray& bytes) {
    int lines = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

// The list's tickets through a table and back; the list is left empty.
std::vector<TicketFields> ThroughTable() {
    const TicketCsv::Table table = TicketCsv::ListToCsv();
    if (!table.Refusals.empty())
        std::abort();
    TTicket::Clear();
    if (!TicketCsv::AppendCsvToList(table.Csv).empty())
        std::abort();
    std::vector<TicketFields> back = ListFields();
    TTicket::Clear();
    return back;
}

void CheckTable(const QByteArray& bytes) {
    const Outcome whole = Import(bytes);
    qsizetype at = 0;
    if (Import(Trickle(bytes, at)) != whole)
        std::abort();
    if (!whole.Refusals.empty()) {
        if (whole.Tickets != std::vector<TicketFields>{Kept} || whole.Modified)
            std::abort();
        int previous = 1;
        for (const auto& [line, reason] : whole.Refusals) {
            if (line < previous || line > LineCount(bytes) || reason.isEmpty())
                std::abort();
            previous = line;
        }
        return;
    }
    if (whole.Tickets.empty() || whole.Tickets.front() != Kept)
        std::abort();
    const std::vector<TicketFields> taken(whole.Tickets.begin() + 1, whole.Tickets.end());
    if (!taken.empty() && !whole.Modified)
        std::abort();
    AddAll(taken);
    if (ThroughTable() != taken)
        std::abort();
}

double ToTheMillisecond(double value) {
    DateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        std::abort();
    return EncodeDateTime(parts);
}

void CheckTicketFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = FuzzPath("fuzz_csv_import");
    WriteInput(path, data, size);
    TTicket::Clear();
    LoadOutcome([&] { LoadTicketFile(path, ReadWindow); });
    ::unlink(path.c_str());
    if (!TicketCsv::ListRefusals().empty()) {
        TTicket::Clear();
        return;
    }
    std::vector<TicketFields> expected = ListFields();
    for (TicketFields& ticket : expected)
        std::get<1>(ticket) = ToTheMillisecond(std::get<1>(ticket));
    if (ThroughTable() != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckTable(bytes);
    CheckTicketFile(data, size);
    return 0;
}
