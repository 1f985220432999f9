// Saving the list into its ticket file.

#include "store/OpenFile.h"
#include "store/TicketUnit.h"
#include "store/TicketWriter.h"

#include <fcntl.h>

void TTicket::SaveToFile(TTextFile& file) {
    OpenFile out(file.Path(), O_WRONLY | O_CREAT | O_TRUNC);
    WriteTickets(out, First);
    out.Close();
    Modified = false;
}
