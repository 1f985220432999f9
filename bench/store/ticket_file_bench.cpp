// Save and load of ticket files of 10 thousand to 1 million tickets, beside a plain write and sync
// (also one synced ahead as the save is) and a plain read of the same bytes, and the memory taken
// per loaded ticket. A save ends with its file on the disk, so the figures depend on the disk that
// holds TMPDIR.
//
//   build/default/bench/store/ticket_file_bench [--benchmark_filter=...]

#include "SampleTickets.h"
#include "store/TicketUnit.h"
#include "system/SyncAhead.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FilePath(int count) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/ticket_file_bench_" +
           std::to_string(count);
}

// The saved file of `count` tickets, written once and kept for all benchmarks of that size.
const std::string& SampleFile(int count) {
    static std::map<int, std::string> paths;
    auto [it, added] = paths.try_emplace(count, FilePath(count));
    if (added) {
        FillList(count);
        TTextFile file;
        file.Assign(it->second);
        TTicket::SaveToFile(file);
        TTicket::Clear();
    }
    return it->second;
}

void SaveTickets(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& path = SampleFile(count);
    FillList(count);
    TTextFile file;
    file.Assign(path);
    for (auto _ : state)
        TTicket::SaveToFile(file);
    TTicket::Clear();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ReadWhole(path).size()));
}

// What a save must at least do to have its bytes on the disk: write them and sync the file.
void PlainWriteAndSync(benchmark::State& state) {
    const std::string& path = SampleFile(static_cast<int>(state.range(0)));
    const std::string bytes = ReadWhole(path);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The same bytes written a megabyte at a time, each synced ahead from another thread as a save
// does: the floor for a save that keeps the disk busy while it formats.
void PlainWriteSyncingAhead(benchmark::State& state) {
    const std::string& path = SampleFile(static_cast<int>(state.range(0)));
    const std::string bytes = ReadWhole(path);
    constexpr std::size_t piece = 1 << 20;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        bool written = fd >= 0;
        {
            SyncAhead ahead(fd);
            for (std::size_t at = 0; written && at < bytes.size(); at += piece) {
                const std::size_t count = std::min(piece, bytes.size() - at);
                written = ::write(fd, bytes.data() + at, count) == static_cast<ssize_t>(count);
                ahead.MoreWritten();
            }
            written = ahead.Stop() == 0 && written;
        }
        if (!written || ::fsync(fd) != 0 || ::close(fd) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void LoadTickets(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TTextFile file;
    file.Assign(SampleFile(count));
    TTicket::Clear();
    // Memory is measured on one load before the timed ones, which then run as they come.
    const std::size_t before = ResidentBytes();
    TTicket::LoadFromFile(file);
    const double bytesPerTicket = static_cast<double>(ResidentBytes() - before) / count;
    TTicket::Clear();
    for (auto _ : state) {
        TTicket::LoadFromFile(file);
        state.PauseTiming();
        TTicket::Clear();
        state.ResumeTiming();
    }
    state.counters["memory_bytes_per_ticket"] = bytesPerTicket;
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(ReadWhole(file.Path()).size()));
}

void PlainRead(benchmark::State& state) {
    const std::string& path = SampleFile(static_cast<int>(state.range(0)));
    // Into memory that is already mapped, like the bytes of PlainWrite: what is measured is the
    // read itself, not whatever page faults the heap's state of the moment would add.
    const std::size_t size = ReadWhole(path).size();
    auto bytes = std::make_unique<char[]>(size);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("open failed");
            break;
        }
        if (::read(fd, bytes.get(), size) != static_cast<ssize_t>(size))
            state.SkipWithError("read failed");
        ::close(fd);
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// One ticket whose departure point is as long as the whole file: read again each time the read
// window grows, which doubles it, so the work stays proportional to the size.
void LoadLongTicket(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string path = FilePath(-1);
    {
        TTicket::Clear();
        TTicket::Add(new TTicket(42536.75, std::string(size, 'L'), "to", 1, 2, 3));
        TTextFile file;
        file.Assign(path);
        TTicket::SaveToFile(file);
        TTicket::Clear();
    }
    TTextFile file;
    file.Assign(path);
    for (auto _ : state) {
        TTicket::LoadFromFile(file);
        state.PauseTiming();
        TTicket::Clear();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(SaveTickets)->Apply(Sizes);
BENCHMARK(PlainWriteAndSync)->Apply(Sizes);
BENCHMARK(PlainWriteSyncingAhead)->Apply(Sizes);
BENCHMARK(LoadTickets)->Apply(Sizes);
BENCHMARK(PlainRead)->Apply(Sizes);
BENCHMARK(LoadLongTicket)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int count : {10'000, 100'000, 1'000'000})
        std::remove(FilePath(count).c_str());
    return 0;
}
