// The one pool of worker threads that every parallel computation of the program shares: the
// growth cycle and the drawing of a picture. A computation splits its work into jobs whose
// results do not depend on which thread runs them or in what order, so the thread count never
// changes a result.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace growsim {

// How many threads the parallel computations use, the caller's own included. 0 or less: one
// per core. 1: no worker thread at all, every job runs on the caller's thread. Call it from the
// thread that starts the computations, never while one runs.
// No more threads than the system lets the process start (its limits on threads, processes and
// address space), tried out when the count is set: WorkerThreads() is that count, 1 at least,
// and WorkerThreadsAsked() what was asked for.
void SetWorkerThreads(int threads);
int WorkerThreads();
int WorkerThreadsAsked();
// The cores this process may run on: its CPU set, no more than its cgroup's CPU quota pays for.
int CoreCount();
// The whole CPUs, rounded up, that the least CPU quota on the process's cgroups pays for, at
// each cgroup and every one above it: cgroup v2's cpu.max, or v1's cpu controller
// (cpu.cfs_quota_us over cpu.cfs_period_us). `root` is where the cgroup file systems are
// mounted (/sys/fs/cgroup), `self` the process's cgroups as /proc/self/cgroup lists them. 0: no
// quota.
int CgroupQuotaCpus(const std::string& root, const std::string& self);

// Runs job(k) for every k from 0 to count - 1, each exactly once, spread over the workers, and
// returns when all have run. Jobs must not depend on each other.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job);

// Where the jobs of a loop that runs again and again ran last time. Given to ParallelFor, it
// sends each job back to that thread where it can, so a job that works on much the same data
// as last time finds it still in that core's cache. It only places the jobs: every job still
// runs exactly once.
class TWorkAffinity {
public:
    TWorkAffinity();
    ~TWorkAffinity();
    TWorkAffinity(const TWorkAffinity&) = delete;
    TWorkAffinity& operator=(const TWorkAffinity&) = delete;

    struct TState; // the pool's own

private:
    friend void ParallelFor(std::size_t, const std::function<void(std::size_t)>&, TWorkAffinity&);
    std::unique_ptr<TState> state_;
};
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job,
                 TWorkAffinity& affinity);

} // namespace growsim
