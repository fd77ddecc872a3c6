#include "common/Workers.h"

#include "common/WholeFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <limits>
#include <linux/futex.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace growsim {

namespace {

// What a worker needs of its stack: the growth, the division and the drawing use little of it,
// and an address-space cap pays for every thread's whole stack. Sanitizers take several times
// the stack of a plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kWorkerStack = std::size_t(8) << 20;
#else
constexpr std::size_t kWorkerStack = std::size_t(1) << 20;
#endif

using TClock = std::chrono::steady_clock;

// A worker that has run the last loop's jobs looks out for the next loop for at most twice as
// long as those jobs took it, and never longer than kMostSpin; then it sleeps until a loop
// wants it. A cycle's loops follow each other within microseconds to a millisecond, and
// waking a sleeping thread costs about as much; so a thread spends at most twice its work on
// looking out, and a colony that leaves the workers idle (a small one, or a window between
// cycles) lets them sleep. Measured on 15 cores with the population file at 10^4 to 8.6 * 10^5
// bodies: looking out for only 50 microseconds, or for half the work, makes those runs up to
// twice as slow.
constexpr auto kMostSpin = std::chrono::milliseconds(1);
constexpr int kSpinPerWork = 2;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Sleeps while `word` holds `value` (or until woken); wakes up to `threads` asleep on `word`.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);
void Sleep(std::atomic<std::uint32_t>& word, std::uint32_t value) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
            nullptr, 0);
}
void Wake(std::atomic<std::uint32_t>& word, int threads = std::numeric_limits<int>::max()) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, threads,
            nullptr, nullptr, 0);
}

// Spins while `stay()` holds, for at most `most`; true when it stopped holding.
template <typename Stay> bool SpinWhile(Stay stay, TClock::duration most = kMostSpin) {
    const auto until = TClock::now() + most;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (!stay()) return true;
            Pause();
        }
        if (TClock::now() >= until) return !stay();
    }
}

} // namespace

// Where the jobs of a loop ran last time: written by the thread that runs a job, read when the
// loop starts again.
struct TWorkAffinity::TState {
    std::vector<std::uint32_t> Thread; // per job; kNowhere: not run yet
    static constexpr std::uint32_t kNowhere = 0xffffffff;
};

namespace {

// The pool: the caller's thread and the workers share each loop's jobs, taking the next one
// until none is left. A loop is published under a generation number that is odd while its
// jobs are being set up; a worker counts itself in (Busy) before it reads them and checks the
// number again after, and the next loop is set up only once every worker has left the last.
class TPool {
public:
    explicit TPool(int wanted) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return;
        pthread_attr_setstacksize(&attr, kWorkerStack);
        threads_.reserve(std::size_t(std::max(0, wanted - 1)));
        for (int k = 1; k < wanted; ++k) {
            TStart* start = nullptr;
            try {
                start = new TStart{this, k};
            } catch (const std::bad_alloc&) {
                break; // the threads so far
            }
            pthread_t thread;
            if (pthread_create(&thread, &attr, &TPool::Start, start) != 0) {
                delete start;
                break;
            }
            threads_.push_back(thread);
        }
        pthread_attr_destroy(&attr);
    }
    ~TPool() {
        stop_.store(true);
        generation_.fetch_add(2);
        Wake(generation_);
        for (pthread_t thread : threads_)
            pthread_join(thread, nullptr);
    }
    TPool(const TPool&) = delete;
    TPool& operator=(const TPool&) = delete;

    int Threads() const { return 1 + int(threads_.size()); }

    // False where the loop cannot be shared now (the pool is in a loop already): the caller
    // then runs the jobs itself.
    bool Run(std::size_t count, const std::function<void(std::size_t)>& job,
             TWorkAffinity::TState* affinity) {
        if (inLoop) return false;
        std::unique_lock<std::mutex> one(loop_, std::try_to_lock);
        if (!one.owns_lock()) return false;
        const std::uint32_t g = generation_.load();
        generation_.store(g + 1); // being set up
        while (busy_.load() != 0)
            Pause();
        job_ = &job;
        count_ = count;
        affinity_ = affinity;
        placed_ = affinity != nullptr;
        try {
            if (affinity) Place(*affinity);
        } catch (...) { // out of memory: an empty loop, so that the workers go on
            count_ = 0;
            affinity_ = nullptr;
            placed_ = false;
            generation_.store(g + 2);
            throw;
        }
        error_ = nullptr;
        failed_.store(false, std::memory_order_relaxed);
        next_.store(0, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        generation_.store(g + 2);
        // No more threads woken than the jobs want besides the caller and those looking out.
        const int wanted =
            int(std::min<std::size_t>(count - 1, threads_.size())) - spinning_.load();
        if (wanted > 0 && sleeping_.load() != 0) Wake(generation_, wanted);
        Work(0);
        for (std::uint32_t d = done_.load(); d != count; d = done_.load())
            if (!SpinWhile([&] { return done_.load() == d; })) {
                waiting_.store(true);
                if (done_.load() == d) Sleep(done_, d);
                waiting_.store(false);
            }
        if (error_) std::rethrow_exception(error_);
        return true;
    }

private:
    struct TStart {
        TPool* Pool;
        int Index;
    };
    static void* Start(void* p) {
        const TStart start = *static_cast<TStart*>(p);
        delete static_cast<TStart*>(p);
        start.Pool->Serve(start.Index);
        return nullptr;
    }

    // A worker that ran jobs in the last loop looks out for the next one a while; one that found
    // none (the loop had too few jobs) sleeps until a loop wants it.
    void Serve(int index) {
        std::uint32_t seen = 0;
        TClock::duration worked{0}; // how long the last loop's jobs took here
        for (;;) {
            std::uint32_t g = generation_.load();
            const auto stays = [&] {
                g = generation_.load();
                return g == seen || (g & 1) != 0;
            };
            if (stays()) {
                bool found = false;
                if (worked.count() > 0) {
                    spinning_.fetch_add(1);
                    found = SpinWhile(stays,
                                      std::min<TClock::duration>(kMostSpin, worked * kSpinPerWork));
                    spinning_.fetch_sub(1);
                }
                if (!found) {
                    sleeping_.fetch_add(1);
                    while (stays())
                        Sleep(generation_, g);
                    sleeping_.fetch_sub(1);
                }
            }
            if (stop_.load()) return;
            busy_.fetch_add(1);
            if (generation_.load() == g) {
                const auto from = TClock::now();
                worked = Work(index) != 0 ? TClock::now() - from : TClock::duration(0);
                seen = g;
            }
            busy_.fetch_sub(1);
        }
    }

    // The jobs of a placed loop by the thread that ran them last time, each not yet taken. The
    // pool keeps these itself: a worker late for a loop may still look at them after the loop
    // and its affinity are gone.
    void Place(TWorkAffinity::TState& affinity) {
        if (affinity.Thread.size() != count_) // a loop of another size: placed anew
            affinity.Thread.assign(count_, TWorkAffinity::TState::kNowhere);
        if (takenSize_ < count_) {
            taken_ = std::make_unique<std::atomic<std::uint8_t>[]>(count_);
            takenSize_ = count_;
        }
        own_.resize(threads_.size() + 1);
        for (auto& own : own_)
            own.clear();
        for (std::size_t k = 0; k < count_; ++k) {
            taken_[k].store(0, std::memory_order_relaxed);
            const std::uint32_t thread = affinity.Thread[k];
            if (thread < own_.size()) own_[thread].push_back(std::uint32_t(k));
        }
    }

    // Takes the loop's jobs until none is left, first those that ran here last time; returns
    // how many it took.
    std::size_t Work(int index) {
        inLoop = true;
        std::size_t taken = 0;
        const bool placed = placed_;
        if (placed)
            for (std::uint32_t k : own_[std::size_t(index)])
                if (taken_[k].exchange(1) == 0) RunJob(k, index), ++taken;
        for (std::size_t k = next_.fetch_add(1); k < count_; k = next_.fetch_add(1))
            if (!placed || taken_[k].exchange(1) == 0) RunJob(k, index), ++taken;
        inLoop = false;
        return taken;
    }

    void RunJob(std::size_t k, int index) {
        if (!failed_.load(std::memory_order_relaxed)) {
            try {
                (*job_)(k);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorLock_);
                if (!error_) error_ = std::current_exception();
                failed_.store(true, std::memory_order_relaxed);
            }
        }
        if (affinity_) affinity_->Thread[k] = std::uint32_t(index);
        if (done_.fetch_add(1) + 1 == count_ && waiting_.load()) Wake(done_);
    }

    static thread_local bool inLoop;

    std::vector<pthread_t> threads_;
    std::mutex loop_; // one loop at a time
    std::atomic<std::uint32_t> generation_{0};
    std::atomic<int> busy_{0}, sleeping_{0}, spinning_{0};
    std::atomic<bool> stop_{false};
    // The loop now, set up by its caller.
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0;
    TWorkAffinity::TState* affinity_ = nullptr; // only while the loop runs
    bool placed_ = false;
    std::vector<std::vector<std::uint32_t>> own_;        // per thread, its jobs of last time
    std::unique_ptr<std::atomic<std::uint8_t>[]> taken_; // per job of a placed loop
    std::size_t takenSize_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::uint32_t> done_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> waiting_{false}; // the caller sleeps until the last job is done
    std::mutex errorLock_;
    std::exception_ptr error_;
};

thread_local bool TPool::inLoop = false;

int threadCount = 0;  // 0: not chosen yet, one per core
int threadsAsked = 0; // what the last choice asked for
// Never destroyed: a worker may still be asleep in it when the process ends.
TPool* pool = nullptr;

// The whole CPUs, rounded up, that a quota of `quota` microseconds in every `period` pays for;
// 0: no quota.
int CpusOf(double quota, double period) {
    if (!(quota > 0 && period > 0)) return 0;
    return std::max(1, int(std::ceil(quota / period)));
}

// The number a file of the cgroup file system holds; 0 where it cannot be read.
double ReadNumber(const std::string& path) {
    std::string text;
    return ReadWholeFile(path, text) == 0 ? std::atof(text.c_str()) : 0.0;
}

} // namespace

int CgroupQuotaCpus(const std::string& root, const std::string& self) {
    int least = 0;
    const auto take = [&](int cpus) {
        if (cpus > 0 && (least == 0 || cpus < least)) least = cpus;
    };
    // A cgroup's quota and those of every cgroup above it, up to the root.
    const auto walk = [](std::string path, const auto& at) {
        for (;;) {
            at(path == "/" ? std::string() : path);
            if (path == "/" || path.empty()) break;
            const std::size_t slash = path.rfind('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    };
    std::istringstream lines(self);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (path.empty() || path[0] != '/') continue;
        if (id == "0" && controllers.empty()) { // cgroup v2: cpu.max holds "quota period"
            walk(path, [&](const std::string& at) {
                std::ifstream max(root + at + "/cpu.max");
                std::string quota;
                double period = 0;
                if (max >> quota >> period && quota != "max")
                    take(CpusOf(std::atof(quota.c_str()), period));
            });
            continue;
        }
        // cgroup v1: the cpu controller, mounted under its own name or the list it shares.
        const std::string list = "," + controllers + ",";
        if (list.find(",cpu,") == std::string::npos) continue;
        for (const std::string& mount : {controllers, std::string("cpu")}) {
            const std::string base = root + "/" + mount;
            if (!std::ifstream(base + "/cpu.cfs_period_us") &&
                !std::ifstream(base + path + "/cpu.cfs_period_us"))
                continue;
            walk(path, [&](const std::string& at) {
                take(CpusOf(ReadNumber(base + at + "/cpu.cfs_quota_us"),
                            ReadNumber(base + at + "/cpu.cfs_period_us")));
            });
            break;
        }
    }
    return least;
}

int CoreCount() {
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = int(std::thread::hardware_concurrency());
    std::string self;
    (void)ReadWholeFile("/proc/self/cgroup", self);
    const int quota = CgroupQuotaCpus("/sys/fs/cgroup", self);
    if (quota > 0) cores = std::min(cores, quota);
    return std::max(1, cores);
}

void SetWorkerThreads(int threads) {
    const int count = threads <= 0 ? CoreCount() : threads;
    if (count == threadsAsked && threadCount != 0) return;
    threadsAsked = count;
    delete pool;
    pool = nullptr;
    threadCount = 1; // until the new pool stands
    // As many threads as the system lets this process start now (its limits on threads,
    // processes and address space): the run goes on with those.
    if (count > 1) pool = new TPool(count);
    threadCount = pool ? pool->Threads() : 1;
    // Refused at the system's limit: one thread fewer, so that the limit leaves room for a
    // thread of another part of the program (Qt's painter starts its own threads to fill, and
    // waits for them for good where none can start).
    if (threadCount > 1 && threadCount < count) {
        delete pool;
        pool = new TPool(threadCount - 1);
        threadCount = pool->Threads();
    }
    if (threadCount == 1) {
        delete pool;
        pool = nullptr;
    }
}

int WorkerThreads() {
    if (threadCount == 0) SetWorkerThreads(0);
    return threadCount;
}

int WorkerThreadsAsked() {
    WorkerThreads();
    return threadsAsked;
}

TWorkAffinity::TWorkAffinity() : state_(std::make_unique<TState>()) {}
TWorkAffinity::~TWorkAffinity() = default;

namespace {

void RunJobs(std::size_t count, const std::function<void(std::size_t)>& job,
             TWorkAffinity::TState* affinity) {
    // The done count is 32 bits wide: a loop of more jobs runs in parts.
    constexpr std::size_t kMost = std::size_t(1) << 30;
    if (count > kMost) {
        for (std::size_t from = 0; from < count; from += kMost)
            RunJobs(
                std::min(kMost, count - from), [&](std::size_t k) { job(from + k); }, nullptr);
        return;
    }
    if (WorkerThreads() > 1 && count > 1 && pool->Run(count, job, affinity)) return;
    for (std::size_t k = 0; k < count; ++k)
        job(k);
}

} // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job) {
    RunJobs(count, job, nullptr);
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job,
                 TWorkAffinity& affinity) {
    RunJobs(count, job, affinity.state_.get());
}

} // namespace growsim
