#include "app/CommandLine.h"

#include "platform/Guard.h"
#include "ui/WindowUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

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
    parser.process(arguments);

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
    QTimer::singleShot(0, &window, [&window, path] { RunGuarded([&] { window.OpenFile(path); }); });
}
