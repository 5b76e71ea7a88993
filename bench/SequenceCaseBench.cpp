// The preview pass with Add Sequence and Convert Case over a large folder:
// numbering is done once per pass, so the pass stays linear in the items.
#include "BenchThreads.h"
#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAddSequence.h"
#include "engine/rules/RenamingRuleConvertCase.h"
#include "platform/PathUtil.h"
#include "support/BenchFolder.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillon;

namespace {

// Each item has the metadata the numbering reads.
const FileList &listingOf(int count)
{
    // benchFolder is given a name pattern, a count and a per-item callback; the callback gives
    // every item a "File path" of its parent folder and a fixed "Title" of "Holiday".
    return testing::benchFolder(QStringLiteral("summer trip iphone photo %1.jpg"), count, [](File &file) {
        file.setMeta(MetaDictionary{{QStringLiteral("File path"), path::deletingLastPathComponent(file.resourceUrlPath())},
                                    {QStringLiteral("Title"), QStringLiteral("Holiday")}});
    });
}

RuleList sequenceAndCase()
{
    auto sequence = std::make_shared<RenamingRuleAddSequence>();
    // The format puts the title, then the sequence index, then " - ".
    sequence->setOption(QStringLiteral("addSequenceFormat"),
                        QVariant::fromValue(RenamingRule::createAttrStringFromTokens(QStringLiteral(":Title: :Sequence Index: - "))));
    sequence->setOption(QStringLiteral("addSequencePadWithZerosCheckBox"), true);
    // With the pad check box on, the pad width is set to six as a qint64.
    sequence->setOption(QStringLiteral("addSequenceIndexPadWithZeros"), QVariant::fromValue<qint64>(6));
    sequence->setOption(QStringLiteral("addSequenceRestartCountingOnNewFolderCheckBox"), true);
    // The sequence rule is first in the list; BM_SequencePreviewPass keeps only first() to time it
    // without the case rule.
    return {sequence, std::make_shared<RenamingRuleConvertCase>()};
}

void previewPass(benchmark::State &state, const RuleList &rules)
{
    // range(0) is the item count, 10000 or 100000 as registered below; the listing is returned by
    // reference and never changed here.
    const FileList &listed = listingOf(int(state.range(0)));
    // Lives for the whole benchmark, so every iteration runs under the same thread setting.
    const bench::PoolThreads threads(state);
    state.SetLabel(threads.label());
    for (auto _ : state) {
        // A new list per iteration that shares the File objects, so a pass never changes the
        // listing itself.
        FileList files = listed;
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        // Keeps the result alive, so the pass call is not dropped.
        benchmark::DoNotOptimize(errors);
        // The pass must hand back as many items as it was given; otherwise the run is marked as
        // failed.
        if (files.size() != listed.size())
            state.SkipWithError("items went missing");
    }
    // Items are counted as iterations times range(0), so the report gives items per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SequenceAndCasePreviewPass(benchmark::State &state)
{
    previewPass(state, sequenceAndCase());
}

void BM_SequencePreviewPass(benchmark::State &state)
{
    previewPass(state, {sequenceAndCase().first()});
}

} // namespace

// Each benchmark runs at both sizes under every thread variant and reports in milliseconds.
BENCHMARK(BM_SequenceAndCasePreviewPass)->Apply([](auto *b) { bench::threadVariants(b, {10000, 100000}); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequencePreviewPass)->Apply([](auto *b) { bench::threadVariants(b, {10000, 100000}); })->Unit(benchmark::kMillisecond);
