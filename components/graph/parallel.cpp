/*
 * Runs indexed work on the calling thread plus helper threads. Each one takes the next index from
 * a shared atomic counter until the indices run out, and all are joined before the call returns.
 */
#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void RunInParallel(std::size_t count, bool large, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        for (std::size_t k = next++; k < count; k = next++)
            work(k);
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // This is one fewer than the workers wanted, because the caller drains too. A count of 3 on 8
    // cores gives 2 helpers, and a count of 0 gives none.
    const std::size_t helpers = large ? std::min(count, cores) - std::min<std::size_t>(count, 1) : 0;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(drain);
        } catch (const std::system_error&) {
            break; // the calling thread does the rest
        }
    }
    drain();
    for (std::thread& t : threads)
        t.join();
}
