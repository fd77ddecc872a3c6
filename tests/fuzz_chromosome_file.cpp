// libFuzzer target: any bytes as a chromosome file, then a short run of whatever loads.
#include "common/TextEncoding.h"
#include "model/ChromosomeFile.h"
#include "model/Cromosome_u.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace growsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    std::size_t names = 0;
    int errors = 0;
    TLoaderHost host;
    host.NameDeclared = [&](const std::string& name) {
        if (name.empty()) std::abort(); // a name is never empty
        ++names;
    };
    host.ReportError = [&](const TLoadError& e) {
        if (e.Message.empty()) std::abort();
        ++errors;
    };
    TRandom random;
    auto task = ParseChromosomeText(DecodeText(bytes), host, random);
    if (errors > 1 || (task == nullptr) != (errors == 1))
        std::abort(); // exactly one report on failure
    if (!task) return 0;
    if (task->ChromosomeCount() != names) std::abort();
    for (std::size_t start = 0; start < task->ChromosomeCount() && start < 3; ++start) {
        task->Seed(start);
        for (int cycle = 0; cycle < 40 && task->HasActive() && task->BodyCount() < 300; ++cycle)
            task->Step(20.0);
    }
    // Then with far more energy, so that fuzzed files grow, ripen and divide in a few cycles;
    // bounded by the points, which such energy multiplies.
    task->Seed(0);
    for (int cycle = 0; cycle < 12 && task->HasActive() && task->BodyCount() < 2000; ++cycle) {
        std::size_t points = 0;
        for (const auto& b : task->Bodies)
            points += b->PointCount();
        if (points > 20000) break;
        task->Step(500.0);
    }
    return 0;
}
