// The failures the ticket file reports whatever the operating system: the error itself and the
// ones whose code and message are fixed.

#include "system/FileErrors.h"

#include <utility>

EInOutError::EInOutError(int code, std::string message)
    : ErrorCode(code)
    , Message(std::move(message)) {}

EInOutError MissingFile(const std::string& path) {
    return FolderExists(path) ? EInOutError(2, "File not found") : InvalidFilename();
}

EInOutError InvalidFilename() {
    return EInOutError(3, "Invalid filename");
}

EInOutError TooManyOpenFiles() {
    return EInOutError(4, "Too many open files");
}

EInOutError OtherIoError(int code) {
    return EInOutError(code, "I/O error " + std::to_string(code));
}

EInOutError AccessDenied() {
    return EInOutError(5, "File access denied");
}

EInOutError FileBusy() {
    // The user's words, not the system's: the wait showed them already. The error box adds the
    // full stop.
    return EInOutError(32, "Файл занят другой программой");
}

EInOutError InvalidNumber() {
    return EInOutError(106, "Invalid numeric input");
}
