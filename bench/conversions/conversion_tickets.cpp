// Writes a ticket file for the conversion benchmark and prints the memory its list takes:
//     conversion_tickets realistic|synthetic COUNT FILE
// The list's memory is the process's resident memory with the list loaded from FILE less the
// same without it, as the conversions hold it.

#include "store/SampleTickets.h"
#include "store/TicketUnit.h"
#include "support/RealisticTickets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void FillRealistic(int count) {
    TTicket::Clear();
    for (const RealisticTicket& ticket : RealisticTickets(count))
        TTicket::Add(new TTicket(ticket.Departure, ticket.From, ticket.To, ticket.Number,
                                 ticket.Company, ticket.Class));
}

// The store benchmarks' sample tickets (FillList), less those of number 0 that no table holds.
void FillSynthetic(int count) {
    TTicket::Clear();
    std::mt19937 random(static_cast<unsigned>(count));
    while (TTicket::Count() < count) {
        TTicket* ticket = SampleTicket(random);
        if (ticket->Number == 0)
            delete ticket;
        else
            TTicket::Add(ticket);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("conversion_tickets realistic|synthetic COUNT FILE\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const int count = std::atoi(argv[2]);
    if (kind == "realistic")
        FillRealistic(count);
    else
        FillSynthetic(count);
    TTextFile out;
    out.Assign(argv[3]);
    TTicket::SaveToFile(out);
    TTicket::Clear();

    const std::size_t before = ResidentBytes();
    TTextFile in;
    in.Assign(argv[3]);
    TTicket::LoadFromFile(in);
    const std::size_t after = ResidentBytes();
    std::printf("%zu\n", after - before);
    TTicket::Clear();
    return 0;
}
