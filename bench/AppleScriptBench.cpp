#include "BenchThreads.h"
#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/applescript/AppleScript.h"
#include "support/BenchFolder.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

using namespace quillon;

namespace {

const FileList &listing(int count)
{
    return testing::benchFolder(QStringLiteral("Artist %1 - Title.mp3"), count);
}

// The template's comment block plus a short script, as typed in the editor.
QString shortScript()
{
    return RenamingRuleAppleScript::defaultCode()
        + QStringLiteral("set ruleResult to alteredFileNameNoExt & \"_\" & text -4 thru -1 of (\"0000\" & fileIndex) & \".\" & alteredFileExtension\n");
}

QString delimiterScript()
{
    return RenamingRuleAppleScript::defaultCode()
        + QStringLiteral("set AppleScript's text item delimiters to \" - \"\n"
                         "set parts to text items of alteredFileNameNoExt\n"
                         "set AppleScript's text item delimiters to \"\"\n"
                         "if (count parts) = 2 then set ruleResult to item 2 of parts & \" - \" & item 1 of parts & \".\" & alteredFileExtension\n");
}

void previewPass(benchmark::State &state, const QString &code)
{
    FileList files = listing(int(state.range(0)));
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setAppleScriptCode(code);
    const RuleList rules{rule};
    const bench::PoolThreads threads(state);
    for (auto _ : state) {
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        benchmark::DoNotOptimize(errors);
    }
    state.SetItemsProcessed(state.iterations() * files.size());
    state.counters["kept"] = double(std::count_if(files.begin(), files.end(), [](const FilePtr &f) {
        return f->lastRuleResults().last() == f->resourceLastComponent();
    }));
    state.SetLabel(std::string(threads.label()) + ", " + files.first()->lastRuleResults().last().toStdString());
}

void BM_AppleScriptPreviewPass(benchmark::State &state)
{
    previewPass(state, shortScript());
}

void BM_AppleScriptPreviewPassDelimiters(benchmark::State &state)
{
    previewPass(state, delimiterScript());
}

// One endless loop stopped by the step budget: what a slip in the editor costs per item.
void BM_AppleScriptEndlessLoopOneItem(benchmark::State &state)
{
    const QString source = QStringLiteral("repeat\nend repeat");
    for (auto _ : state) {
        const applescript::ScriptOutcome o = applescript::compileAndRun(source);
        benchmark::DoNotOptimize(o.succeeded);
    }
}

// `text items of` a text of a million code units with two delimiters, one
// of which never occurs (the time includes making the text, about 20 ms).
void BM_AppleScriptLongSplit(benchmark::State &state)
{
    const QString source = QStringLiteral("set AppleScript's text item delimiters to {\"xyz\", \",\"}\n"
                                          "set s to \"a b,\"\nrepeat 18 times\n  set s to s & s\nend repeat\n"
                                          "return count (text items of s)");
    for (auto _ : state) {
        const applescript::ScriptOutcome o = applescript::compileAndRun(source);
        if (!o.succeeded)
            state.SkipWithError(o.failure.message.toStdString().c_str());
        benchmark::DoNotOptimize(o.text);
    }
}

// A million-unit text searched `turns` times (or without end): each turn
// scans the whole text.
QString slowScript(int turns)
{
    return QStringLiteral("set s to \"x\"\n"
                          "repeat 20 times\n"
                          "set s to s & s\n"
                          "end repeat\n%1\n"
                          "set n to offset of \"y\" in s\n"
                          "end repeat\n")
        .arg(turns > 0 ? QStringLiteral("repeat %1 times").arg(turns) : QStringLiteral("repeat"));
}

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// VmRSS or VmHWM of /proc/self/status, in MB.
double statusMB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}
double residentMB() { return statusMB("VmRSS:"); }
double peakResidentMB() { return statusMB("VmHWM:"); }

// A pass over 64 items whose script runs about 2 s of CPU time per item
// (under the limit of one run), or loops (range 0 is 1): how long such a
// rule holds the window at every change.
void BM_AppleScriptSlowScriptPass(benchmark::State &state)
{
    int turns = 0;
    if (state.range(0) == 0) {
        constexpr int kTrial = 200;
        const std::int64_t started = threadCpuNs();
        applescript::compileAndRun(slowScript(kTrial));
        const double perTurnNs = double(threadCpuNs() - started) / kTrial;
        turns = std::max(1, int(2e9 / perTurnNs));
    }
    FileList files = listing(64);
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setAppleScriptCode(slowScript(turns));
    const RuleList rules{rule};
    for (auto _ : state) {
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        benchmark::DoNotOptimize(errors);
    }
    state.SetLabel(turns > 0 ? "about 2 s per item" : "endless loop");
}

// Runs the source once to its stop and answers the seconds it took: with
// `byCancel` the CPU limit is lifted and a cancel 250 ms in stops the run
// (the time is from the cancel to the stop, or 0 when the run ended before
// it); otherwise the time is the whole run's.
double runToStop(const QString &source, applescript::ScriptLimits limits, bool byCancel,
                 applescript::ScriptOutcome &outcome)
{
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> cancelledAt{0};
    std::thread canceller;
    if (byCancel) {
        limits.maxCpuTime = std::chrono::minutes(30);
        limits.cancel = &cancel;
        canceller = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            cancelledAt = monotonicNs();
            cancel = true;
        });
    }
    const std::int64_t started = monotonicNs();
    outcome = applescript::compileAndRun(source, limits);
    const std::int64_t stopped = monotonicNs();
    if (canceller.joinable())
        canceller.join();
    const std::int64_t from = byCancel ? std::min(cancelledAt.load(), stopped) : started;
    return double(stopped - from) / 1e9;
}

// Searches with long needles that nearly match at every place, made again
// and again until the run is stopped.
QString longNeedleScript(int shape)
{
    const QString e = QStringLiteral("set s to \"\u00e9\"\nrepeat 19 times\n  set s to s & s\nend repeat\n"
                                     "set n to \"b\" & text 2 thru 262144 of s\n");
    const QString a = QStringLiteral("set s to \"a\"\nrepeat 19 times\n  set s to s & s\nend repeat\n"
                                     "set n to \"b\" & text 2 thru 262144 of s\n");
    const QString loop = QStringLiteral("repeat with i from 1 to 100000000\n%1\nend repeat\n");
    switch (shape) {
    case 0: return e + loop.arg(QStringLiteral("set r to offset of n in s"));
    case 1:
        // A new delimiter each turn, so the text is split again.
        return e + loop.arg(QStringLiteral("set AppleScript's text item delimiters to {n, \"q\" & i}\n"
                                           "set r to count (text items of s)"));
    case 2: return a + QStringLiteral("considering case\n") + loop.arg(QStringLiteral("set r to s contains n")) +
                   QStringLiteral("end considering");
    case 3:
        return QStringLiteral("set s to \"a.\"\nrepeat 20 times\n  set s to s & s\nend repeat\n"
                              "set n to \"b\" & text 2 thru 524288 of s\nignoring punctuation\n") +
               loop.arg(QStringLiteral("set r to offset of n in s")) + QStringLiteral("end ignoring");
    default:
        return QStringLiteral("set s to \"\u00e9\"\nrepeat 21 times\n  set s to s & s\nend repeat\n") +
               loop.arg(QStringLiteral("set r to offset of \"b") + QString((1 << 20) - 1, QChar(0xe9)) +
                        QStringLiteral("\" in s"));
    }
}

const char *const kLongNeedleShapes[] = {"offset of a 256K needle", "text items, a 256K delimiter",
                                         "contains considering case", "offset ignoring punctuation",
                                         "offset of a 1M-unit literal"};

// Range 0: the shape; range 1: 0 stops at the 3 s CPU limit of one run (the
// time is the run's), 1 by a cancel 250 ms in (the time is from the cancel
// to the stop).
void BM_AppleScriptLongNeedleStop(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const bool byCancel = state.range(1) == 1;
    const QString source = longNeedleScript(shape);
    applescript::ScriptLimits limits;
    limits.maxMemoryBytes = std::numeric_limits<std::int64_t>::max() / 2;   // turns let go of their results
    applescript::ScriptOutcome o;
    for (auto _ : state)
        state.SetIterationTime(runToStop(source, limits, byCancel, o));
    state.SetLabel(std::string(kLongNeedleShapes[shape]) + (byCancel ? ", cancel" : ", CPU limit") + ": " +
                   (o.succeeded ? std::string("not stopped") : o.failure.message.left(60).toStdString()));
}

// Lists that share their sublists: a and b are built apart, alike, and each
// reaches 2^60 leaves through 61 lists; c holds a among other items.
QString sharedListScript(int shape)
{
    static const char *const bodies[] = {
        "return a = b",
        "return a ≠ b",
        "return c contains {b}",
        "return {b} is in c",
        "return {a, 0} starts with {b}",
        "return c ends with {b, 2}",
        "set end of c to a\nset beginning of c to a\nset item 2 of c to a\nreturn count c",
    };
    return QStringLiteral("set a to {1}\nset b to {1}\nrepeat 60 times\n  set a to {a, a}\n  set b to {b, b}\nend repeat\n"
                          "set c to {0, a, 2}\n") +
           QString::fromUtf8(bodies[shape]);
}

const char *const kSharedListShapes[] = {"equality", "inequality", "contains", "is in", "starts with", "ends with",
                                         "set end, beginning and item k of"};

// Range 0: the shape; range 1: 0 stops at the 3 s CPU limit of one run (the
// time is the run's), 1 by a cancel 250 ms in (the time is from the cancel
// to the stop, or 0 when the run ended before it).
void BM_AppleScriptSharedListStop(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const bool byCancel = state.range(1) == 1;
    const QString source = sharedListScript(shape);
    applescript::ScriptLimits limits;
    applescript::ScriptOutcome o;
    for (auto _ : state)
        state.SetIterationTime(runToStop(source, limits, byCancel, o));
    state.SetLabel(std::string(kSharedListShapes[shape]) + (byCancel ? ", cancel" : ", CPU limit") + ": " +
                   (o.succeeded ? "answered " + o.text.toStdString() : o.failure.message.left(60).toStdString()));
}

// A 500-line script whose body is skipped: compiling is nearly all its work.
void BM_AppleScriptSkippedBodyPass(benchmark::State &state)
{
    QString code = QStringLiteral("if fileIndex < 0 then\n");
    for (int i = 0; i < 498; ++i)
        code += QStringLiteral("set ruleResult to ruleResult & \"-%1\" & (count alteredFileName)\n").arg(i);
    code += QStringLiteral("end if\n");
    previewPass(state, code);
}

// A rule of 200,000 lines (about 9 MB) inside an `if` that is skipped: all
// its work is compiling. Range 0 runs it alone for one item, range 1 in a
// pass over 8 items (compiled once), range 2 alone with no memory bound and
// a CPU limit of 0.25 s, which stops it. Run one at a time: the peak counts from the start
// of the iteration, the text already made.
void BM_AppleScriptLongRule(benchmark::State &state)
{
    QString code = QStringLiteral("if fileIndex < 0 then\n");
    for (int i = 0; i < 200000; ++i)
        code += QStringLiteral("set ruleResult to ruleResult & \"-%1\" & 1\n").arg(i);
    code += QStringLiteral("end if\n");
    FileList files = listing(8);
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setAppleScriptCode(code);
    const RuleList rules{rule};
    const bool inPass = state.range(0) == 1;
    if (state.range(0) == 2) {
        applescript::ScriptLimits limits;
        limits.maxMemoryBytes = std::numeric_limits<std::int64_t>::max() / 2;
        limits.maxCpuTime = std::chrono::milliseconds(250);
        rule->setScriptLimits(limits);
    }
    double peakMB = 0, cpuS = 0;
    for (auto _ : state) {
        const double before = residentMB();
        if (std::ofstream clear("/proc/self/clear_refs"); clear)
            clear << "5";
        const std::int64_t started = threadCpuNs();
        if (inPass)
            benchmark::DoNotOptimize(PreviewPass::run(files, rules, QStringLiteral("-")));
        else
            benchmark::DoNotOptimize(rule->applyRuleWithString(files.first()->resourceLastComponent(), *files.first(), files));
        cpuS = double(threadCpuNs() - started) / 1e9;
        peakMB = peakResidentMB() - before;
    }
    state.counters["peakMB"] = peakMB;
    state.counters["callerCpuS"] = cpuS;
    const QString outcome = rule->lastErrorStatus() == 1
                                ? rule->lastErrorString().section(QLatin1Char('\n'), 2, 2).trimmed()
                                : QStringLiteral("ran");
    state.SetLabel(std::string(inPass ? "pass of 8 items" : "alone") + ", " + std::to_string(code.size() >> 10)
                   + "K units: " + outcome.toStdString());
}

// `offset of` a needle that nearly matches everywhere: a search whose work
// is far beyond what it is charged, in a script of a few steps.
QString nearMissSearch(int needle, int hay)
{
    return QStringLiteral("set n to offset of \"b%1\" in \"%2\"\nset ruleResult to \"done\"")
        .arg(QString(needle, QLatin1Char('a')), QString(hay, QLatin1Char('a')));
}

// 32 runs of one long search each, under 4,096 steps.
void BM_AppleScriptLongSearchRuns(benchmark::State &state)
{
    previewPass(state, nearMissSearch(10000, 44000));
}

// A two-step script over many items, each run about a millisecond.
void BM_AppleScriptTwoStepPass(benchmark::State &state)
{
    previewPass(state, nearMissSearch(600, 6000));
}

} // namespace

BENCHMARK(BM_AppleScriptLongNeedleStop)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptSharedListStop)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptSlowScriptPass)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptPreviewPass)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptPreviewPassDelimiters)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptSkippedBodyPass)->Apply([](auto *b) { bench::threadVariants(b, {20000}); })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptLongSearchRuns)->Apply([](auto *b) { bench::threadVariants(b, {32}); })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptTwoStepPass)->Apply([](auto *b) { bench::threadVariants(b, {20000}); })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptLongRule)->DenseRange(0, 2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptEndlessLoopOneItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptLongSplit)->Unit(benchmark::kMillisecond);
