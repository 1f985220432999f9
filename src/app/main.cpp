#include "app/CommandLine.h"
#include "app/ProgramIcon.h"
#include "app/StartWindows.h"
#include "app/TicketCsv.h"
#include "platform/Application.h"
#include "platform/BareLocale.h"
#include "platform/FileName.h"
#include "platform/LockWaitWindow.h"
#include "store/LockWait.h"
#include "store/TicketUnit.h"

#include <QCoreApplication>
#include <QTranslator>

#include <chrono>
#include <optional>

namespace {

// What needs no window: the help, the version, the command line's faults and the conversions. It
// runs on a core application object, which needs no display. Empty when the window is to start;
// otherwise the process's exit status.
std::optional<int> RunWithoutWindow(int& argc, char** argv, QString& ticketFile) {
    QCoreApplication core(argc, argv);
    QTranslator toolkitTexts;
    Application::LoadToolkitTranslations(toolkitTexts);
    // The toolkit's text of a name that is not UTF-8 has lost its bytes.
    TakeCommandLineNames(argc, argv);
    const ProgramCommand command = ReadCommandLine(QCoreApplication::arguments());
    switch (command.What) {
    case ProgramCommand::Kind::Run:
        ticketFile = command.TicketFile;
        return std::nullopt;
    case ProgramCommand::Kind::Answered:
        return command.ExitStatus;
    case ProgramCommand::Kind::ExportCsv:
        return TicketCsv::ExportCsv(command.TicketFile, command.CsvFile);
    case ProgramCommand::Kind::ImportCsv:
        return TicketCsv::ImportCsv(command.CsvFile, command.TicketFile);
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    UseUtf8OnABareLocale();
    // The list is empty, and nothing is unsaved, before any window exists.
    TTicket::Clear();

    QString ticketFile;
    if (const std::optional<int> status = RunWithoutWindow(argc, argv, ticketFile))
        return *status;

    Application app(argc, argv);
    SetProgramIcon();
    // A file that another program keeps locked is waited for with the windows running, and the
    // user may stop waiting. The conversions above keep the store's own bounded wait.
    LockWaitWindow lockWait;
    const InstalledLockWait waitInWindow(
        {[&lockWait](std::chrono::milliseconds waited) { return lockWait.KeepWaiting(waited); },
         [&lockWait] { lockWait.Ended(); }});

    StartWindows windows;
    TWindow& window = windows.Main;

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
