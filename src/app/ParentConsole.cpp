#include "app/ParentConsole.h"

#ifdef Q_OS_WIN

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <windows.h>

namespace {

HANDLE Stream(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// A console takes the text as UTF-16, whatever its code page; a file or a pipe gets UTF-8.
void Write(DWORD which, const QString& text) {
    HANDLE stream = Stream(which);
    if (!stream && ::AttachConsole(ATTACH_PARENT_PROCESS))
        stream = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
    if (!stream || stream == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    DWORD mode = 0;
    if (::GetConsoleMode(stream, &mode)) {
        ::WriteConsoleW(stream, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        const QByteArray bytes = text.toUtf8();
        ::WriteFile(stream, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

[[noreturn]] void Finish(DWORD which, const QString& text, int status) {
    Write(which, text);
    std::exit(status);
}

} // namespace

void ProcessCommandLine(QCommandLineParser& parser, const QStringList& arguments) {
    if (!parser.parse(arguments))
        Finish(STD_ERROR_HANDLE,
               QCoreApplication::applicationName() + QStringLiteral(": ") + parser.errorText() +
                   QLatin1Char('\n'),
               EXIT_FAILURE);
    if (parser.isSet(QStringLiteral("help")))
        Finish(STD_OUTPUT_HANDLE, parser.helpText(), EXIT_SUCCESS);
    if (parser.isSet(QStringLiteral("version")))
        Finish(STD_OUTPUT_HANDLE,
               QCoreApplication::applicationName() + QLatin1Char(' ') +
                   QCoreApplication::applicationVersion() + QLatin1Char('\n'),
               EXIT_SUCCESS);
    // --help-all, with the toolkit's own options, the rare one: as the toolkit shows it.
    parser.process(arguments);
}

#else

void ProcessCommandLine(QCommandLineParser& parser, const QStringList& arguments) {
    parser.process(arguments);
}

#endif
