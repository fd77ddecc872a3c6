#include "common/Workers.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

// The pool synchronises inside its library, unseen by ThreadSanitizer; a sanitizer build
// compiles this file uninstrumented and announces the hand-over of the jobs' data here.
#if defined(GROWSIM_ANNOUNCE_HANDOVER)
#include <sanitizer/tsan_interface.h>
#endif

namespace growsim {

namespace {

int threadCount = 0;  // 0: not chosen yet, one per core
int threadsAsked = 0; // what the last choice asked for
std::unique_ptr<oneapi::tbb::task_arena> arena;
std::unique_ptr<oneapi::tbb::global_control> parallelism, stackSize;

// What a worker needs of its stack: the growth, the division and the drawing use little of it,
// and an address-space cap pays for every thread's whole stack. Sanitizers take several times
// the stack of a plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kWorkerStack = std::size_t(8) << 20;
#else
constexpr std::size_t kWorkerStack = std::size_t(1) << 20;
#endif

// How many of `wanted` threads (the caller's own included) the system lets this process start
// now: as many threads as the pool would start are started with the pool's stack, wait for one
// another, and end. A limit on threads, processes or address space shows here, where it can be
// met by going on with fewer, rather than inside the pool, where it would end the program.
int StartableThreads(int wanted) {
    struct TProbe {
        std::atomic<bool> Go{false};
    } probe;
    std::vector<pthread_t> started;
    started.reserve(std::size_t(wanted));
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return 1;
    pthread_attr_setstacksize(&attr, kWorkerStack);
    for (int k = 1; k < wanted; ++k) {
        pthread_t thread;
        const auto body = [](void* p) -> void* {
            auto& go = static_cast<TProbe*>(p)->Go;
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            return nullptr;
        };
        if (pthread_create(&thread, &attr, body, &probe) != 0) break;
        started.push_back(thread);
    }
    pthread_attr_destroy(&attr);
    probe.Go.store(true, std::memory_order_release);
    for (pthread_t thread : started)
        pthread_join(thread, nullptr);
    return 1 + int(started.size());
}

// The pool for threadCount threads, as many as can be started.
void MakePool() {
    arena.reset();
    parallelism.reset();
    if (!stackSize)
        stackSize = std::make_unique<oneapi::tbb::global_control>(
            oneapi::tbb::global_control::thread_stack_size, kWorkerStack);
    threadCount = StartableThreads(threadCount);
    if (threadCount == 1) return;
    // Never more workers than were found startable.
    parallelism = std::make_unique<oneapi::tbb::global_control>(
        oneapi::tbb::global_control::max_allowed_parallelism, std::size_t(threadCount));
    arena = std::make_unique<oneapi::tbb::task_arena>(threadCount);
}

// The CPUs that the cgroup's quota pays for, in whole CPUs rounded up (cgroup v2 cpu.max, at
// the process's cgroup and every one above it); 0: no quota.
int QuotaCpus() {
    std::ifstream self("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(self, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return 0;
    int least = 0;
    for (;;) {
        std::ifstream max("/sys/fs/cgroup" + path + "/cpu.max");
        std::string quota;
        double period = 0;
        if (max >> quota >> period && quota != "max" && period > 0) {
            const double q = std::atof(quota.c_str());
            const int cpus = std::max(1, int(std::ceil(q / period)));
            if (q > 0 && (least == 0 || cpus < least)) least = cpus;
        }
        if (path == "/" || path.empty()) break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return least;
}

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
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = int(std::thread::hardware_concurrency());
    const int quota = QuotaCpus();
    if (quota > 0) cores = std::min(cores, quota);
    return std::max(1, cores);
}

void SetWorkerThreads(int threads) {
    const int count = threads <= 0 ? CoreCount() : threads;
    if (count == threadsAsked && threadCount != 0) return;
    threadsAsked = threadCount = count;
    MakePool();
}

int WorkerThreads() {
    if (threadCount == 0) SetWorkerThreads(0);
    return threadCount;
}

int WorkerThreadsAsked() {
    WorkerThreads();
    return threadsAsked;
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
