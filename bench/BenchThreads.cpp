/*
 * Labels each benchmark run with the worker pool's thread count, and registers every item count at
 * 1, 2 and 0 (one per core) threads.
 */
#include "BenchThreads.h"

#include "platform/WorkerPool.h"

#include <cstdio>

namespace quillon::bench {

PoolThreads::PoolThreads(benchmark::State &state) : limit_(int(state.range(1)))
{
    // limit_ is already built here, so the label reports the limited count, e.g. 2 gives "2
    // threads".
    const int threads = WorkerPool::shared().threadCount();
    std::snprintf(label_, sizeof label_, "%d thread%s", threads, threads == 1 ? "" : "s");
}

void threadVariants(benchmark::internal::Benchmark *b, std::initializer_list<std::int64_t> sizes)
{
    b->ArgNames({"items", "threads"});
    for (std::int64_t size : sizes) {
        for (std::int64_t threads : {1, 2, 0})
            b->Args({size, threads});
    }
}

} // namespace quillon::bench
