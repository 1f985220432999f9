// Saving the list into its ticket file.

#include "store/DurableSave.h"
#include "store/TicketUnit.h"
#include "store/TicketWriter.h"

void TTicket::SaveToFile(TTextFile& file) {
    file.Seen = SaveFileDurably(file.Path(), [](OpenFile& out) { WriteTickets(out, First); });
    Modified = false;
}
