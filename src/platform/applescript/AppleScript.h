#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>

// A pure text interpreter for a subset of AppleScript. It never touches the
// shell, files, the network or other processes: commands that would reach
// outside the text parse, but fail when they run.
namespace quillon::applescript {

enum class ResultKind {
    NoValue,
    MissingValue,
    Boolean,
    Integer,
    Real,
    Text,
    List,
    Class,
    Script,
};

// Bounds of one run, so that an endless loop ends as a failure quickly.
struct ScriptLimits
{
    std::int64_t maxSteps = 200000;            // statements and loop turns
    int maxCallDepth = 150;                    // nested handler calls
    // Text and list storage made by the run; what compiling its text makes
    // is held to the same bound on its own.
    std::int64_t maxMemoryBytes = 64ll << 20;
    // CPU time of the running thread from the run's start, compiling
    // included, so that a script whose steps are each costly still ends.
    std::chrono::milliseconds maxCpuTime{3000};
    // CPU time that this run shares with other runs, on any thread (the runs
    // of one preview pass): each run adds what it uses to `*sharedCpuNs`, and
    // every run stops once the total passes maxSharedCpuTime. Null: none.
    std::atomic<std::int64_t> *sharedCpuNs = nullptr;
    std::chrono::milliseconds maxSharedCpuTime{3000};
    // Set by the caller to stop the run at its next check.
    const std::atomic<bool> *cancel = nullptr;
};

struct ScriptFailure
{
    int number = 0;
    QString message;
    QString briefMessage;
    qsizetype rangeStart = 0;   // UTF-16 offset into the source
    qsizetype rangeLength = 0;

    // Printed like a property-list dictionary, keys sorted:
    // {
    //     ErrorBriefMessage = "...";
    //     ErrorMessage = "...";
    //     ErrorNumber = -2741;
    //     ErrorRange = "{12, 3}";
    // }
    QString description() const;
};

struct ScriptOutcome
{
    bool succeeded = false;
    ResultKind kind = ResultKind::NoValue;
    // The text of a text result; for other kinds the value written the way
    // the language prints it ({1, "a"}, 2.5, true, missing value).
    QString text;
    ScriptFailure failure;   // meaningful when !succeeded
    QStringList log;         // what `log` statements wrote
    std::int64_t memoryCharged = 0;   // storage the run made, never over its budget

    bool isText() const { return succeeded && kind == ResultKind::Text; }
};

// Parses the whole source, then runs it with a fresh state. A syntax error
// anywhere fails the run before any statement executes. Compiling answers
// to the limits as running does: a long text is stopped with a run's error.
ScriptOutcome compileAndRun(const QString &source, const ScriptLimits &limits = {});

} // namespace quillon::applescript
