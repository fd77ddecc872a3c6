// How the cycle computes, process-wide, none of it ever changing a result: how many threads,
// from what colony size growth takes the threads, how the threads find the ripe bodies, how
// many points move at a time. The runner and the window set it from their command lines; the
// tests and the benchmarks set it for a scope (TScopedTuning), so that a failed assertion
// cannot leave the next test on other threads.
#pragma once

#include <cstddef>

namespace growsim {

// Unless told otherwise, growth takes the threads from as many active points as pay for them
// on that many threads: on two the cycle walking in order holds its own much longer than on
// five or more.
inline constexpr std::size_t kParallelGrowthByThreads = std::size_t(-1);
std::size_t DefaultParallelGrowthFrom(int threads);

struct TTuning {
    int Threads = 0; // 0: one per core (common/Workers.h)
    // Active points; 0: the threads always; kParallelGrowthByThreads: the default for the
    // threads in use.
    std::size_t ParallelGrowthFrom = kParallelGrowthByThreads;
    std::size_t RipeningInOrderUpTo = 32768; // active bodies; 0: the passes side by side always
    int Lanes = 0;                           // 0: the width measured at the first cycle

    // The threads down to the smallest colony, as the tests of thread counts grow.
    static TTuning OnThreads(int threads) {
        TTuning t;
        t.Threads = threads;
        t.ParallelGrowthFrom = 0;
        return t;
    }
};

// The tuning in force; Threads the count in use.
TTuning CurrentTuning();
// Puts it in force; false, with nothing changed, for a lane width the processor lacks (or
// GROWSIM_MAX_LANES hides).
bool SetTuning(const TTuning& tuning);

// The tuning given, for as long as the guard lives; then the one before, however the scope
// ends.
class TScopedTuning {
public:
    explicit TScopedTuning(const TTuning& tuning);
    ~TScopedTuning();
    TScopedTuning(const TScopedTuning&) = delete;
    TScopedTuning& operator=(const TScopedTuning&) = delete;
    // False where the lane width was refused: the tuning before stays in force.
    bool Applied() const { return applied_; }

private:
    TTuning saved_;
    bool applied_;
};

} // namespace growsim
