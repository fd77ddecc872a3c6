// One growth cycle on colonies of about 10^2 to 10^5 bodies.
#include "colony.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace growsim;
using namespace growsim::bench;

namespace {

TTask& Colony(std::size_t bodies) {
    static std::map<std::size_t, std::unique_ptr<TTask>> colonies;
    auto& task = colonies[bodies];
    if (!task) {
        task = BranchingTask();
        GrowTo(*task, bodies);
    }
    return *task;
}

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
        if (!b->RepeatCounts.NonZero().empty())
            bytes += double(b->RepeatCounts.NonZero().capacity() * 8) + 16;
    }
    return bytes / double(task.BodyCount());
}

void BM_Step(benchmark::State& state) {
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
            energy[c] = ColonyEnergy(*task);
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

} // namespace

BENCHMARK(BM_Step)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
