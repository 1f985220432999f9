#include "app/CommandLine.h"
#include "app/ProgramIcon.h"
#include "platform/Application.h"
#include "store/TicketUnit.h"
#include "ui/SearchDialogUnit.h"
#include "ui/TicketDialogUnit.h"
#include "ui/WindowUnit.h"

int main(int argc, char* argv[]) {
    // The list is empty, and nothing is unsaved, before any window exists.
    TTicket::Clear();

    Application app(argc, argv);
    const QString ticketFile = TicketFileArgument(QCoreApplication::arguments());
    SetProgramIcon();

    // The three windows, in this order; the first is the main window, the others stay hidden
    // until a command shows them.
    TWindow window;
    Window = &window;
    TTicketDialog ticketDialog;
    TicketDialog = &ticketDialog;
    TSearchDialog searchDialog;
    SearchDialog = &searchDialog;

    // Closing the main window ends the program, also while the search dialog is open.
    QObject::connect(&window, &TWindow::Closed, &app, &QCoreApplication::quit);
    window.show();
    // The main window starts active, also where no window manager hands out the focus.
    window.activateWindow();
    if (!ticketFile.isEmpty())
        OpenWhenRunning(window, ticketFile);
    app.exec();
    return 0;
}
