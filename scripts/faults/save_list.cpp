// Saves a list of `count` tickets (the same list for the same seed) into `path` and prints the
// outcome: "OK", or the error's code and message. With --kept, prints the kept copy that an Open
// of `path` would offer (nothing when there is none).
#include "store/TicketUnit.h"
#include "system/KeptCopy.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char* argv[]) {
    if (argc == 3 && std::string(argv[1]) == "--kept") {
        const std::string copy = FindKeptCopy(argv[2]);
        if (!copy.empty())
            std::printf("%s\n", copy.c_str());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: save_list PATH COUNT [SEED] | save_list --kept PATH\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    std::mt19937 random(argc > 3 ? unsigned(std::atoi(argv[3])) : 1U);
    for (int i = 0; i < count; ++i)
        TTicket::Add(new TTicket(42000 + random() % 100'000 / 86'400.0,
                                 std::string(random() % 16, char(0xc0 + random() % 64)),
                                 std::string(random() % 16, char(0x20 + random() % 90)),
                                 std::int32_t(random()), std::int32_t(random() % 20),
                                 std::int32_t(random() % 5)));
    TTextFile file;
    file.Assign(argv[1]);
    try {
        TTicket::SaveToFile(file);
    } catch (const EInOutError& e) {
        std::printf("%d %s\n", e.ErrorCode, e.what());
        return 1;
    }
    std::printf("OK\n");
    return 0;
}
