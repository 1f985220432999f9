#pragma once

// Writing the tickets of a list in the file's form.

#include "store/OpenFile.h"
#include "store/TicketUnit.h"

// Writes `first` and every ticket after it along Next, six lines each, into `out`.
void WriteTickets(OpenFile& out, const TTicket* first);
