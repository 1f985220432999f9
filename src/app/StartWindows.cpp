#include "app/StartWindows.h"

StartWindows::StartWindows() {
    Window = &Main;
    TicketDialog = &Editor;
    SearchDialog = &Search;
}
