// The one pool of worker threads that every parallel computation of the program shares: the
// growth cycle and the drawing of a picture. A computation splits its work into jobs whose
// results do not depend on which thread runs them or in what order, so the thread count never
// changes a result.
#pragma once

#include <cstddef>
#include <functional>

namespace growsim {

// How many threads the parallel computations use, the caller's own included. 0 or less: one
// per core. 1: no worker thread at all, every job runs on the caller's thread. Call it from the
// thread that starts the computations, never while one runs.
void SetWorkerThreads(int threads);
int WorkerThreads();
// One per core, as the system counts them.
int CoreCount();

// Runs job(k) for every k from 0 to count - 1, each exactly once, spread over the workers, and
// returns when all have run. Jobs must not depend on each other.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job);

} // namespace growsim
