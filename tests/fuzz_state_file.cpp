// libFuzzer target: any bytes as a state file. A file is refused with a reason or read whole;
// one that is read writes back as a state that reads back to the same text.
#include "model/StateFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace growsim;

namespace {
int ReadAndWrite(const std::string& text);
}

// The bytes as they come, and again sealed with their own checksum, so that the reading goes
// past the seal into the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ReadAndWrite(text);
    const std::size_t seal = text.rfind(",\"checksum\":\"");
    if (seal != std::string::npos) text.resize(seal);
    return ReadAndWrite(SealedRunState(text));
}

namespace {
int ReadAndWrite(const std::string& text) {
    TRandom random;
    TLoadedState state;
    const std::string reason = ReadRunState(text, random, state);
    if (!reason.empty()) {
        if (state.Task) std::abort(); // refused, yet a simulation came out
        return 0;
    }
    if (!state.Task) std::abort();
    std::string once, twice;
    const auto write = [&](const TTask& task, const TLoadedState& s, std::string& out) {
        return WriteRunState(task, s.Setup, s.Cycle, s.Series ? &*s.Series : nullptr,
                             [&](std::string_view piece) {
                                 out += piece;
                                 return 0;
                             });
    };
    if (write(*state.Task, state, once) != 0) std::abort();
    TRandom again;
    TLoadedState back;
    if (!ReadRunState(once, again, back).empty()) std::abort();
    if (write(*back.Task, back, twice) != 0 || twice != once) std::abort();
    // A state that is read can be run on (kept small, so that a run stays quick: few points,
    // near the origin, where no child can need more memory than the fuzzer allows).
    std::size_t points = 0;
    bool near = true;
    for (const auto& b : back.Task->Bodies) {
        points += b->PointCount();
        near = near && std::abs(b->X) < 1e6 && std::abs(b->Y) < 1e6;
        for (const TBodyPoint& p : b->Points)
            near = near && std::abs(p.X) < 1e6 && std::abs(p.Y) < 1e6;
    }
    if (points < 2000 && back.Task->BodyCount() < 200 && near)
        for (int cycle = 0; cycle < 3 && back.Task->HasActive(); ++cycle)
            back.Task->Step(20.0);
    return 0;
}
} // namespace
