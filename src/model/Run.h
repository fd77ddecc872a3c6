// A run: the simulation, the cycles it has run, its limits and why it stands still, its census
// and series, and the checkpoint it writes every K cycles. The window's timer and the runner's
// loop both go through its one step, so they run by the same rules.
#pragma once

#include "model/Cromosome_u.h"
#include "model/Series.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace growsim {

// Why a run stands still, or that it does not.
enum class TRunStop {
    Running,       // a cycle may run
    BodyLimit,     // the body count has reached its limit
    PointLimit,    // the points of every body have reached their limit
    NothingActive, // no active body is left
    CyclesDone,    // the cycle count to reach is reached
    OutOfMemory,   // a cycle failed for want of memory; the simulation is no longer whole
};

// The reason's name in a machine-readable record: "running", "body-limit", "point-limit",
// "nothing-active", "cycles-done", "out-of-memory".
const char* StopName(TRunStop stop);

// None of them: no limit.
struct TRunLimits {
    std::optional<std::int64_t> Bodies; // reached at this many bodies, the spent ones too
    std::optional<std::int64_t> Points; // reached at this many points of every body
    std::optional<std::int64_t> Cycles; // the cycle count to reach
};

class TRun {
public:
    // A run of `task` standing after `cycle` cycles, with `energy` a cycle.
    TRun(std::unique_ptr<TTask> task, double energy, std::int64_t cycle = 0);

    TTask& Task() const { return *task_; }
    std::int64_t Cycle() const { return cycle_; }
    double Energy() const { return energy_; }
    void SetEnergy(double energy) { energy_ = energy; }
    const TRunLimits& Limits() const { return limits_; }
    void SetLimits(const TRunLimits& limits) { limits_ = limits; }

    // Empties the simulation, seeds the chromosome at `index` and starts counting at cycle 0;
    // the series starts anew with the seed.
    void Seed(std::size_t index);

    // Whether the next Step may run: there is an active body, cycles are left to reach, and
    // the run is neither halted at a limit nor out of memory.
    bool MayStep() const;
    // One cycle, its census, and the checkpoint when one is due; then the run halts when it
    // has reached a limit. Returns Why() after it. Only where MayStep holds.
    TRunStop Step();
    // Why the run stands still now: a limit first (it decided the run's end), then the rest.
    TRunStop Why() const;
    // Why the loop ended: a limit only where the run halted there, then the rest as Why().
    TRunStop EndReason() const;
    // Halted at a limit after a cycle (the runner's loop ends there; the window pauses).
    bool Halted() const { return halted_; }
    // A run read back in the cycle that reached its limit stands there, as the run did.
    void HaltIfAtLimit();
    // Goes on past a limit reached: the next Step runs, and halts again at its end.
    void GoOn() { halted_ = false; }
    bool BodyLimitReached() const;
    bool PointLimitReached() const;
    // The points of every body, the spent ones too, from what the cycle keeps: no walk.
    std::size_t Points() const;

    // The series, kept (KeepSeries) a row every Every() cycles from the start, the moments of
    // Census(true) too; untouched otherwise.
    void KeepSeries(TSeries series);
    void KeepNoSeries();
    bool KeepsSeries() const { return keepSeries_; }
    const TSeries& Series() const { return series_; }
    // A row for the moment now: always (a seed, a state read back, a run's end), or when the
    // cycle is one the series keeps.
    void Census(bool always);

    // Called after the cycles that are multiples of `every` (0: never), after their census.
    void SetCheckpoint(std::int64_t every, std::function<void(const TRun&)> write);

private:
    std::unique_ptr<TTask> task_;
    double energy_;
    std::int64_t cycle_;
    TRunLimits limits_;
    bool halted_ = false;
    bool outOfMemory_ = false;
    bool keepSeries_ = false;
    TSeries series_;
    std::int64_t checkpointEvery_ = 0;
    std::function<void(const TRun&)> checkpoint_;
};

} // namespace growsim
