// One growth cycle on colonies of about 10^2 to 10^5 bodies, and the population of
// examples/population.chr from 10^3 to 10^6 bodies on 1 to all threads.
#include "colony.h"
#include "population.h"
#if __has_include("model/Series.h")
#include "model/Series.h"
#define GROWSIM_HAS_SERIES 1
#endif
#if __has_include("common/Workers.h")
#include "common/Workers.h"
#define GROWSIM_HAS_WORKERS 1
#endif

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>

// Every allocation of the process is counted, so that a cycle can report its own. Kept out
// of line: inlined, the compiler would pair the new expressions with free() and warn.
namespace {
std::atomic<std::uint64_t> allocations{0};
}
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace growsim;
using namespace growsim::testing;

namespace {

std::size_t ActivePoints(const TTask& task) {
    std::size_t n = 0;
    for (const auto& b : task.Bodies)
        if (b->Chromosome) n += b->PointCount();
    return n;
}

double BytesPerBody(const TTask& task) {
    // Heap blocks carry about 16 bytes of bookkeeping each: the body, its points, its counts.
    double bytes = 0;
    for (const auto& b : task.Bodies) {
        bytes += sizeof(std::unique_ptr<TBody>) + sizeof(TBody) + 16;
#if __has_include("model/PointStore.h")
        if (b->Points.OwnStore()) bytes += double(b->Points.Room() * TPointStore::kBytesPerPoint);
#else
        bytes += double(b->Points.capacity() * sizeof(TBodyPoint)) + 16;
#endif
        if (b->RepeatCounts.HeapBytes() > 0) bytes += double(b->RepeatCounts.HeapBytes()) + 16;
    }
#if __has_include("model/PointStore.h")
    bytes += double(task.PointStoreBytes()); // every body's block in the simulation's stores
#endif
    return bytes / double(task.BodyCount());
}

// Besides the bodies and their points: the list, the index and the cycle's records, where the
// tree can tell them (0 where it cannot).
template <typename Task> double RecordBytesPerBody(const Task& task) {
    if constexpr (requires { task.RecordBytes(); })
        return double(task.RecordBytes()) / double(task.BodyCount());
    return 0.0;
}

// Cycles as a young colony has them: every active body gets about what a lone seed gets from
// 20 a cycle, so outlines keep splitting and bodies keep dividing. With `windowEnergy` the
// whole colony shares the window's default 20 a cycle instead: growth is slow, and a cycle is
// almost all movement and split tests.
void RunCycles(benchmark::State& state, bool windowEnergy) {
    const TTask& colony = Colony(std::size_t(state.range(0)));
    constexpr int kCycles = 5;
    double points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto task = CopyBodies(colony);
        std::size_t active[kCycles];
        double energy[kCycles];
        state.ResumeTiming();
        for (int c = 0; c < kCycles; ++c) {
            state.PauseTiming();
            active[c] = ActivePoints(*task);
            energy[c] = windowEnergy ? 20.0 : ColonyEnergy(*task);
            state.ResumeTiming();
            task->Step(energy[c]);
        }
        state.PauseTiming();
        for (std::size_t a : active)
            points += double(a);
        task.reset();
        state.ResumeTiming();
    }
    state.counters["bodies"] = double(colony.BodyCount());
    state.counters["active_points"] = double(ActivePoints(colony));
    state.counters["time_per_point"] =
        benchmark::Counter(points, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_body"] = BytesPerBody(colony);
}

void BM_Step(benchmark::State& state) {
    RunCycles(state, false);
}
void BM_StepWindowEnergy(benchmark::State& state) {
    RunCycles(state, true);
}

// Cycles of the population at `bodies` bodies on `threads` threads (0: all cores). Each run
// starts from a copy of the same colony and takes the same cycles, so every thread count does
// the very same work.
void RunPopulation(benchmark::State& state, bool lineage);
void BM_Population(benchmark::State& state) {
    RunPopulation(state, false);
}
#if __has_include("model/Lineage.h")
// The same with the family tree kept, as --lineage and the window keep it.
void BM_PopulationWithLineage(benchmark::State& state) {
    RunPopulation(state, true);
}
#endif

void RunPopulation(benchmark::State& state, [[maybe_unused]] bool lineage) {
    const std::size_t bodies = std::size_t(state.range(0));
    const int threads = int(state.range(1));
    const TTask& population = Population(bodies); // grown on all cores
#if GROWSIM_HAS_WORKERS
    SetWorkerThreads(threads);
#else
    if (threads != 1) {
        state.SkipWithError("one thread only");
        return;
    }
#endif
    auto task = CopyBodies(population);
#if __has_include("model/Lineage.h")
    if (lineage) task->KeepLineage();
#endif
    const double energy = PopulationEnergy(bodies);
    // The copy's first cycle reads every body into the cycle's records and touches their
    // memory for the first time: at 10^6 bodies on 8 threads some 70 ms against 8.4 for each
    // cycle after it, a cost that a run pays once. It is not timed.
    task->Step(energy);
    double points = 0, seconds = 0, news = 0;
    std::size_t divisions = 0;
    for (auto _ : state) {
        points += double(ActivePoints(*task));
        const std::size_t before = task->BodyCount();
        const std::uint64_t allocated = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        task->Step(energy);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        news += double(allocations.load() - allocated);
        divisions += task->BodyCount() - before; // a cell divides into two
        seconds += took.count();
        state.SetIterationTime(took.count());
    }
#if GROWSIM_HAS_WORKERS
    SetWorkerThreads(0);
#endif
    const double cycles = double(state.iterations());
    state.counters["bodies"] = double(task->BodyCount());
    state.counters["ns_per_point"] = seconds * 1e9 / points;
    state.counters["allocs_per_cycle"] = news / cycles;
    state.counters["allocs_per_division"] = divisions > 0 ? news / double(divisions) : 0.0;
    state.counters["bytes_per_body"] = BytesPerBody(*task);
    state.counters["record_bytes_per_body"] = RecordBytesPerBody(*task);
    state.counters["points_per_body"] = points / cycles / double(task->BodyCount());
}

#if GROWSIM_HAS_SERIES
// What the time series costs: a cycle of the population, then its census, as the window and
// the runner take one; census_share is the census's time over the cycle's.
void BM_PopulationCensus(benchmark::State& state) {
    const std::size_t bodies = std::size_t(state.range(0));
    const int threads = int(state.range(1));
    const TTask& population = Population(bodies);
    SetWorkerThreads(threads);
    auto task = CopyBodies(population);
    const double energy = PopulationEnergy(bodies);
    double step = 0, census = 0;
    TSeries series;
    std::int64_t cycle = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        task->Step(energy);
        const auto stepped = std::chrono::steady_clock::now();
        series.Record(*task, ++cycle);
        const auto counted = std::chrono::steady_clock::now();
        step += std::chrono::duration<double>(stepped - start).count();
        census += std::chrono::duration<double>(counted - stepped).count();
        state.SetIterationTime(std::chrono::duration<double>(counted - start).count());
    }
    SetWorkerThreads(0);
    state.counters["bodies"] = double(task->BodyCount());
    state.counters["census_share"] = census / step;
    state.counters["census_us"] = census * 1e6 / double(state.iterations());
}
#endif

} // namespace

#if GROWSIM_HAS_SERIES
BENCHMARK(BM_PopulationCensus)
    ->ArgNames({"bodies", "threads"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 0}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Population)
    ->ArgNames({"bodies", "threads"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 2, 4, 8, 0}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#if __has_include("model/Lineage.h")
BENCHMARK(BM_PopulationWithLineage)
    ->ArgNames({"bodies", "threads"})
    ->ArgsProduct({{100000, 1000000}, {1, 0}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Step)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepWindowEnergy)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
