// Painting whole colonies of about 10^3 to 10^5 bodies into a 1600 x 1000 picture.
#include "SceneRenderer.h"
#include "colony.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <map>

using namespace growsim;
using namespace growsim::bench;

namespace {

void BM_Paint(benchmark::State& state) {
    const TTask& colony = Colony(std::size_t(state.range(0)));
    const TView view = FitView(colony, 1600, 1000);
    TDrawSettings settings;
    settings.UseWire = state.range(1) != 0;
    const QImage tile = MakeBackTile();
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state)
        DrawScene(image, colony, view, settings, tile);
    state.counters["bodies"] = double(colony.BodyCount());
    state.counters["scale"] = view.Scale;
}

} // namespace

BENCHMARK(BM_Paint)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
