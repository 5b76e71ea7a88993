#include "BenchThreads.h"
#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/applescript/AppleScript.h"
#include "support/BenchFolder.h"

#include <QFile>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_AppleScriptPreviewPass)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptPreviewPassDelimiters)->Apply([](auto *b) { bench::threadVariants(b, {10000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptEndlessLoopOneItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptLongSplit)->Unit(benchmark::kMillisecond);
