#pragma once

#include "platform/applescript/AppleScript.h"

#include <QString>

#include <cstdint>

namespace quillon::applescript {

std::int64_t threadCpuNs();

// Error numbers and messages of a run stopped by its limits, compiling or running.
constexpr int errTooManySteps = -1712;
constexpr int errOutOfMemory = -108;
constexpr int errCancelled = -128;

QString cancelledMessage();
QString cpuTimeMessage(const ScriptLimits &limits);
QString sharedCpuTimeMessage(const ScriptLimits &limits);
QString memoryMessage(const ScriptLimits &limits);

// A compile stopped by a limit; the lexer or the parser adds where.
struct CompileStop
{
    int number = 0;
    QString message;
    bool byClock = false;   // a CPU limit or a cancel, not the memory budget
    int pos = 0;
    int len = 0;
};

// What compiling a text takes of its run's limits: the lexer and the parser
// report their work and charge the storage they make, and the compile stops
// as a run does, with a run's messages, at the run's CPU time (counted from
// the run's start), the shared total, the memory budget or a cancel. The
// storage charged depends on the tokens and nodes only, not on the length of
// the texts in them, so texts of one shape stop at the same place.
class CompileBudget
{
public:
    CompileBudget(const ScriptLimits &limits, std::int64_t cpuStartNs) : limits_(limits), cpuStartNs_(cpuStartNs) {}

    // Work worth `units` code units of a plain scan; the limits are looked
    // at once enough has piled up. Throws CompileStop.
    void work(std::int64_t units)
    {
        due_ -= units;
        if (due_ < 0)
            check();
    }
    // Storage of `bytes` that the program (or the compile) keeps. Throws CompileStop.
    void charge(std::int64_t bytes)
    {
        work(bytes >> 4);
        memory_ += bytes;
        if (memory_ > limits_.maxMemoryBytes)
            stop(errOutOfMemory, memoryMessage(limits_), false);
    }
    std::int64_t memoryCharged() const { return memory_; }

    // About 50 us of lexing or parsing between two looks at the limits.
    static constexpr std::int64_t kWorkPerCheck = 1 << 16;

private:
    void check();
    [[noreturn]] static void stop(int number, const QString &message, bool byClock);

    const ScriptLimits &limits_;
    std::int64_t cpuStartNs_;
    std::int64_t memory_ = 0;
    std::int64_t due_ = kWorkPerCheck;
};

} // namespace quillon::applescript
