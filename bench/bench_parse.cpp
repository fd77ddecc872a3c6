// Loading generated chromosome files: B blocks with two CHILD lines each, names referring
// forward and backward, in UTF-8 and in Windows-1251.
#include "common/TextEncoding.h"
#include "model/ChromosomeFile.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace growsim;

namespace {

std::string Generate(int blocks, bool cyrillic) {
    const std::string prefix =
        cyrillic ? "\xD7\xE0\xF1\xF2\xFC" : "Part"; // "Часть" in Windows-1251
    std::string text = "; generated\n";
    for (int k = 0; k < blocks; ++k) {
        const std::string name = prefix + std::to_string(k);
        text += "PART " + name + " {\n  THRESHOLD " + std::to_string(20 + k % 7) +
                "\n  COLOR 10, 200, 30\n";
        text += "  CHILD DWEIGHT=2 PART=" + prefix + std::to_string((k + 1) % blocks) + "|" +
                prefix + std::to_string(k / 2) + " ANGLE=15\n";
        text += "  CHILD PART = " + name + "\n}\n";
    }
    return text;
}

void BM_Parse(benchmark::State& state) {
    const bool cyrillic = state.range(1) != 0;
    const std::string bytes = Generate(int(state.range(0)), cyrillic);
    TLoaderHost host;
    std::size_t names = 0;
    host.NameDeclared = [&](const std::string&) { ++names; };
    for (auto _ : state) {
        // Decoding is part of a load: the Windows-1251 file goes through the decoder.
        auto task = ParseChromosomeText(DecodeText(bytes), host);
        benchmark::DoNotOptimize(task.get());
        if (!task) state.SkipWithError("the generated file did not load");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["bytes"] = double(bytes.size());
    state.counters["child_lines"] = double(2 * state.range(0));
}

} // namespace

BENCHMARK(BM_Parse)
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({200000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
