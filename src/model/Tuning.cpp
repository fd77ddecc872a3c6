#include "model/Tuning.h"

#include "common/Workers.h"
#include "model/Cromosome_u.h"

namespace growsim {

std::size_t DefaultParallelGrowthFrom(int threads) {
    if (threads <= 2) return 65536;
    return threads == 3 ? 32768 : 8192;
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
    if (!SetGrowthLanes(tuning.Lanes)) return false;
    SetWorkerThreads(tuning.Threads);
    SetParallelGrowthFrom(tuning.ParallelGrowthFrom);
    SetRipeningInOrderUpTo(tuning.RipeningInOrderUpTo);
    return true;
}

TScopedTuning::TScopedTuning(const TTuning& tuning)
    : saved_(CurrentTuning()), applied_(SetTuning(tuning)) {}

TScopedTuning::~TScopedTuning() {
    SetTuning(saved_);
}

} // namespace growsim
