#pragma once

#include <functional>

namespace quillon {

// What a batch on a worker thread tells its progress overlay.
enum class BatchStep {
    // Before the first item: a determinate indicator at 0.
    Started,
    // After the item at position i of n: the fraction i / n (never 1).
    ItemDone,
    // The items are done and the report is being made: a spinning indicator.
    GeneratingReport,
};

// Called on the batch's own thread.
using BatchProgress = std::function<void(BatchStep step, float fraction)>;

inline void tell(const BatchProgress &progress, BatchStep step, float fraction)
{
    if (progress)
        progress(step, fraction);
}

} // namespace quillon
