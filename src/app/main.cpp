#include "app/AfterFirstPaint.h"
#include "app/CommandLine.h"
#include "app/ProgramIcon.h"
#include "app/StartWindows.h"
#include "app/TicketCsv.h"
#include "platform/Application.h"
#include "platform/BareLocale.h"
#include "platform/FileDialog.h"
#include "platform/FileName.h"
#include "platform/LockWaitWindow.h"
#include "platform/RegionalSettingsWatch.h"
#include "store/TicketUnit.h"
#include "system/LockWait.h"

#include <QCoreApplication>
#include <QTranslator>

#ifdef TARVELO_CONSOLE_COMPANION
#include <QDir>
#include <QProcess>
#endif

#include <chrono>
#include <optional>

namespace {

#ifdef TARVELO_CONSOLE_COMPANION
// The console companion (tarvelo.com, which cmd prefers to tarvelo.exe when the user types
// "tarvelo") answers on the console and sets the exit status; the window is the other program's,
// started beside it with the same arguments, so that the prompt comes back at once.
int StartProgramWithWindows() {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvelo.exe");
    if (QProcess::startDetached(program, QCoreApplication::arguments().mid(1)))
        return 0;
    PrintOnTerminal(
        QStringLiteral("Не удалось запустить %1\n").arg(QDir::toNativeSeparators(program)), true);
    return 1;
}
#endif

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
#ifdef TARVELO_CONSOLE_COMPANION
        Q_UNUSED(ticketFile) // the program it starts opens the file
        return StartProgramWithWindows();
#else
        ticketFile = command.TicketFile;
        return std::nullopt;
#endif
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
    // A change of the regional settings shows while the program runs, on Windows too.
    const RegionalSettingsWatch regionalSettings;
    // A file that another program keeps locked is waited for with the windows running, and the
    // user may stop waiting. The conversions above keep the store's own bounded wait.
    LockWaitWindow lockWait;
    const InstalledLockWait waitInWindow(
        {[&lockWait](std::chrono::milliseconds waited) { return lockWait.KeepWaiting(waited); },
         [&lockWait] { lockWait.Ended(); }});

    StartWindows windows;
    TWindow& window = windows.Main;
    SetProgramIconAfterFirstPaint(window);
    // The first Open or Save As finds its dialog's pictures and fonts read.
    RunAfterFirstPaint(window, &FileDialog::ReadAhead);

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
