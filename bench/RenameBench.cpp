// 10,000 renames in a temporary folder: a plain renameat2 loop, the same
// renames through RenameWorker with their history rows, through the rename
// batch (the list of items, its states and user defaults, one history row
// per rename), and (where it is installed) the rename tool doing the same
// renames without any history. Each iteration renames every file one way
// and the next one back.
#include "engine/File.h"
#include "history/RenameBatch.h"
#include "history/RenameWorker.h"
#include "history/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSettings>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 10000;

// User and system time of the finished child processes.
double childCpuSeconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Folder
{
    Folder()
    {
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("%1.txt").arg(i, 5, 10, QLatin1Char('0'));
            names[0].append(QStringLiteral("a_") + name);
            names[1].append(QStringLiteral("b_") + name);
            for (int side = 0; side < 2; ++side) {
                paths[side].append(dir.filePath(names[side].last()));
                encoded[side].append(QFile::encodeName(paths[side].last()));
            }
            const int fd = ::open(encoded[0].last().constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ::close(fd);
        }
    }

    // The side the files are on now and the one they go to.
    int from() const { return side; }
    int to() const { return 1 - side; }
    void flip() { side = 1 - side; }

    QTemporaryDir dir;
    QStringList names[2];
    QStringList paths[2];
    QList<QByteArray> encoded[2];
    int side = 0;
};

void BM_PlainRenameat2(benchmark::State &state)
{
    Folder folder;
    for (auto _ : state) {
        const auto &from = folder.encoded[folder.from()];
        const auto &to = folder.encoded[folder.to()];
        for (int i = 0; i < kFiles; ++i) {
            if (::renameat2(AT_FDCWD, from[i].constData(), AT_FDCWD, to[i].constData(), RENAME_NOREPLACE) != 0)
                state.SkipWithError("rename failed");
        }
        folder.flip();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_RenameWorkerWithHistory(benchmark::State &state)
{
    Folder folder;
    quillon::UndoManager history;
    if (!history.dbInit(folder.dir.filePath(QStringLiteral("quillon.db")))) {
        state.SkipWithError("history database did not open");
        return;
    }
    quillon::RenameWorker worker(history);
    qint64 epoch = 1700000000;
    for (auto _ : state) {
        const auto &from = folder.paths[folder.from()];
        const auto &to = folder.paths[folder.to()];
        bool lost = false;
        for (int i = 0; i < kFiles; ++i) {
            if (!worker.renameFile(from[i], to[i], epoch, false, true, &lost).isEmpty() || lost)
                state.SkipWithError("rename or history row failed");
        }
        folder.flip();
        ++epoch;
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_RenameBatchWithHistory(benchmark::State &state)
{
    Folder folder;
    quillon::UndoManager history;
    if (!history.dbInit(folder.dir.filePath(QStringLiteral("quillon.db")))) {
        state.SkipWithError("history database did not open");
        return;
    }
    // The items as the preview leaves them, one list per direction.
    quillon::FileList items[2];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kFiles; ++i) {
            quillon::FilePtr file = quillon::File::fromPath(folder.paths[side][i], false);
            file->setDestinationPath(folder.paths[1 - side][i]);
            items[side].append(file);
        }
    }
    quillon::RenameWorker worker(history);
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        state.PauseTiming();
        for (const quillon::FilePtr &file : items[folder.from()])
            file->setRenamingState(quillon::RenamingState::Ready);
        state.ResumeTiming();
        const auto outcome =
            quillon::RenameBatch::renamePossibleFilesOrFolders(items[folder.from()], worker, cancel);
        if (outcome.historyWriteFailed || items[folder.from()].last()->renamingState() != quillon::RenamingState::Ready)
            state.SkipWithError("rename or history row failed");
        folder.flip();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_RenameTool(benchmark::State &state)
{
    QString tool = QStandardPaths::findExecutable(QStringLiteral("file-rename"));
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(QStringLiteral("rename"));
    if (tool.isEmpty()) {
        state.SkipWithError("the rename tool is not installed");
        return;
    }
    Folder folder;
    const QString expressions[2] = {QStringLiteral("s/^a_/b_/"), QStringLiteral("s/^b_/a_/")};
    const double childCpuBefore = childCpuSeconds();
    for (auto _ : state) {
        QProcess process;
        process.setWorkingDirectory(folder.dir.path());
        process.start(tool, QStringList{QStringLiteral("--"), expressions[folder.from()]} + folder.names[folder.from()]);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("rename tool failed");
        folder.flip();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    // The work is done in the tool's process: its processor time, to set
    // beside the others' CPU column on a busy machine.
    state.counters["tool_cpu_ms"] =
        benchmark::Counter((childCpuSeconds() - childCpuBefore) * 1000.0, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PlainRenameat2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RenameWorkerWithHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RenameBatchWithHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RenameTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
