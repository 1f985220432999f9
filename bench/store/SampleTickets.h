#pragma once

// Lists of made-up tickets for the store's benchmarks, and the memory they take.

#include "store/TicketUnit.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

// Windows-1251 Cyrillic letters (C0..FF hex), 3 to 15 of them.
inline std::string CyrillicText(std::mt19937& random) {
    std::string text(3 + random() % 13, ' ');
    for (char& c : text)
        c = static_cast<char>(0xC0 + random() % 64);
    return text;
}

// A ticket as a user might enter it: a departure within 2016 to 2026, to the millisecond.
inline TTicket* SampleTicket(std::mt19937& random) {
    const double departure =
        42370.0 + static_cast<double>(random() % (3650LL * 86'400'000)) / 86'400'000.0;
    return new TTicket(departure, CyrillicText(random), CyrillicText(random),
                       static_cast<std::int32_t>(random() % 10000),
                       static_cast<std::int32_t>(random() % 20),
                       static_cast<std::int32_t>(random() % 5));
}

// Replaces the list with `count` sample tickets, the same for the same count.
inline void FillList(int count) {
    TTicket::Clear();
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i)
        TTicket::Add(SampleTicket(random));
}

// Resident memory of the process: ticket blocks are mapped directly, so the heap's own figures
// would miss them. Free heap pages are handed back first, so that what a load reuses of them
// counts as well.
inline std::size_t ResidentBytes() {
    ::malloc_trim(0);
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long size = 0;
    unsigned long resident = 0;
    if (!statm || std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
        std::abort();
    std::fclose(statm);
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The whole content of the file at `path`.
inline std::string ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        std::abort();
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    if (::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
    return bytes;
}
