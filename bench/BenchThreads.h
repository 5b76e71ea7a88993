#pragma once

#include "support/ThreadLimit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>

namespace quillon::bench {

// The worker pool limited to the threads of the benchmark's second argument
// (0: one per core) for one run, named in the run's label.
class PoolThreads
{
public:
    explicit PoolThreads(benchmark::State &state);

    // "1 thread", "2 threads", "8 threads"
    const char *label() const { return label_; }

private:
    quillon::testing::ThreadLimit limit_;
    char label_[32];
};

// Registers every size on one thread, on two and on every core.
void threadVariants(benchmark::internal::Benchmark *b, std::initializer_list<std::int64_t> sizes);

} // namespace quillon::bench
