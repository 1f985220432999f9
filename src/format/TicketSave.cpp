// Saving the list into its ticket file.

#include "format/TicketWriter.h"
#include "store/TicketUnit.h"
#include "system/DurableSave.h"

void TTicket::SaveToFile(TTextFile& file) {
    file.Seen = SaveFileDurably(file.Path(), [](OpenFile& out) { WriteTickets(out, First); });
    Modified = false;
}
