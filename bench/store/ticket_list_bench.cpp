// The list's duplicate test, fetch by position and delete by position at 100 thousand and
// 1 million tickets, each beside the plain walk along Next that answers the same question, and
// the memory the list takes per ticket with its indexes.
//
//   build/default/bench/store/ticket_list_bench [--benchmark_filter=...]

#include "SampleTickets.h"
#include "store/TicketUnit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Query {
    std::int32_t Number;
    double Departure;
};

// Half of them the number and departure of a ticket of the list, half one millisecond later.
std::vector<Query> Queries(int count) {
    std::mt19937 random(7);
    std::vector<Query> queries;
    for (int i = 0; i < 1024; ++i) {
        const TTicket* t = TTicket::GetAt(static_cast<std::int32_t>(1 + random() % count));
        queries.push_back({t->Number, t->DepartureTime + (i % 2 ? 1.0 / 86'400'000.0 : 0.0)});
    }
    return queries;
}

std::vector<std::int32_t> Positions(int count) {
    std::mt19937 random(11);
    std::vector<std::int32_t> positions;
    for (int i = 0; i < 1024; ++i)
        positions.push_back(static_cast<std::int32_t>(1 + random() % count));
    return positions;
}

const TTicket* WalkTo(std::int32_t position) {
    const TTicket* t = TTicket::First;
    for (std::int32_t at = 1; t && at < position; ++at)
        t = t->Next;
    return t;
}

bool WalkExists(std::int32_t number, double departure, const TTicket* leaveOut) {
    for (const TTicket* t = TTicket::First; t; t = t->Next)
        if (t->Number == number && t->DepartureTime == departure && t != leaveOut)
            return true;
    return false;
}

void Exists(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TTicket::Clear();
    const std::size_t empty = ResidentBytes();
    FillList(count);
    const std::size_t listed = ResidentBytes();
    benchmark::DoNotOptimize(TTicket::Exists(0, 0, nullptr)); // builds the index
    const std::size_t indexed = ResidentBytes();
    const std::vector<Query> queries = Queries(count);
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        benchmark::DoNotOptimize(TTicket::Exists(q.Number, q.Departure, nullptr));
    }
    state.counters["list_bytes_per_ticket"] = static_cast<double>(listed - empty) / count;
    state.counters["indexed_bytes_per_ticket"] = static_cast<double>(indexed - empty) / count;
    TTicket::Clear();
}

void ExistsByWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FillList(count);
    const std::vector<Query> queries = Queries(count);
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        benchmark::DoNotOptimize(WalkExists(q.Number, q.Departure, nullptr));
    }
    TTicket::Clear();
}

// Indexing the whole list for the duplicate test, as the end of a file's load does (here made
// by the first duplicate test after the tickets were added one by one).
void IndexWholeList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FillList(count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TTicket::Exists(0, 0, nullptr));
    }
    TTicket::Clear();
}

// Fetches the ticket at random positions of a list of state.range(0) tickets.
template <typename Fetch> void AtPositions(benchmark::State& state, Fetch fetch) {
    const int count = static_cast<int>(state.range(0));
    FillList(count);
    const std::vector<std::int32_t> positions = Positions(count);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fetch(positions[i++ % positions.size()]));
    TTicket::Clear();
}

void GetAt(benchmark::State& state) {
    AtPositions(state, TTicket::GetAt);
}

void GetAtByWalk(benchmark::State& state) {
    AtPositions(state, WalkTo);
}

// Each deleted ticket is replaced by a new one at the end, so the list keeps its length; the
// duplicate index is built, as it is once the editor has saved a ticket.
void DeleteAtAndAdd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FillList(count);
    benchmark::DoNotOptimize(TTicket::Exists(0, 0, nullptr));
    const std::vector<std::int32_t> positions = Positions(count);
    std::mt19937 random(13);
    std::size_t i = 0;
    for (auto _ : state) {
        TTicket::DeleteAt(positions[i++ % positions.size()]);
        TTicket::Add(SampleTicket(random));
    }
    TTicket::Clear();
}

// What a delete by walking costs: the walk to the ticket before the one removed.
void DeleteAtByWalk(benchmark::State& state) {
    AtPositions(state, [](std::int32_t position) { return WalkTo(position - 1); });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(Exists)->Apply(Sizes);
BENCHMARK(ExistsByWalk)->Apply(Sizes);
BENCHMARK(IndexWholeList)->Apply(Sizes);
BENCHMARK(GetAt)->Apply(Sizes);
BENCHMARK(GetAtByWalk)->Apply(Sizes);
BENCHMARK(DeleteAtAndAdd)->Apply(Sizes);
BENCHMARK(DeleteAtByWalk)->Apply(Sizes);

BENCHMARK_MAIN();
