// Loads arbitrary bytes as a ticket file, through the program's read window and through a tiny
// one that every field and line end crosses. Every input must end with tickets or with one of the
// store's own failures, the same through both windows; anything else (a crash, another
// exception, a sanitizer report, a difference) is a bug.

#include "FuzzSupport.h"

#include "format/TicketReader.h"

namespace {

struct Loaded {
    std::string Outcome;
    std::vector<TicketFields> Tickets;
    bool Modified;
};

Loaded LoadThrough(const std::string& path, std::size_t window) {
    TTicket::Clear();
    Loaded loaded;
    loaded.Outcome = LoadOutcome([&] { LoadTicketFile(path, window); });
    loaded.Tickets = ListFields();
    loaded.Modified = TTicket::Modified;
    TTicket::Clear();
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = FuzzPath("fuzz_ticket_file");
    WriteInput(path, data, size);
    const Loaded program = LoadThrough(path, ReadWindow);
    const Loaded tiny = LoadThrough(path, SmallReadWindow);
    // NaN never loads (it is no number), so fields compare equal exactly when they are.
    if (program.Outcome != tiny.Outcome || program.Tickets != tiny.Tickets ||
        program.Modified != tiny.Modified)
        std::abort();
    ::unlink(path.c_str());
    return 0;
}
