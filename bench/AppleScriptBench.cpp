#include "BenchThreads.h"
#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/applescript/AppleScript.h"
#include "support/BenchFolder.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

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

std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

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

// A 500-line script whose body is skipped: compiling is nearly all its work.
void BM_AppleScriptSkippedBodyPass(benchmark::State &state)
{
    QString code = QStringLiteral("if fileIndex < 0 then\n");
    for (int i = 0; i < 498; ++i)
        code += QStringLiteral("set ruleResult to ruleResult & \"-%1\" & (count alteredFileName)\n").arg(i);
    code += QStringLiteral("end if\n");
    previewPass(state, code);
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

BENCHMARK(BM_AppleScriptSlowScriptPass)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptPreviewPass)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptPreviewPassDelimiters)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptSkippedBodyPass)->Apply([](auto *b) { bench::threadVariants(b, {20000}); })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptLongSearchRuns)->Apply([](auto *b) { bench::threadVariants(b, {32}); })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptTwoStepPass)->Apply([](auto *b) { bench::threadVariants(b, {20000}); })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AppleScriptEndlessLoopOneItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptLongSplit)->Unit(benchmark::kMillisecond);
