// Bands of rows drawn side by side: each thread takes whole bands, so the picture does not
// depend on the number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace growsim::render {

// How many threads draw a picture of `rows` rows: each takes a band of rows.
int RenderThreads(int rows);

// Runs job(k) for k = 0 .. count - 1, on `threads` threads.
template <typename Job> void InParallel(int threads, int count, Job job) {
    if (threads <= 1 || count <= 1) {
        for (int k = 0; k < count; ++k)
            job(k);
        return;
    }
    std::vector<std::thread> pool;
    std::atomic<int> next{0};
    for (int t = 0; t < std::min(threads, count); ++t)
        pool.emplace_back([&] {
            for (int k; (k = next.fetch_add(1)) < count;)
                job(k);
        });
    for (std::thread& t : pool)
        t.join();
}

} // namespace growsim::render
