// The pinned runs: files run from a chromosome with an energy for a number of cycles, and the
// state digests that today's model gives at four points of each run, kept in tests/pinned/.
// The model, the runner and the window must all reach the same digests. A digest that moves
// is a fault to find, never a value to update, unless a rule was changed on purpose; then
// GROWSIM_REPIN=1 on the model's pinned test writes the files anew.
#pragma once

#include "state_digest.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace growsim::testing {

struct TPinnedRun {
    std::string Name;  // the pin file is tests/pinned/NAME.pin
    std::string File;  // relative to the source tree
    std::string Start; // empty: the file's first chromosome
    std::int32_t Energy;
    std::int64_t Cycles;

    std::string Path() const;    // the chromosome file's full path
    std::string PinPath() const; // the pin file's full path
    // The cycle counts at which a digest is pinned: a quarter, a half, three quarters, all.
    std::vector<std::int64_t> Checkpoints() const;
};

const std::vector<TPinnedRun>& PinnedRuns();
// How GoogleTest names a run in its messages.
void PrintTo(const TPinnedRun& run, std::ostream* out);

// What a pin file holds for one checkpoint.
struct TPin {
    std::int64_t At = 0; // the checkpoint asked for; Digest.Cycle is the cycles actually run
    TStateDigest Digest;
};

// The pins of a run, or nothing when its file is missing or unreadable.
std::optional<std::vector<TPin>> ReadPins(const TPinnedRun& run);
void WritePins(const TPinnedRun& run, const std::vector<TPin>& pins);

// Empty when `got` is the pinned state; otherwise where they part: the run, the cycle, the
// body count and the first body whose digest differs.
std::string Difference(const TPinnedRun& run, const TPin& pinned, const TStateDigest& got);

// The run through the model alone, with a generator of its own; one digest per checkpoint.
std::vector<TPin> RunModel(const TPinnedRun& run);

// The chromosome names of the run's file, in file order.
std::vector<std::string> ChromosomeNames(const TPinnedRun& run);
// The position of the run's start chromosome in its file.
std::size_t StartIndex(const TPinnedRun& run);

} // namespace growsim::testing
