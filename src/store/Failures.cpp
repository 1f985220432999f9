// The failures the ticket file reports whatever the operating system: the error itself and the
// two whose code and message are fixed.

#include "store/FileErrors.h"

#include <utility>

EInOutError::EInOutError(int code, std::string message)
    : ErrorCode(code)
    , Message(std::move(message)) {}

EInOutError AccessDenied() {
    return EInOutError(5, "File access denied");
}

EInOutError InvalidNumber() {
    return EInOutError(106, "Invalid numeric input");
}
