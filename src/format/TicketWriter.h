#pragma once

// Writing the tickets of a list in the file's form.

#include "store/TicketUnit.h"
#include "system/OpenFile.h"

// Writes `first` and every ticket after it along Next, six lines each, into `out`.
void WriteTickets(OpenFile& out, const TTicket* first);
