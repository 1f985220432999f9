#include "app/CommandLine.h"

#include "app/ParentConsole.h"
#include "platform/Guard.h"
#include "ui/WindowUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

QString TicketFileArgument(const QStringList& arguments) {
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVELO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ведение списка авиабилетов."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл билетов, который открыть при запуске."),
                                 QStringLiteral("[файл]"));
    ProcessCommandLine(parser, arguments);

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs(
            qPrintable(QStringLiteral("Можно назвать только один файл.\n\n") + parser.helpText()),
            stderr);
        std::exit(EXIT_FAILURE);
    }
    if (files.isEmpty())
        return {};
    // The caption shows the full path, as after Open.
    return QFileInfo(files.front()).absoluteFilePath();
}

void OpenWhenRunning(TWindow& window, const QString& path) {
    // The error box of a failed read belongs to the active window, as after Open: the file is
    // opened once the window manager has activated the new window, or after a second where none
    // does (a desktop may refuse the focus to a new window).
    auto* pending = new QTimer(&window);
    pending->setSingleShot(true);
    QObject::connect(pending, &QTimer::timeout, &window, [&window, path, pending] {
        // Once only, also when the focus moves while the error box is open.
        QObject::disconnect(qApp, nullptr, pending, nullptr);
        pending->deleteLater();
        RunGuarded([&] { window.OpenFile(path); });
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, pending,
                     [&window, pending](QWindow* focus) {
                         if (focus && focus == window.windowHandle())
                             pending->start(0);
                     });
    pending->start(window.isActiveWindow() ? 0 : 1000);
}
