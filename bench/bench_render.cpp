// Painting whole colonies of about 10^3 to 10^5 bodies into a 1600 x 1000 picture.
#include "render/SceneRenderer.h"
#include "colony.h"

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

} // namespace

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
