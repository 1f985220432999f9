// A save of realistic lists beside its floor, a durable replace of the same bytes (a new file,
// one write, fsync, rename, the folder synced), side by side in one run: 100, 10 000 and 100 000
// tickets, in an empty folder and in folders of 20 000 and 200 000 other files, on each of the
// folders given (a disk and a memory file system). Each figure is the median of interleaved runs,
// the floor and the save each timed after a pause and a sync of the file system (Settle); beside
// them the time the save takes to make its bytes, which the floor is given.
//
//   build/default/bench/store/save_floor_bench [runs] [folder...]    (15; /work/tmp /dev/shm)
//   SAVE_FLOOR_EMPTY=1 ...: the empty folder only

#include "SampleTickets.h"
#include "format/TicketWriter.h"
#include "store/TicketUnit.h"
#include "support/RealisticTickets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void Fill(int count) {
    TTicket::Clear();
    for (const RealisticTicket& t : RealisticTickets(count))
        TTicket::Add(new TTicket(t.Departure, t.From, t.To, t.Number, t.Company, t.Class));
}

// The least a save that keeps the old file whole until the new one is on the disk must do.
void DurableReplace(const std::string& folder, const std::string& path, const std::string& bytes) {
    const std::string next = folder + "/.floor.new";
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(next.c_str(), path.c_str()) != 0)
        std::abort();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

// The save leaves the freeing of the file it replaced to the background, and the file system
// commits such changes with the next sync of anything: both are done before the floor and the
// save are timed, so that neither pays for the other and both start from a quiet disk.
void Settle(const std::string& folder) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::syncfs(dir);
    ::close(dir);
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Fills `folder` with files named c000000.. up to `count`.
void Crowd(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/c%06d", i);
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

void Run(const std::string& base, int runs) {
    const std::string folder = base + "/save_floor_bench";
    ::mkdir(folder.c_str(), 0700);
    int crowded = 0;
    // SAVE_FLOOR_EMPTY=1 keeps to the empty folder, for a profile of the save alone.
    const bool emptyOnly = std::getenv("SAVE_FLOOR_EMPTY") != nullptr;
    for (const int crowd : {0, 20'000, 200'000}) {
        if (emptyOnly && crowd > 0)
            break;
        Crowd(folder, crowd);
        crowded = crowd;
        for (const int count : {100, 10'000, 100'000}) {
            Fill(count);
            TTextFile file;
            const std::string path = folder + "/tickets";
            file.Assign(path);
            TTicket::SaveToFile(file);
            const std::string bytes = ReadWhole(path);
            const std::string floorPath = folder + "/floor";
            std::vector<double> floors;
            std::vector<double> saves;
            std::vector<double> formats;
            for (int i = 0; i < runs; ++i) {
                // Making the bytes alone, which the floor is given.
                OpenFile measure(OpenFile::Measuring{});
                auto start = Clock::now();
                WriteTickets(measure, TTicket::First);
                formats.push_back(Milliseconds(Clock::now() - start));
                Settle(folder);
                start = Clock::now();
                DurableReplace(folder, floorPath, bytes);
                floors.push_back(Milliseconds(Clock::now() - start));
                Settle(folder);
                start = Clock::now();
                TTicket::SaveToFile(file);
                saves.push_back(Milliseconds(Clock::now() - start));
            }
            const double floor = Median(floors);
            const double save = Median(saves);
            const double format = Median(formats);
            std::printf("%-10s %7d files %7d tickets %9zu bytes  floor %8.3f ms  save %8.3f ms  "
                        "%5.2fx  (formatting alone %7.3f ms, floor + formatting %5.2fx)\n",
                        base.c_str(), crowd, count, bytes.size(), floor, save, save / floor, format,
                        save / (floor + format));
            std::fflush(stdout);
            ::unlink(floorPath.c_str());
            ::unlink(path.c_str());
        }
    }
    TTicket::Clear();
    for (int i = 0; i < crowded; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/c%06d", i);
        ::unlink((folder + name).c_str());
    }
    ::rmdir(folder.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<std::string> folders(argv + std::min(argc, 2), argv + argc);
    if (folders.empty())
        folders = {"/work/tmp", "/dev/shm"};
    for (const std::string& folder : folders) {
        ::mkdir(folder.c_str(), 0700);
        Run(folder, runs);
    }
    return 0;
}
