// Painting whole colonies of about 10^3 to 10^5 bodies into a 1600 x 1000 picture, and the
// population of the cycle's benchmark at 10^3 to 10^6 bodies on 1 to all threads.
#include "colony.h"
#include "population.h"
#include "render/SceneRenderer.h"
#if __has_include("common/Workers.h")
#include "common/Workers.h"
#define GROWSIM_HAS_WORKERS 1
#endif

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <map>

using namespace growsim;
using namespace growsim::testing;

namespace {

void BM_Paint(benchmark::State& state) {
    const TTask& colony = Colony(std::size_t(state.range(0)));
    const TView view = FitView(colony, 1600, 1000);
    TDrawSettings settings;
    settings.UseWire = state.range(1) != 0;
    SetRenderThreads(int(state.range(2))); // 0: one band of rows per core, up to 8
    const QImage tile = MakeBackTile();
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state)
        DrawScene(image, colony, view, settings, tile);
    SetRenderThreads(0);
    state.counters["bodies"] = double(colony.BodyCount());
    state.counters["scale"] = view.Scale;
}

// The whole population fitted into the picture, solid, on `threads` threads (0: all cores).
void BM_PaintPopulation(benchmark::State& state) {
    const TTask& population = Population(std::size_t(state.range(0)));
    const int threads = int(state.range(1));
#if GROWSIM_HAS_WORKERS
    SetWorkerThreads(threads);
#endif
    SetRenderThreads(threads);
    const TView view = FitView(population, 1600, 1000);
    TDrawSettings settings;
    const QImage tile = MakeBackTile();
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state)
        DrawScene(image, population, view, settings, tile);
    SetRenderThreads(0);
#if GROWSIM_HAS_WORKERS
    SetWorkerThreads(0);
#endif
    state.counters["bodies"] = double(population.BodyCount());
}

} // namespace

BENCHMARK(BM_PaintPopulation)
    ->ArgNames({"bodies", "threads"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: bodies, wire (1) or solid (0), threads (0: as many as the machine offers).
BENCHMARK(BM_Paint)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
