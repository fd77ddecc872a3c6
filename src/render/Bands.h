// Bands of rows drawn side by side: each thread takes whole bands, so the picture does not
// depend on the number of threads.
#pragma once

#include "common/Workers.h"

#include <cstddef>

namespace growsim::render {

// How many threads draw a picture of `rows` rows: each takes a band of rows.
int RenderThreads(int rows);

// Runs job(k) for k = 0 .. count - 1 on the program's worker threads, at most `threads` jobs
// at a time: jobs are whole bands or chunks, never split further.
template <typename Job> void InParallel(int threads, int count, Job job) {
    if (threads <= 1 || count <= 1) {
        for (int k = 0; k < count; ++k)
            job(k);
        return;
    }
    ParallelFor(std::size_t(count), [&](std::size_t k) { job(int(k)); });
}

} // namespace growsim::render
