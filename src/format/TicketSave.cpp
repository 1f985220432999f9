// Saving the list into its ticket file.

#include "format/TicketWriter.h"
#include "store/TicketUnit.h"
#include "system/DurableSave.h"

#include <cstdint>

void TTicket::SaveToFile(TTextFile& file) {
    // A ticket takes about 60 bytes: six lines, two of them names of a few letters.
    const auto expectedSize = static_cast<std::uint64_t>(Count()) * 60;
    file.Seen = SaveFileDurably(
        file.Path(), [](OpenFile& out) { WriteTickets(out, First); }, expectedSize);
    Modified = false;
}
