// The pool of worker threads between loops: what a loop of a few short jobs costs in processor
// time when loops come a gap apart, as a window's cycles and paints do. The figure that counts
// is the process's processor time per loop (all threads), beside the work itself.
//   bench_workers [--benchmark_filter=...]
#include "common/Workers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

double ProcessSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BusyFor(std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Arguments: jobs per loop, microseconds of work a job, microseconds between loops.
void LoopsWithGaps(benchmark::State& state) {
    growsim::SetWorkerThreads(0);
    const auto jobs = std::size_t(state.range(0));
    const std::chrono::microseconds work(state.range(1)), gap(state.range(2));
    const double from = ProcessSeconds();
    std::int64_t loops = 0;
    for (auto _ : state) {
        growsim::ParallelFor(jobs, [&](std::size_t) { BusyFor(work); });
        std::this_thread::sleep_for(gap);
        ++loops;
    }
    const double cpu = ProcessSeconds() - from;
    state.counters["cpu_us_per_loop"] = cpu * 1e6 / double(loops);
    state.counters["work_us_per_loop"] = double(jobs) * double(work.count());
    state.counters["threads"] = growsim::WorkerThreads();
}
BENCHMARK(LoopsWithGaps)
    ->Args({2, 20, 1000})
    ->Args({4, 50, 100})
    ->Args({15, 20, 1000})
    ->Args({64, 20, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
