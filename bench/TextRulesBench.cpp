#include "engine/PreviewPass.h"
#include "BenchTextRules.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillon;

namespace {

void previewPass(benchmark::State &state, bool accented, bool withRules = true)
{
    FileList files = bench::cameraListing(int(state.range(0)), accented);
    const RuleList rules = withRules ? bench::fiveTextRules() : RuleList();
    for (auto _ : state) {
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        benchmark::DoNotOptimize(errors);
    }
    state.SetItemsProcessed(state.iterations() * files.size());
    state.SetLabel(files.first()->lastRuleResults().last().toStdString());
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

BENCHMARK(BM_PreviewPassWithoutRules)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRulesPreviewPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRulesPreviewPassAccented)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
