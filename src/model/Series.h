// A run's time series: cycle by cycle, or every K cycles, the counts a person studying a
// growth rule plots. Reading them never changes the run.
#pragma once

#include "model/Cromosome_u.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace growsim {

// The state after `Cycle` cycles.
struct TCensus {
    std::int64_t Cycle = 0;
    std::size_t Bodies = 0;
    std::size_t Active = 0;
    std::size_t Points = 0; // of every body, the spent ones too
    std::int64_t TotalEWeight = 0;
    double ActiveEnergy = 0.0;              // held by the active bodies (TTask::ActiveEnergy)
    std::size_t Divisions = 0;              // ripe bodies cut into pieces in that cycle
    std::vector<std::size_t> PerChromosome; // active bodies of each chromosome, by file order
};

// Walks no body: the cycle keeps what it reads.
TCensus TakeCensus(TTask& task, std::int64_t cycle);

class TSeries {
public:
    explicit TSeries(std::int64_t every = 1) : every_(every < 1 ? 1 : every) {}

    // Records the state after `cycle` cycles when the cycle is a multiple of Every, or when
    // `always` (the last cycle of a run); a cycle already recorded is not recorded again.
    // True when a row was added.
    bool Record(TTask& task, std::int64_t cycle, bool always = false);
    void Clear() { rows_.clear(); }
    // A row read back (a state file's), after the others.
    void Append(TCensus row) { rows_.push_back(std::move(row)); }

    std::int64_t Every() const { return every_; }
    const std::vector<TCensus>& Rows() const { return rows_; }
    bool Empty() const { return rows_.empty(); }

private:
    std::int64_t every_;
    std::vector<TCensus> rows_;
};

} // namespace growsim
