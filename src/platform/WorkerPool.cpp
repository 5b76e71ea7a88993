#include "platform/WorkerPool.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

namespace {

// More slices than threads, so that a slice of slow items does not leave
// the other threads idle at the end.
constexpr qsizetype kSlicesPerThread = 4;

int limitFromEnvironment()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue(WorkerPool::kThreadLimitVariable, &ok);
    return ok && limit > 0 ? limit : 0;
}

// One forEachSlice call. Helpers hold it by a shared pointer, so a helper
// that starts after the last slice is done finds nothing to do and never
// touches the body, which lives only as long as the call.
struct SliceJob
{
    const WorkerPool::SliceBody *body = nullptr;
    qsizetype count = 0;
    qsizetype slices = 0;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> remaining{0};
    std::mutex mutex;
    std::condition_variable finished;

    void work()
    {
        for (;;) {
            // Acquire: what the caller set up before publishing the job.
            const qsizetype slice = next.fetch_add(1, std::memory_order_acquire);
            if (slice >= slices)
                return;
            (*body)(count * slice / slices, count * (slice + 1) / slices);
            if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return remaining.load(std::memory_order_acquire) == 0; });
    }
};

} // namespace

// Threads made on demand up to the pool's size, kept until the pool goes,
// and with them what they keep per thread (ICU matchers, transforms, break
// iterators). Plain standard threads and locks, so that a thread sanitizer
// sees every hand-over.
struct WorkerPool::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> threads;
    int idle = 0;
    bool stopping = false;
    std::atomic<int> limit{0};
    const int cores = std::max(1, QThread::idealThreadCount());

    int poolSize() const { return std::max(2 * cores, limit.load()); }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            ++idle;
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            --idle;
            if (tasks.empty())
                return;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    void start(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
        if (idle < qsizetype(tasks.size()) && int(threads.size()) < poolSize())
            threads.emplace_back([this] { run(); });
        wake.notify_one();
    }
};

WorkerPool::WorkerPool() : d(std::make_unique<Impl>())
{
    d->limit = limitFromEnvironment();
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    for (std::thread &thread : d->threads)
        thread.join();
}

WorkerPool &WorkerPool::shared()
{
    static WorkerPool instance;
    return instance;
}

int WorkerPool::threadCount() const
{
    const int limit = d->limit.load();
    return limit > 0 ? limit : d->cores;
}

int WorkerPool::waitingThreadCount() const
{
    const int limit = d->limit.load();
    return limit > 0 ? limit : 2 * d->cores;
}

void WorkerPool::setThreadLimit(int threads)
{
    d->limit = std::max(0, threads);
}

void WorkerPool::forEachSlice(qsizetype count, qsizetype minSliceSize, const SliceBody &body)
{
    forEachSlice(count, minSliceSize, body, threadCount());
}

void WorkerPool::forEachSlice(qsizetype count, qsizetype minSliceSize, const SliceBody &body, int threadsWanted)
{
    if (count <= 0)
        return;
    const qsizetype threads = std::max(1, threadsWanted);
    const qsizetype slices = std::min(count / std::max<qsizetype>(minSliceSize, 1), threads * kSlicesPerThread);
    if (threads < 2 || slices < 2) {
        body(0, count);
        return;
    }
    auto job = std::make_shared<SliceJob>();
    job->body = &body;
    job->count = count;
    job->slices = slices;
    job->remaining = slices;
    job->next.store(0, std::memory_order_release);
    const qsizetype helpers = std::min(threads, slices) - 1;
    for (qsizetype i = 0; i < helpers; ++i)
        d->start([job] { job->work(); });
    job->work();
    job->wait();
}

} // namespace quillon
