#include "app/ParentConsole.h"

#include <QByteArray>

#ifdef Q_OS_WIN

#include <windows.h>

namespace {

HANDLE Stream(bool fault) {
    const HANDLE handle = ::GetStdHandle(fault ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle && handle != INVALID_HANDLE_VALUE)
        return handle;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return nullptr; // ERROR_ACCESS_DENIED: attached already
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

} // namespace

void WriteToTerminal(const QString& text, bool fault) {
    const HANDLE stream = Stream(fault);
    if (!stream)
        return;
    DWORD written = 0;
    DWORD mode = 0;
    // A console takes the text as UTF-16, whatever its code page; a file or a pipe gets UTF-8.
    if (::GetConsoleMode(stream, &mode)) {
        ::WriteConsoleW(stream, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        const QByteArray bytes = text.toUtf8();
        ::WriteFile(stream, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

#else

#include <cstdio>

void WriteToTerminal(const QString& text, bool fault) {
    std::FILE* stream = fault ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

#endif
