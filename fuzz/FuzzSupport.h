#pragma once

// What the fuzz targets share: the input as a ticket file, and the list as plain values.

#include "store/TicketUnit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

// A file name of this process in a folder that takes files quickly: a save syncs its file, which
// costs nothing on a memory file system.
inline std::string FuzzPath(const char* name) {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/" + name + "_" + std::to_string(::getpid());
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

using TicketFields =
    std::tuple<std::int32_t, double, std::string, std::string, std::int32_t, std::int32_t>;

inline std::vector<TicketFields> ListFields() {
    std::vector<TicketFields> fields;
    for (const TTicket* t = TTicket::First; t; t = t->Next)
        fields.emplace_back(t->Number, t->DepartureTime, t->FromPoint, t->ToPoint, t->CompanyIndex,
                            t->ClassIndex);
    return fields;
}

// Runs a load and tells how it ended: "" when it succeeded, the failure otherwise. The file
// exists and is readable, so only its contents can fail; any other failure is a bug.
template <typename Load> std::string LoadOutcome(Load load) {
    try {
        load();
    } catch (const EInOutError& e) {
        if (e.ErrorCode != 106)
            std::abort();
        return e.what();
    } catch (const EOverflow& e) {
        return e.what();
    }
    return {};
}
