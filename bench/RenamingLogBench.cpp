// The road from the end of a batch to the user's next action, at 1,000,
// 10,000 and 100,000 items: the report's text, the log window showing it,
// its export as plain text and as RTF, its print to a PDF file, the history
// window opening on a batch of that size in a real SQLite file, and the
// reversal of the rows it shows on real files. Beside them, a bare
// QTextBrowser filled with the same text in one edit block, in the same run.
#include "history/gui/ModalCloser.h"

#include "engine/File.h"
#include "history/HistoryReversal.h"
#include "history/RenameWorker.h"
#include "history/RenamingReport.h"
#include "history/UndoManager.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "platform/UserDefaults.h"
#include "util/KVStringUtil.h"
#include "util/widgets/KVExport.h"
#include "util/widgets/KVPrint.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace quillon;

namespace {

const QDateTime kStarted(QDate(2024, 3, 5), QTime(14, 7, 9));

// A batch's list as the log gets it: mostly renamed items, a failure in
// every fifty and a skipped item in every hundred, in one folder.
FileList loggedItems(int count)
{
    FileList items;
    items.reserve(count);
    const QString folder = QStringLiteral("/home/someone/Pictures/Holiday 2024/");
    for (int i = 0; i < count; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        FilePtr file = File::fromPath(folder + QStringLiteral("IMG_") + number + QStringLiteral(".JPG"), i % 97 == 5);
        file->setDestinationPath(folder + QStringLiteral("Holiday ") + number + QStringLiteral(".jpg"));
        if (i % 50 == 7) {
            file->setRenamingState(RenamingState::Failed);
            file->setRenamingOtherError(QStringLiteral("The file could not be renamed: permission denied"));
        } else if (i % 100 == 13) {
            file->setRenamingState(RenamingState::SkippedExists);
        } else {
            file->setRenamingState(RenamingState::Ready);
            file->setOldFilename(file->resourceUrlPath());
        }
        items.append(file);
    }
    return items;
}

AttributedString reportOf(int count)
{
    RenamingReport report(kStarted);
    report.writeReportWithFilesArray(loggedItems(count));
    return report.textViewContentString();
}

// The window is on screen, its text laid out to the end and painted once.
void finishShowing(QWidget &window, QTextBrowser *view)
{
    if (!window.isVisible())
        window.show();
    benchmark::DoNotOptimize(view->document()->documentLayout()->documentSize());
    QApplication::processEvents();
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

void BM_LogReport(benchmark::State &state)
{
    const FileList items = loggedItems(int(state.range(0)));
    for (auto _ : state) {
        RenamingReport report(kStarted);
        report.writeReportWithFilesArray(items);
        benchmark::DoNotOptimize(report.textViewContentString().length());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The window from its report's items to the window shown and laid out:
// the report is made again inside (see BM_LogReport for its share), since
// the window takes the text in as the report is written.
void BM_LogWindow(benchmark::State &state)
{
    const FileList items = loggedItems(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto log = std::make_unique<RenamingLogWindowController>(kStarted);
        log->resize(700, 500);
        state.ResumeTiming();
        log->writeReportWithFilesArray(items);
        finishShowing(*log, log->renamingLogTextView());
        state.PauseTiming();
        log.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same text with the same look in a plain browser: one edit block,
// each run inserted with its format, links styled as they go in.
void BM_BareTextBrowser(benchmark::State &state)
{
    const AttributedString text = reportOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->resize(700, 500);
        auto *view = new QTextBrowser(window.get());
        view->setGeometry(0, 0, 700, 460);
        state.ResumeTiming();
        QTextDocument *document = view->document();
        QFont base(QStringLiteral("Helvetica"));
        base.setPointSizeF(12);
        document->setDefaultFont(base);
        document->setDocumentMargin(8);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        qsizetype position = 0;
        for (const AttributedString::Run &run : text.runs()) {
            QTextCharFormat format;
            const QVariant font = run.attributes.value(kFontAttributeName);
            format.setFont(font.isValid() ? font.value<QFont>() : base);
            if (run.attributes.contains(kUnderlineStyleAttributeName))
                format.setFontUnderline(true);
            const QVariant link = run.attributes.value(kLinkAttributeName);
            if (link.isValid()) {
                format.setAnchor(true);
                format.setAnchorHref(QString::fromUtf8(link.toUrl().toEncoded()));
                format.setForeground(window->palette().link());
                format.setFontUnderline(true);
            }
            cursor.insertText(text.string().mid(position, run.length), format);
            position += run.length;
        }
        cursor.endEditBlock();
        finishShowing(*window, view);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void exportAs(benchmark::State &state, const char *extension)
{
    const AttributedString text = reportOf(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.") + QLatin1String(extension));
    for (auto _ : state) {
        if (!KVExport::writeAttributedString(text, path, true).isEmpty())
            state.SkipWithError("export failed");
    }
    state.counters["bytes"] = double(QFile(path).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LogExportText(benchmark::State &state)
{
    exportAs(state, "txt");
}

void BM_LogExportRtf(benchmark::State &state)
{
    exportAs(state, "rtf");
}

// Everything the Print button does once the print dialog is accepted, on a
// PDF printer: the document, its pages and their drawing.
void BM_LogPrint(benchmark::State &state)
{
    const AttributedString text = reportOf(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log.pdf"));
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        KVPrint::preparePrinter(printer);
        if (!KVPrint::printAttributedString(text, printer).isEmpty())
            state.SkipWithError("print failed");
    }
    state.counters["bytes"] = double(QFile(path).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A history file holding one batch of `count` rows; the newest
// `filesOnDisk` of them have their item at its current path.
struct HistoryFolder
{
    HistoryFolder(int count, int filesOnDisk)
    {
        store.dbInit(dir.filePath(QStringLiteral("quillon.db")));
        store.beginBatch();
        for (int i = 0; i < count; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            oldPaths.append(dir.filePath(QStringLiteral("IMG_") + number + QStringLiteral(".JPG")));
            currentPaths.append(dir.filePath(QStringLiteral("Holiday ") + number + QStringLiteral(".jpg")));
            store.addRecordWithOldFilename(oldPaths.last(), currentPaths.last(), kEpoch, false);
        }
        store.endBatch();
        for (int i = count - filesOnDisk; i < count; ++i)
            ::close(::open(QFile::encodeName(currentPaths[i]).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    }

    // Puts the newest items back at their current paths, with their rows.
    void renameAgain(int from, int count)
    {
        store.beginBatch();
        for (int i = from; i < count; ++i) {
            if (QFile::rename(oldPaths[i], currentPaths[i]))
                store.addRecordWithOldFilename(oldPaths[i], currentPaths[i], kEpoch, false);
        }
        store.endBatch();
    }

    static constexpr qint64 kEpoch = 1709647629;
    QTemporaryDir dir;
    UndoManager store;
    QStringList oldPaths;
    QStringList currentPaths;
};

void BM_HistoryWindowOpen(benchmark::State &state)
{
    const int count = int(state.range(0));
    HistoryFolder history(count, 0);
    for (auto _ : state) {
        UndoManagerWindowController window(history.store);
        window.resize(900, 600);
        window.show();
        QApplication::processEvents();
        if (window.undoRecords().size() != std::min(count, UndoManager::kListLimit))
            state.SkipWithError("the window does not list the newest rows");
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The history window's "select last batch" and reverse, up to the log of
// the reversal and the rows read again; the log is closed as it opens.
void BM_HistoryWindowReverse(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int shown = std::min(count, UndoManager::kListLimit);
    HistoryFolder history(count, shown);
    UserDefaults::standard().registerDefaults({{QString::fromLatin1(defaults::kDoNotShowLogReport), false},
                                               {QString::fromLatin1(defaults::kRemoveReversedFiles), true}});
    testing::ModalCloser closer;
    for (auto _ : state) {
        UndoManagerWindowController window(history.store);
        window.resize(900, 600);
        window.show();
        QApplication::processEvents();
        QEventLoop loop;
        QObject::connect(&window, &UndoManagerWindowController::reversalFinished, &loop, &QEventLoop::quit);
        window.selectLastRenamedFilesBtnClicked();
        window.reverseSelectedBtnClicked();
        loop.exec();
        state.PauseTiming();
        if (!QFile::exists(history.oldPaths.last()))
            state.SkipWithError("the newest row was not moved back");
        window.hide();
        history.renameAgain(count - shown, count);
        state.ResumeTiming();
    }
    if (closer.logs.size() != qsizetype(state.iterations()))
        state.SkipWithError("a reversal showed no log");
    state.SetItemsProcessed(state.iterations() * shown);
}

// The reversal itself over every row of the batch, each item a real file,
// and its report. (The rows put back between runs get new ids, so only the
// first run's deletion finds its rows; the statement is the same.)
void BM_HistoryReversalOfWholeBatch(benchmark::State &state)
{
    const int count = int(state.range(0));
    HistoryFolder history(count, count);
    UserDefaults::standard().registerDefaults({{QString::fromLatin1(defaults::kRemoveReversedFiles), true}});
    for (auto _ : state) {
        state.PauseTiming();
        QList<UndoRecordPtr> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto row = std::make_shared<UndoRecord>();
            row->setRecordId(i + 1);
            row->setOldFilename(history.oldPaths[i]);
            row->setCurrentFilename(history.currentPaths[i]);
            row->setRenameDateEpoch(HistoryFolder::kEpoch);
            row->setIsSelected(true);
            rows.append(row);
        }
        RenameWorker worker(history.store);
        std::atomic<bool> cancel{false};
        state.ResumeTiming();
        const HistoryReversal::Outcome outcome =
            HistoryReversal::reverseSelectedFilesOrFolders(rows, worker, history.store, cancel);
        RenamingReport report(outcome.started);
        report.writeReportWithFilesArray(outcome.reportList);
        state.PauseTiming();
        if (outcome.reportList.size() != count || outcome.reportList.last()->renamingState() != RenamingState::Ready)
            state.SkipWithError("the reversal did not move every item back");
        history.renameAgain(0, count);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_LogReport)->Apply(sizes);
BENCHMARK(BM_LogWindow)->Apply(sizes);
BENCHMARK(BM_BareTextBrowser)->Apply(sizes);
BENCHMARK(BM_LogExportText)->Apply(sizes);
BENCHMARK(BM_LogExportRtf)->Apply(sizes);
BENCHMARK(BM_LogPrint)->Apply(sizes);
BENCHMARK(BM_HistoryWindowOpen)->Apply(sizes);
BENCHMARK(BM_HistoryWindowReverse)->Apply(sizes);
BENCHMARK(BM_HistoryReversalOfWholeBatch)->Apply(sizes);

} // namespace
