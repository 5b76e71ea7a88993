/*
 * Checks WorkerPool::forEachSlice, which splits an index range into slices and calls one function
 * per slice on the calling thread and on pool threads. The tests cover four things: every index is
 * covered exactly once and work reaches other threads; short ranges and a one-thread limit stay on
 * the caller in a single slice; an empty range makes no call; and nested calls finish even when
 * every pool thread is busy.
 */
#include "platform/WorkerPool.h"
#include "support/ThreadLimit.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace quillon;
using quillon::testing::ThreadLimit;

namespace {

// Every index once, in slices that do not overlap.
void expectCoveredOnce(const std::vector<std::atomic<int>> &seen)
{
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i].load(), 1) << "index " << i;
}

} // namespace

TEST(WorkerPool, SlicesCoverTheRangeOnceAndRunOnSeveralThreads)
{
    ThreadLimit limit(4);
    constexpr qsizetype kCount = 10000;
    // Atomic counters, because slices run at the same time on several threads; each must end at
    // exactly 1.
    std::vector<std::atomic<int>> seen(kCount);
    std::mutex mutex;
    std::condition_variable otherThreadRan;
    bool ranElsewhere = false;
    const Qt::HANDLE caller = QThread::currentThreadId();
    WorkerPool::shared().forEachSlice(kCount, 100, [&](qsizetype begin, qsizetype end) {
        EXPECT_GE(end - begin, 100);
        for (qsizetype i = begin; i < end; ++i)
            ++seen[i];
        std::unique_lock<std::mutex> lock(mutex);
        // ranElsewhere is read and written only under the mutex. Without the caller waiting in its
        // first slice, it could finish every slice before any pool thread woke, and ranElsewhere
        // would stay false.
        if (QThread::currentThreadId() != caller) {
            ranElsewhere = true;
            otherThreadRan.notify_all();
        } else if (begin == 0) {
            // The caller's first slice waits for a pool thread to take another.
            otherThreadRan.wait_for(lock, std::chrono::seconds(30), [&] { return ranElsewhere; });
        }
    });
    EXPECT_TRUE(ranElsewhere);
    expectCoveredOnce(seen);
}

TEST(WorkerPool, ShortRangesAndALimitOfOneStayOnTheCallingThread)
{
    const Qt::HANDLE caller = QThread::currentThreadId();
    struct Case
    {
        int threads;
        qsizetype count;
        qsizetype minSlice;
    };
    // 199 items with a minimum slice of 100 cannot form two slices of 100. A single item, or a
    // limit of one thread, also leaves one slice. So each case gets exactly one call, covering 0
    // to count on the caller; the empty range below gets none.
    for (const Case c : {Case{8, 199, 100}, Case{8, 1, 1}, Case{1, 100000, 1}}) {
        ThreadLimit limit(c.threads);
        int calls = 0;
        WorkerPool::shared().forEachSlice(c.count, c.minSlice, [&](qsizetype begin, qsizetype end) {
            ++calls;
            EXPECT_EQ(begin, 0);
            EXPECT_EQ(end, c.count);
            EXPECT_EQ(QThread::currentThreadId(), caller);
        });
        EXPECT_EQ(calls, 1) << c.threads << " threads, " << c.count << " items";
    }
    int calls = 0;
    WorkerPool::shared().forEachSlice(0, 1, [&](qsizetype, qsizetype) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(WorkerPool, JobsInsideJobsFinish)
{
    // Every pool thread may be busy with the outer job: the inner jobs still
    // finish, because their callers work on them too.
    ThreadLimit limit(3);
    constexpr qsizetype kOuter = 64, kInner = 500;
    std::vector<std::atomic<int>> seen(kOuter * kInner);
    WorkerPool::shared().forEachSlice(kOuter, 1, [&](qsizetype begin, qsizetype end) {
        for (qsizetype o = begin; o < end; ++o) {
            // Outer index o owns counters o*500 through o*500+499, so the 32000 counters reveal
            // any inner slice that runs twice or never.
            WorkerPool::shared().forEachSlice(kInner, 10, [&](qsizetype b, qsizetype e) {
                for (qsizetype i = b; i < e; ++i)
                    ++seen[o * kInner + i];
            });
        }
    });
    expectCoveredOnce(seen);
}
