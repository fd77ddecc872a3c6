/*
 * Drives a task cycle by cycle and tells why it stops. Seed starts over at cycle 0; callers ask
 * MayStep before each Step, since Step does not check it. A limit found reached after a step sets
 * halted_, which outlasts the condition itself until Seed clears it.
 */
#include "model/Run.h"

#include <new>
#include <utility>

namespace growsim {

TRun::TRun(std::unique_ptr<TTask> task, double energy, std::int64_t cycle)
    : task_(std::move(task)), energy_(energy), cycle_(cycle) {}

void TRun::Seed(std::size_t index) {
    task_->Seed(index);
    cycle_ = 0;
    halted_ = false;
    outOfMemory_ = false;
    series_.Clear();
    // Comes after the clearing, so the series begins with the seeded state at cycle 0.
    Census(true);
}

bool TRun::BodyLimitReached() const {
    return limits_.Bodies && AtBodyLimit(*task_, *limits_.Bodies);
}

std::size_t TRun::Points() const {
    return task_->ActivePoints() + task_->SpentPoints();
}

// Spent points count too, and equality is enough: a limit of 100 is reached at 100 points.
bool TRun::PointLimitReached() const {
    return limits_.Points && std::int64_t(Points()) >= *limits_.Points;
}

bool TRun::MayStep() const {
    return !outOfMemory_ && !halted_ && CycleMayRun(*task_) &&
           !(limits_.Cycles && cycle_ >= *limits_.Cycles);
}

// Judges the limits as they stand now, even before a first step.
TRunStop TRun::Why() const {
    if (outOfMemory_) return TRunStop::OutOfMemory;
    if (BodyLimitReached()) return TRunStop::BodyLimit;
    if (PointLimitReached()) return TRunStop::PointLimit;
    if (!CycleMayRun(*task_)) return TRunStop::NothingActive;
    if (limits_.Cycles && cycle_ >= *limits_.Cycles) return TRunStop::CyclesDone;
    return TRunStop::Running;
}

// Names a limit only once halted_ is set, so a colony seeded at its body limit can be Running here
// while Why gives BodyLimit.
TRunStop TRun::EndReason() const {
    if (outOfMemory_) return TRunStop::OutOfMemory;
    if (halted_) return BodyLimitReached() ? TRunStop::BodyLimit : TRunStop::PointLimit;
    if (!CycleMayRun(*task_)) return TRunStop::NothingActive;
    if (limits_.Cycles && cycle_ >= *limits_.Cycles) return TRunStop::CyclesDone;
    return TRunStop::Running;
}

const char* StopName(TRunStop stop) {
    switch (stop) {
    case TRunStop::Running:
        return "running";
    case TRunStop::BodyLimit:
        return "body-limit";
    case TRunStop::PointLimit:
        return "point-limit";
    case TRunStop::NothingActive:
        return "nothing-active";
    case TRunStop::CyclesDone:
        return "cycles-done";
    case TRunStop::OutOfMemory:
        return "out-of-memory";
    }
    return "running";
}

TRunStop TRun::Step() {
    try {
        task_->Step(energy_);
    } catch (const std::bad_alloc&) {
        // The failed cycle is neither counted nor recorded, and MayStep stays false until the next
        // Seed.
        outOfMemory_ = true;
        throw;
    }
    ++cycle_;
    Census(false);
    // The checkpoint runs before halted_ is updated; HaltIfAtLimit can derive that flag again from
    // the limits.
    if (checkpointEvery_ > 0 && cycle_ % checkpointEvery_ == 0) checkpoint_(*this);
    if (BodyLimitReached() || PointLimitReached()) halted_ = true;
    return Why();
}

void TRun::HaltIfAtLimit() {
    if (cycle_ > 0 && (BodyLimitReached() || PointLimitReached())) halted_ = true;
}

void TRun::KeepSeries(TSeries series) {
    series_ = std::move(series);
    keepSeries_ = true;
}

void TRun::KeepNoSeries() {
    series_.Clear();
    keepSeries_ = false;
}

void TRun::Census(bool always) {
    if (keepSeries_) series_.Record(*task_, cycle_, always);
}

// Zero or less turns checkpoints off; 5 writes after cycles 5, 10, 15.
void TRun::SetCheckpoint(std::int64_t every, std::function<void(const TRun&)> write) {
    checkpointEvery_ = every;
    checkpoint_ = std::move(write);
}

} // namespace growsim
