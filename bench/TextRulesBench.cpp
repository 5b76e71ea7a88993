/*
 * Times the preview pass over a generated camera listing with five text rules, with accented
 * names, and with no rules. Each benchmark runs at two list sizes under the thread variants that
 * bench::threadVariants registers. Extra short-list runs cover 64 to 1000 items. The rule-free
 * runs give the pass's own cost, so it can be subtracted from the runs with rules.
 */
#include "engine/PreviewPass.h"
#include "BenchTextRules.h"
#include "BenchThreads.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace quillon;

namespace {

void previewPass(benchmark::State &state, bool accented, bool withRules = true)
{
    // The listing is built once, outside the timed loop, so every iteration passes over the same
    // File objects and overwrites what the previous iteration wrote into them.
    FileList files = bench::cameraListing(int(state.range(0)), accented);
    // With withRules false the list is empty, so the pass runs with nothing to apply.
    const RuleList rules = withRules ? bench::fiveTextRules() : RuleList();
    // Held for the whole function, so the thread setting it makes covers every iteration.
    const bench::PoolThreads threads(state);
    for (auto _ : state) {
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        benchmark::DoNotOptimize(errors);
    }
    // Counted from the list itself, so items per second follow the listing's real size.
    state.SetItemsProcessed(state.iterations() * files.size());
    // The label joins the thread label with the first item's last rule result, so the output shows
    // a sample name for the run.
    state.SetLabel(std::string(threads.label()) + ", " + files.first()->lastRuleResults().last().toStdString());
}

void BM_TextRulesPreviewPass(benchmark::State &state)
{
    previewPass(state, false);
}

void BM_TextRulesPreviewPassAccented(benchmark::State &state)
{
    previewPass(state, true);
}

// The same pass with no rule: what the pass itself costs.
void BM_PreviewPassWithoutRules(benchmark::State &state)
{
    previewPass(state, false, false);
}

} // namespace

BENCHMARK(BM_PreviewPassWithoutRules)->Apply([](auto *b) { bench::threadVariants(b, {10000, 100000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRulesPreviewPass)->Apply([](auto *b) { bench::threadVariants(b, {10000, 100000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRulesPreviewPassAccented)->Apply([](auto *b) { bench::threadVariants(b, {10000, 100000}); })->Unit(benchmark::kMillisecond);
// Short lists, where the pass leaves the calling thread only past a threshold.
BENCHMARK(BM_TextRulesPreviewPass)->Name("BM_TextRulesPreviewPassShortList")
    ->Apply([](auto *b) { bench::threadVariants(b, {64, 128, 256, 512, 1000}); })->Unit(benchmark::kMicrosecond);
// The same function registered a second time under another name, so the short-list rows stay apart
// from the long-list rows in the report.
BENCHMARK(BM_PreviewPassWithoutRules)->Name("BM_PreviewPassWithoutRulesShortList")
    ->Apply([](auto *b) { bench::threadVariants(b, {64, 128, 256, 512, 1000}); })->Unit(benchmark::kMicrosecond);
