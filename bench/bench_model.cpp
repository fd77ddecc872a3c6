// One growth cycle on colonies of about 10^2 to 10^5 bodies.
#include "colony.h"

#include <benchmark/benchmark.h>

#include <map>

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
        bytes += double(b->Points.capacity() * sizeof(TBodyPoint)) + 16;
        if (b->RepeatCounts.HeapBytes() > 0) bytes += double(b->RepeatCounts.HeapBytes()) + 16;
    }
    return bytes / double(task.BodyCount());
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

} // namespace

BENCHMARK(BM_Step)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepWindowEnergy)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
