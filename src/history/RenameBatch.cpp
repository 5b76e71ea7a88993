/*
 * Runs a rename batch apart from any window. candidates keeps the items the preview made ready,
 * and moveOrder reorders them so that no folder moves before the items inside it.
 * renamePossibleFilesOrFolders then moves each item through the RenameWorker with undo mode on,
 * inside one HistoryBatch that ends and syncs before the outcome decides whether the log is shown.
 * Results land on the items themselves: the old path on success, Failed and a message on failure,
 * and SkippedCancelled for items a cancel left untried.
 */
#include "history/RenameBatch.h"

#include "history/RenameWorker.h"
#include "history/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace quillon {

namespace {

bool userDefault(const char *key)
{
    return UserDefaults::standard().boolValue(QString::fromLatin1(key));
}

// The store keeps its locks while the batch writes its rows; ending the
// batch makes its rows durable.
class HistoryBatch
{
public:
    explicit HistoryBatch(UndoManager &store) : store_(store) { store_.beginBatch(); }
    ~HistoryBatch() { end(); }
    HistoryBatch(const HistoryBatch &) = delete;
    HistoryBatch &operator=(const HistoryBatch &) = delete;

    // False when the rows could not be synced.
    bool end()
    {
        // A second call returns true and leaves the store alone, so the destructor after an
        // explicit end does nothing more.
        if (ended_)
            return true;
        ended_ = true;
        return store_.endBatch();
    }

private:
    UndoManager &store_;
    bool ended_ = false;
};

} // namespace

FileList RenameBatch::candidates(const FileList &files)
{
    FileList ready;
    for (const FilePtr &file : files) {
        const RenamingState state = file->renamingState();
        if (state == RenamingState::Ready || state == RenamingState::ReadyCharsReplaced)
            ready.append(file);
    }
    return ready;
}

FileList RenameBatch::moveOrder(const FileList &candidates)
{
    const qsizetype count = candidates.size();
    // Maps a folder path to its indexes; it holds a list because two candidates may share a path.
    QHash<QString, QList<qsizetype>> folders;
    for (qsizetype i = 0; i < count; ++i) {
        if (candidates[i]->isFolder())
            folders[candidates[i]->resourceUrlPath()].append(i);
    }
    // Without a folder, no move can take another item's path away, so list order stands.
    if (folders.isEmpty())
        return candidates;

    // A folder moves right after the last candidate inside it; an item and
    // the folders that hold it then share that slot, the deepest first.
    QList<qsizetype> slot(count);
    std::iota(slot.begin(), slot.end(), qsizetype(0));
    QList<int> depth(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &path = candidates[i]->resourceUrlPath();
        depth[i] = int(path.count(u'/'));
        // Every folder above the item, up to "/".
        QString holder = path;
        while (holder.size() > 1) {
            const qsizetype slash = holder.lastIndexOf(u'/');
            if (slash < 0)
                break;
            // A slash at position 0 leaves "/", whose size of 1 ends the walk; a path with no
            // slash stops at once.
            holder.truncate(slash == 0 ? 1 : slash);
            const auto found = folders.constFind(holder);
            if (found == folders.constEnd())
                continue;
            for (qsizetype folder : *found)
                slot[folder] = std::max(slot[folder], i);
        }
    }

    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Example: ["/a" folder, "/a/b.txt", "/c.txt"] gives slots 1, 1, 2 and slash depths 1, 2, 1,
    // so the order is "/a/b.txt", "/a", "/c.txt". stable_sort keeps list order where both slot and
    // depth tie.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (slot[a] != slot[b])
            return slot[a] < slot[b];
        return depth[a] > depth[b];
    });
    FileList ordered;
    ordered.reserve(count);
    for (qsizetype i : order)
        ordered.append(candidates[i]);
    return ordered;
}

RenameBatch::Outcome RenameBatch::renamePossibleFilesOrFolders(const FileList &files, RenameWorker &worker,
                                                               const std::atomic<bool> &cancelFlag,
                                                               const BatchProgress &progress)
{
    Outcome outcome;
    const FileList order = moveOrder(candidates(files));
    // Start and epoch are set even when the batch is cancelled at once.
    outcome.started = QDateTime::currentDateTime();
    outcome.epoch = outcome.started.toSecsSinceEpoch();
    if (cancelFlag) {
        outcome.cancelledBeforeLoop = true;
        return outcome;
    }

    tell(progress, BatchStep::Started, 0.0f);
    const qsizetype count = order.size();
    // Made only after the early return, so a batch cancelled before its loop never puts the store
    // into batch mode.
    HistoryBatch historyBatch(worker.history());
    bool rowsWritten = false;
    for (qsizetype i = 0; i < count; ++i) {
        if (cancelFlag) {
            outcome.cancelIndex = i;
            break;
        }
        File &file = *order[i];
        const QString from = file.resourceUrlPath();
        bool rowLost = false;
        const QString message =
            worker.renameFile(from, file.destinationPath(), outcome.epoch, file.isFolder(), true, &rowLost);
        if (!message.isEmpty()) {
            file.setRenamingState(RenamingState::Failed);
            file.setRenamingOtherError(message);
        } else {
            // The report's success entry names the item by this old path.
            file.setOldFilename(from);
            if (rowLost)
                outcome.historyWriteFailed = true;
            else
                rowsWritten = true;
            if (userDefault(defaults::kRemoveRenamedFiles))
                outcome.removalList.append(order[i]);
        }
        // Sent after item i as i over count: with 4 items, 0, 0.25, 0.5 then 0.75.
        tell(progress, BatchStep::ItemDone, float(i) / float(count));
    }
    // Before anything is reported, the rows are on disk.
    if (!historyBatch.end() && rowsWritten)
        outcome.historyWriteFailed = true;

    // A cancelIndex of 0 means the cancel came before the first item, so there is nothing to log;
    // -1 means no cancel.
    outcome.report = !userDefault(defaults::kDoNotShowLogReport) && outcome.cancelIndex != 0;
    if (outcome.report) {
        tell(progress, BatchStep::GeneratingReport, 0.0f);
        if (outcome.cancelIndex >= 0) {
            for (qsizetype i = outcome.cancelIndex; i < count; ++i)
                order[i]->setRenamingState(RenamingState::SkippedCancelled);
        }
    }
    return outcome;
}

} // namespace quillon
