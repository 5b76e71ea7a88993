/*
 * Reads the calling thread's CPU clock, words the messages of a run stopped by its limits, and
 * holds the compile budget's look at those limits. CompileBudget::work and charge call check once
 * their allowance of work runs out; check then tests the cancel flag, then the shared total plus
 * this compile's time, then the run's own time, and throws CompileStop at the first one that
 * trips.
 */
#include "platform/applescript/ScriptBudget.h"

#include <ctime>

namespace quillon::applescript {

namespace {

std::int64_t clockNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    // Whole seconds are turned into nanoseconds and the rest is added: 2 s and 5 ns give
    // 2000000005.
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QString seconds(std::chrono::milliseconds t)
{
    return QString::number(double(t.count()) / 1000.0);
}

} // namespace

std::int64_t threadCpuNs()
{
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

QString cancelledMessage()
{
    return QStringLiteral("The script was stopped: its run was cancelled.");
}

QString cpuTimeMessage(const ScriptLimits &limits)
{
    return QStringLiteral("The script was stopped after %1 seconds of running; it may loop forever.")
        .arg(seconds(limits.maxCpuTime));
}

QString sharedCpuTimeMessage(const ScriptLimits &limits)
{
    return QStringLiteral("The script was stopped: the runs that share its CPU time used %1 seconds together.")
        .arg(seconds(limits.maxSharedCpuTime));
}

QString memoryMessage(const ScriptLimits &limits)
{
    // Whole megabytes, rounded down: a budget of 1.5 MiB reads as 1.
    return QStringLiteral("The script was stopped: it used more than %1 MB of memory.").arg(limits.maxMemoryBytes >> 20);
}

// In the order a run looks at them. The shared total holds nothing of this
// run yet: the run adds its time, compiling included, as it goes or once it ends.
void CompileBudget::check()
{
    due_ = kWorkPerCheck;
    if (limits_.cancel && limits_.cancel->load(std::memory_order_relaxed))
        stop(errCancelled, cancelledMessage(), true);
    const std::int64_t used = threadCpuNs() - cpuStartNs_;
    // The compile's time is only read against the shared total here; it is not added to it.
    if (limits_.sharedCpuNs
        && limits_.sharedCpuNs->load(std::memory_order_relaxed) + used
               > std::int64_t(limits_.maxSharedCpuTime.count()) * 1000000)
        stop(errTooManySteps, sharedCpuTimeMessage(limits_), true);
    if (used > std::int64_t(limits_.maxCpuTime.count()) * 1000000)
        stop(errTooManySteps, cpuTimeMessage(limits_), true);
}

void CompileBudget::stop(int number, const QString &message, bool byClock)
{
    throw CompileStop{number, message, byClock, 0, 0};
}

} // namespace quillon::applescript
