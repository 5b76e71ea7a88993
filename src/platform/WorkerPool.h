#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace quillon {

// The program's own worker threads for per-item work on long lists (the
// preview pass, metadata reads). A job is cut into contiguous slices that
// the pool's threads and the calling thread take one after the other; the
// call returns when every slice is done. The calling thread works too, so a
// job started from inside another job, or while every pool thread is busy,
// still finishes.
class WorkerPool
{
public:
    // Environment variable that caps the threads one job may use, the
    // calling thread included ("1" keeps every job on the calling thread).
    static constexpr const char *kThreadLimitVariable = "QUILLON_THREADS";

    static WorkerPool &shared();

    // Threads one job may use, the calling thread included: the limit when
    // one is set, else one per core.
    int threadCount() const;
    // Threads for a job whose items mostly wait (on helper processes, the
    // disk): the limit when one is set, else two per core.
    int waitingThreadCount() const;
    // 0 lifts the limit.
    void setThreadLimit(int threads);

    using SliceBody = std::function<void(qsizetype begin, qsizetype end)>;

    // Runs `body` over [0, count) in contiguous slices of at least
    // `minSliceSize` items, in no particular order and on several threads at
    // once; a count below twice `minSliceSize` runs as one slice on the
    // calling thread.
    void forEachSlice(qsizetype count, qsizetype minSliceSize, const SliceBody &body);
    // The same on at most `threads` threads, the calling one included.
    void forEachSlice(qsizetype count, qsizetype minSliceSize, const SliceBody &body, int threads);

    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quillon
