// The preview pass over a large folder, beside the cost of two stat calls per
// item (what answering every existence test from the disk would take).
#include "engine/PreviewPass.h"
#include "platform/PathUtil.h"
#include "support/BenchFolder.h"
#include "support/TestRules.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

using namespace quillon;

namespace {

// The names are the pattern with %1 filled by the index. benchFolder returns a list it keeps, so
// both benchmarks reuse the same items for the same count.
const FileList &folderOf(int count)
{
    return testing::benchFolder(QStringLiteral("IMG_%1 holiday photo.jpg"), count);
}

// Five rules, each seeing the current name, the file and the whole list. For the name "ab c", the
// rules give "Ab c", "ab_c", "2026-ab c", "ab c-" plus the item's index, and "_v2" added by
// suffixRule.
RuleList fiveRules()
{
    using testing::FunctionRule;
    auto upperFirst = std::make_shared<FunctionRule>([](const QString &n, const File &, const FileList &) {
        QString s = n;
        // The empty check keeps s[0] from indexing an empty string.
        if (!s.isEmpty())
            s[0] = s[0].toUpper();
        return s;
    });
    auto replaceSpaces = std::make_shared<FunctionRule>([](const QString &n, const File &, const FileList &) {
        QString s = n;
        return s.replace(u' ', u'_');
    });
    auto prefix = std::make_shared<FunctionRule>([](const QString &n, const File &, const FileList &) {
        return u"2026-"_qs + n;
    });
    auto index = std::make_shared<FunctionRule>([](const QString &n, const File &f, const FileList &all) {
        // indexOfFile searches the whole list for this item, so its cost grows with the folder
        // size.
        return n + u'-' + QString::number(indexOfFile(all, &f));
    });
    return {upperFirst, replaceSpaces, prefix, index, testing::suffixRule(u"_v2"_qs)};
}

void BM_PreviewPass(benchmark::State &state)
{
    const FileList &listed = folderOf(int(state.range(0)));
    const RuleList rules = fiveRules();
    // The copy is made inside the timed loop, so every pass starts from the listed items and the
    // copying is timed with it.
    for (auto _ : state) {
        FileList files = listed;
        const qint64 errors = PreviewPass::run(files, rules, u"-"_qs);
        benchmark::DoNotOptimize(errors);
        // The pass must not change how many items the list holds; a different size ends the run
        // with an error.
        if (files.size() != listed.size())
            state.SkipWithError("items went missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A baseline for comparison: two stat calls per item, one on its path and one on the same path
// with "-new" appended, with no renaming work.
void BM_TwoStatsPerItem(benchmark::State &state)
{
    std::vector<QByteArray> paths, destinations;
    for (const FilePtr &f : folderOf(int(state.range(0)))) {
        paths.push_back(QFile::encodeName(f->resourceUrlPath()));
        destinations.push_back(paths.back() + "-new");
    }
    for (auto _ : state) {
        int found = 0;
        struct stat st;
        for (size_t i = 0; i < paths.size(); ++i) {
            // A successful stat adds 1 and a failed one adds 0; the sum only keeps the calls from
            // being optimised away.
            found += ::stat(paths[i].constData(), &st) == 0;
            found += ::stat(destinations[i].constData(), &st) == 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each benchmark runs at 10,000 and 100,000 items, so the two can be compared at the same sizes.
BENCHMARK(BM_TwoStatsPerItem)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
