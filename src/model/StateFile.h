// The state file: everything a run needs to go on, the chromosome file's bytes included, so
// that a run can be continued after a reboot, on another machine, or from the window. Its
// format has a version, and a checksum over the rest, so a damaged, edited or foreign file is
// refused with a message rather than continued into a wrong result.
#pragma once

#include "common/ChunkedText.h"
#include "common/MyFunc.h"
#include "common/Settings.h"
#include "model/Cromosome_u.h"
#include "model/Series.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace growsim {

// Version 2 adds the family tree (written where the simulation keeps one); version 1, without
// it, is written otherwise and read for good.
inline constexpr int kStateVersion = 2;
inline constexpr const char* kStateExtension = ".gstate";

// What a run was started with, besides the simulation itself.
struct TRunSetup {
    std::string FileName; // as it was loaded, for messages
    std::string FileText; // the chromosome file as the loader read it, decoded (UTF-8)
    TColor DefActiveColor = kDefaultActiveColor;
    std::int32_t DefThresholdEnergy = kDefaultThresholdEnergy;
    std::int32_t Start = 0; // the chromosome the run started from, in file order
    std::int32_t Energy = kDefaultEnergyPerCycle;
    std::int64_t MaxBodies = kDefaultMaxItemsCount; // 0: no limit
    std::int64_t MaxPoints = 0;                     // 0: no limit
    std::int64_t Cycles = 100;                      // the cycle count the run is to reach
};

// Where the text goes, piece by piece: 0, or the error number that ends the writing.
using TStateSink = TTextSink;

// The state after `cycle` cycles, streamed body by body, with the run's series so far when
// it keeps one. 0, or the sink's error.
int WriteRunState(const TTask& task, const TRunSetup& setup, std::int64_t cycle,
                  const TSeries* series, const TStateSink& sink);

// A state read back: its setup, the cycle it stands at, and the simulation, whose division
// draws from `random` (set to the stored generator state).
struct TLoadedState {
    TRunSetup Setup;
    std::int64_t Cycle = 0;
    std::vector<std::string> Names; // the chromosomes in file order
    std::unique_ptr<TTask> Task;
    std::optional<TSeries> Series;
};

// The text of a state file whose body is `body`: the body sealed with its checksum (what a
// writer of state files of its own, or a test, needs).
std::string SealedRunState(std::string_view body);

// Reads a state file's text. Empty on success, else the reason it is refused (one line).
std::string ReadRunState(std::string_view text, TRandom& random, TLoadedState& state);

// What the user is told of the state file `name` refused for `reason`, in the language chosen.
std::string StateRefusedText(std::string_view name, std::string_view reason);

} // namespace growsim
