// Loads arbitrary bytes as a ticket file. Every input must end with tickets or with one of the
// store's own failures; anything else (a crash, another exception, a sanitizer report) is a bug.

#include "store/TicketUnit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& InputPath() {
    // A unique name, recreated for every input and removed after it.
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_ticket_file_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

void WriteInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(data, size);
    TTextFile file;
    file.Assign(InputPath());
    try {
        TTicket::LoadFromFile(file);
    } catch (const EInOutError& e) {
        if (e.ErrorCode != 106) // the file exists and is readable: only its contents can fail
            std::abort();
    } catch (const EOverflow&) {
    }
    TTicket::Clear();
    ::unlink(InputPath().c_str());
    return 0;
}
