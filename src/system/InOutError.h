#pragma once

// The one failure the file layer throws.

#include <exception>
#include <string>

// An input or output failure of the ticket file, with the runtime's numeric code.
class EInOutError : public std::exception {
public:
    EInOutError(int code, std::string message);
    const char* what() const noexcept override { return Message.c_str(); }

    int ErrorCode;

private:
    std::string Message;
};
