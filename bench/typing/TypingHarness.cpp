// Typing into the Add Text field of the main window on a long list, for a
// run under a real X server (Xvfb) with keys sent by xdotool. Prints the
// times a key took to show in the field and the names to follow the last key.
//
//   quillon_typing_harness ITEMS [SECONDS]
//
// Fills the list with ITEMS empty files and five text rules, focuses the
// field, prints "ready" and quits SECONDS (default 8) later. QUILLON_TYPING_LOG
// names a file for the raw event log (one line per key, paint and pass);
// QUILLON_TYPING_EACH_KEY=1 runs every key's pass within the key, as
// before edits were gathered.
#include "../BenchTextRules.h"

#include "engine/rules/RenamingRuleAddText.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/JNTextView.h"
#include "mainwindow/MainWindow.h"
#include "platform/UserDefaults.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>

using namespace quillon;

namespace {

// The X server stamps events with CLOCK_MONOTONIC in milliseconds.
double nowMs()
{
    // CLOCK_MONOTONIC is the clock the X stamps use, so the two can be compared in report().
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, tv_sec 12 and tv_nsec 345678901 give 12345.678901 ms.
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// One run's record. Key presses keep the X stamp and the local delivery time. Passes keep their
// start, their end and the insert text length. Field paints keep the text length, and list paints
// keep a time. raw holds the lines for the optional log file.
struct Timeline
{
    struct Key { double stamp; double delivered; };
    struct Pass { double start; double end; int textLength; };
    QList<Key> keys;
    QList<Pass> passes;
    QList<std::pair<double, int>> fieldPaints;   // time, text length
    QList<double> listPaints;
    QStringList raw;
};

// Written by TimedAddText, Recorder and the previewUpdated slot in main, and read by report(). All
// of them run on the GUI thread's event loop.
Timeline timeline;

// The Add Text rule that notes when each pass starts.
class TimedAddText : public RenamingRuleAddText
{
public:
    void prepareForPass(const FileList &files) override
    {
        // A pass's end is left at 0 until the previewUpdated slot stamps it. The start is taken
        // before the base class prepares, so preparation counts toward the pass.
        timeline.passes.append({nowMs(), 0, int(RenamingRule::textValue(optionAt(InsertText)).size())});
        RenamingRuleAddText::prepareForPass(files);
    }
};

class Recorder : public QObject
{
public:
    Recorder(JNTextView *field, QWidget *list) : field_(field), list_(list) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses sent to the field count, and auto-repeats are skipped. Each typed key
        // therefore adds one entry, and key i matches the i-th character.
        if (event->type() == QEvent::KeyPress && watched == field_) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat()) {
                timeline.keys.append({double(key->timestamp()), nowMs()});
                timeline.raw.append(QStringLiteral("key %1 stamp %2 delivered %3")
                                        .arg(key->text()).arg(key->timestamp()).arg(nowMs(), 0, 'f', 1));
            }
        } else if (event->type() == QEvent::Paint && watched == field_->viewport()) {
            // The text length at each paint lets report() find the first paint that shows a given
            // key.
            const int length = int(field_->toPlainText().size());
            timeline.fieldPaints.append({nowMs(), length});
            timeline.raw.append(QStringLiteral("field-paint %1 length %2").arg(nowMs(), 0, 'f', 1).arg(length));
        } else if (event->type() == QEvent::Paint && watched == list_) {
            timeline.listPaints.append(nowMs());
            timeline.raw.append(QStringLiteral("list-paint %1").arg(nowMs(), 0, 'f', 1));
        }
        // Returning false lets every event reach its widget, so the recorder only watches.
        return false;
    }

private:
    JNTextView *field_;
    QWidget *list_;
};

void report(int baseLength)
{
    // Only passes that start at or after the first key's delivery are counted. The pass run during
    // setup is left out.
    std::printf("keys %lld, passes after the first key %lld\n", qlonglong(timeline.keys.size()),
                qlonglong(std::count_if(timeline.passes.begin(), timeline.passes.end(), [](const Timeline::Pass &p) {
                    return !timeline.keys.isEmpty() && p.start >= timeline.keys.first().delivered;
                })));
    // The X stamp against our clock: a key is delivered at once when idle.
    const uint32_t wrap = 0xffffffffu;
    // X stamps are 32-bit milliseconds that wrap. The low 32 bits of the local time are compared
    // with the stamp, and the difference is taken off now. For example, with now = 2^32 + 1000 the
    // low bits are 1000, and a stamp of 990 maps to now − 10.
    auto serverToLocal = [&](double stamp) {
        const double now = nowMs();
        const double local32 = double(uint64_t(now) & wrap);
        return now - (local32 - stamp);
    };
    double worst = 0;
    for (int i = 0; i < timeline.keys.size(); ++i) {
        const double sent = serverToLocal(timeline.keys[i].stamp);
        double shown = -1;
        for (const auto &[at, length] : timeline.fieldPaints) {
            // Key i (from 0) is shown once the field reaches baseLength + i + 1 characters. With a
            // base length of 8, the third key needs a paint of length 11 or more that comes after
            // its delivery.
            if (at >= timeline.keys[i].delivered && length >= baseLength + i + 1) {
                shown = at;
                break;
            }
        }
        // When no paint matches, shown stays −1 and the latency comes out negative.
        const double latency = shown - sent;
        worst = std::max(worst, latency);
        std::printf("key %2d: delivered %+6.1f ms, shown %+6.1f ms after the key\n", i + 1,
                    timeline.keys[i].delivered - sent, latency);
    }
    std::printf("worst key to field: %.1f ms\n", worst);
    for (const Timeline::Pass &pass : timeline.passes) {
        // Pass times are printed relative to when the first key was sent, and the length relative
        // to the starting text.
        if (!timeline.keys.isEmpty() && pass.start >= timeline.keys.first().delivered)
            std::printf("pass with %d characters: %+7.1f .. %+7.1f ms (%.1f ms)\n", pass.textLength - baseLength,
                        pass.start - serverToLocal(timeline.keys.first().stamp),
                        pass.end - serverToLocal(timeline.keys.first().stamp), pass.end - pass.start);
    }
    if (!timeline.keys.isEmpty() && !timeline.passes.isEmpty()) {
        const double lastKey = serverToLocal(timeline.keys.last().stamp);
        const double lastPassEnd = timeline.passes.last().end;
        double shown = -1;
        for (double at : timeline.listPaints) {
            // The final names are taken as shown by the first list paint at or after the last
            // pass's end.
            if (at >= lastPassEnd) {
                shown = at;
                break;
            }
        }
        std::printf("last key to final names: pass ends %.1f ms, list painted %.1f ms after the key\n",
                    lastPassEnd - lastKey, shown - lastKey);
    }
    // The raw log is written only when QUILLON_TYPING_LOG names a file; if it cannot be opened,
    // nothing is written.
    if (const QString path = qEnvironmentVariable("QUILLON_TYPING_LOG"); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&file);
            for (const QString &line : std::as_const(timeline.raw))
                out << line << '\n';
        }
    }
    // Flushed so the report reaches a pipe before the application quits.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Defaults are 100000 items and 8 seconds; atoi gives 0 for text that is not a number.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
    UserDefaults::standard().registerDefaults({{QStringLiteral("replaceInvalidCharsWithTextField"), QStringLiteral("-")}});

    MainWindow window;
    RulesArea *area = RulesArea::install(&window);
    window.resize(1500, 950);
    FilesTableViewController *files = window.filesTableViewController();
    files->mutableFiles() = bench::cameraListing(count, false);
    RulesTableViewController *rules = area->rulesTableViewController();
    RuleList list = bench::fiveTextRules();
    // The first rule is swapped for a TimedAddText that has the same insert text, so each pass
    // records its start.
    auto add = std::make_shared<TimedAddText>();
    add->setOptionAt(RenamingRuleAddText::InsertText, list.first()->optionAt(RenamingRuleAddText::InsertText));
    list.first() = add;
    rules->setRules(list);
    // A one-hour threshold means passes are in effect never gathered: each key's pass runs within
    // that key.
    if (qEnvironmentVariableIntValue("QUILLON_TYPING_EACH_KEY") == 1)
        rules->setGatheredPassThreshold(std::chrono::hours(1));
    // Stamps the end of the latest pass and logs it, whether or not a pass was recorded.
    QObject::connect(rules, &RulesTableViewController::previewUpdated, [] {
        if (!timeline.passes.isEmpty())
            timeline.passes.last().end = nowMs();
        timeline.raw.append(QStringLiteral("pass-end %1").arg(nowMs(), 0, 'f', 1));
    });
    rules->didUpdateFilesList();
    files->selectRow(5);
    // Opens the first rule's editor with its disclosure button, then finds the insert field by
    // object name.
    RuleTableCellView *view = rules->viewAtRow(0);
    view->disclosureBtn()->click();
    auto *field = view->findChild<JNTextView *>(QStringLiteral("addTextInsertText"));
    window.show();
    window.activateWindow();
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    // Measured after the cursor moves to the end, so typed characters add to this length one by
    // one.
    const int baseLength = int(field->toPlainText().size());
    // Paints of the text field and of the table arrive at their viewports, so the filter is put
    // there. Keys go to the field itself.
    Recorder recorder(field, files->tableView()->viewport());
    field->installEventFilter(&recorder);
    field->viewport()->installEventFilter(&recorder);
    files->tableView()->viewport()->installEventFilter(&recorder);
    // "ready" tells the script that drives the keys that setup is done.
    QTimer::singleShot(500, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    // Captures by reference is fine here, because main does not return until app.exec() ends after
    // this fires.
    QTimer::singleShot(seconds * 1000, [&] {
        report(baseLength);
        app.quit();
    });
    return app.exec();
}
