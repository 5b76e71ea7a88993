#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/applescript/AppleScript.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace quillon;

namespace {

struct Listing
{
    QTemporaryDir dir;
    FileList files;
};

const Listing &listing(int count)
{
    static std::map<int, std::unique_ptr<Listing>> made;
    auto &slot = made[count];
    if (slot)
        return *slot;
    slot = std::make_unique<Listing>();
    for (int i = 0; i < count; ++i) {
        const QString path = slot->dir.filePath(QStringLiteral("Artist %1 - Title.mp3").arg(i, 6, 10, QLatin1Char('0')));
        QFile(path).open(QIODevice::WriteOnly);
        slot->files.append(File::fromPath(path, false));
    }
    return *slot;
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
    const Listing &made = listing(int(state.range(0)));
    FileList files = made.files;
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setAppleScriptCode(code);
    const RuleList rules{rule};
    for (auto _ : state) {
        const qint64 errors = PreviewPass::run(files, rules, QStringLiteral("-"));
        benchmark::DoNotOptimize(errors);
    }
    state.SetItemsProcessed(state.iterations() * files.size());
    state.SetLabel(files.first()->lastRuleResults().last().toStdString());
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

} // namespace

BENCHMARK(BM_AppleScriptPreviewPass)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptPreviewPassDelimiters)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppleScriptEndlessLoopOneItem)->Unit(benchmark::kMillisecond);
