// Loads arbitrary bytes as a ticket file, saves what was loaded and loads the saved file again.
// The second load must succeed and give the tickets of the first, each departure as its 15-digit
// text reads; and saving again must write the same bytes. Only the store's own failures may
// come from the first load.

#include "FuzzSupport.h"

#include "format/DepartureText.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

void Save(const std::string& path) {
    TTextFile file;
    file.Assign(path);
    TTicket::SaveToFile(file); // a failure here is a bug: nothing catches it
    if (TTicket::Modified)
        std::abort();
}

std::vector<TicketFields> Load(const std::string& path) {
    TTicket::Clear();
    TTextFile file;
    file.Assign(path);
    TTicket::LoadFromFile(file);
    std::vector<TicketFields> fields = ListFields();
    TTicket::Clear();
    return fields;
}

// The departure as the file holds it, read back.
double ThroughText(double value) {
    const std::string text = DepartureTimeText(value);
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        std::abort();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = FuzzPath("fuzz_round_trip_input");
    static const std::string saved = FuzzPath("fuzz_round_trip_saved");
    WriteInput(input, data, size);
    TTicket::Clear();
    TTextFile file;
    file.Assign(input);
    LoadOutcome([&] { TTicket::LoadFromFile(file); }); // what loaded before a failure stays
    std::vector<TicketFields> expected = ListFields();
    for (TicketFields& ticket : expected)
        std::get<1>(ticket) = ThroughText(std::get<1>(ticket));

    Save(saved);
    const std::string firstSave = FileBytes(saved);
    TTicket::Clear();
    if (Load(saved) != expected)
        std::abort();
    for (const TicketFields& t : expected)
        TTicket::Add(new TTicket(std::get<1>(t), std::get<2>(t), std::get<3>(t), std::get<0>(t),
                                 std::get<4>(t), std::get<5>(t)));
    Save(saved);
    if (FileBytes(saved) != firstSave)
        std::abort();
    TTicket::Clear();
    ::unlink(input.c_str());
    ::unlink(saved.c_str());
    return 0;
}
