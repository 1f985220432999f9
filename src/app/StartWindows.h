#pragma once

#include "ui/SearchDialogUnit.h"
#include "ui/TicketDialogUnit.h"
#include "ui/WindowUnit.h"

// The program's three windows as it creates them at start-up, in this order, each bound to its
// program-wide pointer: the main window, then the ticket editor and the search window, hidden
// until a command shows them. The two hidden ones build their controls when first shown, so that
// start-up costs only what the main window shows. They go in the reverse order.
struct StartWindows {
    StartWindows();

    TWindow Main;
    TTicketDialog Editor{TTicketDialog::BuiltWhenNeeded{}};
    TSearchDialog Search{TSearchDialog::BuiltWhenNeeded{}};
};
