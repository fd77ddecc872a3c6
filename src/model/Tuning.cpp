#include "model/Tuning.h"

#include "common/Workers.h"
#include "model/Cromosome_u.h"

namespace growsim {

std::size_t DefaultParallelGrowthFrom(int threads) {
    // Measured with the population on 15 cores: below these the threads took as long as the
    // walk in order, or longer, for up to twice to three times its processor time.
    switch (threads) {
    case 2:
        return std::size_t(1) << 20;
    case 3:
        return std::size_t(1) << 17;
    case 4:
        return std::size_t(1) << 15;
    default:
        return 8192;
    }
}

TTuning CurrentTuning() {
    TTuning t;
    t.Threads = WorkerThreads();
    t.ParallelGrowthFrom = ParallelGrowthFromSet();
    t.RipeningInOrderUpTo = RipeningInOrderUpTo();
    t.Lanes = ForcedGrowthLanes();
    return t;
}

bool SetTuning(const TTuning& tuning) {
    // The one setter that can refuse goes first, so a refusal leaves the rest untouched.
    if (!SetGrowthLanes(tuning.Lanes)) return false;
    SetWorkerThreads(tuning.Threads);
    SetParallelGrowthFrom(tuning.ParallelGrowthFrom);
    SetRipeningInOrderUpTo(tuning.RipeningInOrderUpTo);
    return true;
}

// Members initialise in declaration order, so saved_ is read before the new tuning applies.
TScopedTuning::TScopedTuning(const TTuning& tuning)
    : saved_(CurrentTuning()), applied_(SetTuning(tuning)) {}

TScopedTuning::~TScopedTuning() {
    SetTuning(saved_);
}

} // namespace growsim
