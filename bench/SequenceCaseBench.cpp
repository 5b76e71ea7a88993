// The preview pass with Add Sequence and Convert Case over a large folder:
// numbering is done once per pass, so the pass stays linear in the items.
#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAddSequence.h"
#include "engine/rules/RenamingRuleConvertCase.h"
#include "platform/PathUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

using namespace quillon;

namespace {

// One temporary folder of `count` empty files per size, made once per run;
// each item has the metadata the numbering reads.
struct Listing
{
    QTemporaryDir dir;
    FileList files;
};

const Listing &listingOf(int count)
{
    static std::map<int, std::unique_ptr<Listing>> made;
    auto &slot = made[count];
    if (!slot) {
        slot = std::make_unique<Listing>();
        for (int i = 0; i < count; ++i) {
            const QString full =
                slot->dir.filePath(QStringLiteral("summer trip iphone photo %1.jpg").arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(QFile::encodeName(full).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
            FilePtr file = File::fromPath(full, false);
            file->setMeta(MetaDictionary{{QStringLiteral("File path"), path::deletingLastPathComponent(full)},
                                         {QStringLiteral("Title"), QStringLiteral("Holiday")}});
            slot->files.append(file);
        }
    }
    return *slot;
}

RuleList sequenceAndCase()
{
    auto sequence = std::make_shared<RenamingRuleAddSequence>();
    sequence->setOption(QStringLiteral("addSequenceFormat"),
                        QVariant::fromValue(RenamingRule::createAttrStringFromTokens(QStringLiteral(":Title: :Sequence Index: - "))));
    sequence->setOption(QStringLiteral("addSequencePadWithZerosCheckBox"), true);
    sequence->setOption(QStringLiteral("addSequenceIndexPadWithZeros"), QVariant::fromValue<qint64>(6));
    sequence->setOption(QStringLiteral("addSequenceRestartCountingOnNewFolderCheckBox"), true);
    return {sequence, std::make_shared<RenamingRuleConvertCase>()};
}

void previewPass(benchmark::State &state, const RuleList &rules)
{
    const Listing &listing = listingOf(int(state.range(0)));
    for (auto _ : state) {
        FileList files = listing.files;
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        benchmark::DoNotOptimize(errors);
        if (files.size() != listing.files.size())
            state.SkipWithError("items went missing");
    }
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

BENCHMARK(BM_SequenceAndCasePreviewPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequencePreviewPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
