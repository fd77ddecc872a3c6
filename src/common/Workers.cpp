#include "common/Workers.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <memory>

// The pool synchronises inside its library, unseen by ThreadSanitizer; a sanitizer build
// compiles this file uninstrumented and announces the hand-over of the jobs' data here.
#if defined(GROWSIM_ANNOUNCE_HANDOVER)
#include <sanitizer/tsan_interface.h>
#endif

namespace growsim {

namespace {

int threadCount = 0; // 0: not chosen yet, one per core
std::unique_ptr<oneapi::tbb::task_arena> arena;

void HandOver([[maybe_unused]] void* token) {
#if defined(GROWSIM_ANNOUNCE_HANDOVER)
    __tsan_release(token);
#endif
}
void TakeOver([[maybe_unused]] void* token) {
#if defined(GROWSIM_ANNOUNCE_HANDOVER)
    __tsan_acquire(token);
#endif
}

} // namespace

int CoreCount() {
    return std::max(1, oneapi::tbb::info::default_concurrency());
}

void SetWorkerThreads(int threads) {
    const int count = threads <= 0 ? CoreCount() : threads;
    if (count == threadCount) return;
    threadCount = count;
    arena.reset(); // made anew on first use, with the new count
}

int WorkerThreads() {
    if (threadCount == 0) threadCount = CoreCount();
    return threadCount;
}

namespace {

template <typename Partitioner>
void RunJobs(std::size_t count, const std::function<void(std::size_t)>& job,
             Partitioner& partitioner) {
    if (WorkerThreads() == 1 || count <= 1) {
        for (std::size_t k = 0; k < count; ++k)
            job(k);
        return;
    }
    if (!arena) arena = std::make_unique<oneapi::tbb::task_arena>(threadCount);
    int start = 0, done = 0;
    HandOver(&start);
    arena->execute([&] {
        oneapi::tbb::parallel_for(
            oneapi::tbb::blocked_range<std::size_t>(0, count, 1),
            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                TakeOver(&start);
                for (std::size_t k = range.begin(); k != range.end(); ++k)
                    job(k);
                HandOver(&done);
            },
            partitioner);
    });
    TakeOver(&done);
}

} // namespace

struct TWorkAffinity::TState {
    oneapi::tbb::affinity_partitioner Partitioner;
};

TWorkAffinity::TWorkAffinity() : state_(std::make_unique<TState>()) {}
TWorkAffinity::~TWorkAffinity() = default;

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job) {
    // One task a job: the jobs are already sized by their callers, and idle threads steal.
    oneapi::tbb::simple_partitioner partitioner;
    RunJobs(count, job, partitioner);
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job,
                 TWorkAffinity& affinity) {
    RunJobs(count, job, affinity.state_->Partitioner);
}

} // namespace growsim
