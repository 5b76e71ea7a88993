#pragma once

#include <string>

namespace quillon::bench {

// Registers the benchmarks that run only when the filter names them
// (--benchmark_filter=BM_AddMillionAndPass), because they take minutes.
void registerOptInBenchmarks(const std::string &filter);

} // namespace quillon::bench
