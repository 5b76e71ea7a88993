#pragma once

#include "platform/WorkerPool.h"

namespace quillon::testing {

// Caps the shared worker pool's threads for one scope, then lifts the cap.
class ThreadLimit
{
public:
    explicit ThreadLimit(int threads) { WorkerPool::shared().setThreadLimit(threads); }
    ~ThreadLimit() { WorkerPool::shared().setThreadLimit(0); }
    ThreadLimit(const ThreadLimit &) = delete;
    ThreadLimit &operator=(const ThreadLimit &) = delete;
};

} // namespace quillon::testing
