#include "BenchTextRules.h"

#include "engine/PreviewPass.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/JNTextView.h"
#include "mainwindow/MainWindow.h"
#include "platform/UserDefaults.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace quillon;

namespace {

const QString kInsertText = QStringLiteral("addTextInsertText");

QVariant typed(int n)
{
    return QVariant::fromValue(RenamingRule::createAttrStringFromTokens(n % 2 ? QStringLiteral(" :Title:x")
                                                                              : QStringLiteral(" :Title:")));
}

// The main window with a camera listing of `items` and five text rules.
struct BenchWindow
{
    explicit BenchWindow(int items)
    {
        UserDefaults::standard().registerDefaults(
            {{QStringLiteral("replaceInvalidCharsWithTextField"), QStringLiteral("-")}});
        window.resize(1100, 700);
        window.show();
        QApplication::processEvents();
        files->mutableFiles() = bench::cameraListing(items, false);
        rules->setRules(bench::fiveTextRules());
    }
    ~BenchWindow() { rules->setRules({}); }

    MainWindow window;
    RulesArea *area = RulesArea::install(&window);
    FilesTableViewController *files = window.filesTableViewController();
    RulesTableViewController *rules = area->rulesTableViewController();
};

// One keystroke in a rule editor: the option write, the pass, the file
// list's reload with its row selected again, and the labels.
void BM_KeystrokeInWindow(benchmark::State &state)
{
    BenchWindow bench(int(state.range(0)));
    FilesTableViewController *files = bench.files;
    RulesTableViewController *rules = bench.rules;
    files->selectRow(5);
    QApplication::processEvents();
    const RenamingRulePtr add = rules->rules().first();
    int n = 0;
    // The bare pass over the same list, timed between the keystrokes, so
    // that both see the same load.
    double passSeconds = 0;
    for (auto _ : state) {
        add->setOption(kInsertText, typed(++n));
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(PreviewPass::run(files->mutableFiles(), rules->rules()));
        passSeconds += timer.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * files->files().size());
    state.counters["pass_ms"] = benchmark::Counter(passSeconds * 1000 / double(state.iterations()));
    state.SetLabel(files->files()[5]->destinationPath().section(u'/', -1).toStdString());
}

void postKeys(QWidget *field, Qt::Key key, const QString &text, int times)
{
    for (int i = 0; i < times; ++i) {
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

void settle(RulesTableViewController *rules)
{
    do
        QCoreApplication::processEvents();
    while (rules->isPassGathering());
}

// Ten keys that reach the Add Text field together, as when they come faster
// than the passes run, then ten Backspaces: the field, the passes (gathered
// once a pass takes long; with the second argument 0, one per key as
// before), the reloads and the labels.
void BM_TenQueuedKeysInWindow(benchmark::State &state)
{
    BenchWindow bench(int(state.range(0)));
    FilesTableViewController *files = bench.files;
    RulesTableViewController *rules = bench.rules;
    if (state.range(1) == 0)
        rules->setGatheredPassThreshold(std::chrono::hours(1));
    rules->didUpdateFilesList();
    files->selectRow(5);
    RuleTableCellView *view = rules->viewAtRow(0);
    view->disclosureBtn()->click();
    auto *field = view->findChild<JNTextView *>(QStringLiteral("addTextInsertText"));
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    int passes = 0;
    QObject::connect(rules, &RulesTableViewController::previewUpdated, [&passes] { ++passes; });
    for (auto _ : state) {
        postKeys(field, Qt::Key_X, QStringLiteral("x"), 10);
        settle(rules);
        postKeys(field, Qt::Key_Backspace, QString(), 10);
        settle(rules);
    }
    state.counters["passes"] = benchmark::Counter(double(passes) / double(state.iterations()));
    state.SetLabel(files->files()[5]->destinationPath().section(u'/', -1).toStdString());
}

} // namespace

BENCHMARK(BM_TenQueuedKeysInWindow)
    ->Args({1000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
