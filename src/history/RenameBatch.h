#pragma once

#include "engine/File.h"
#include "history/BatchProgress.h"

#include <QDateTime>

#include <atomic>

namespace quillon {

class RenameWorker;

// The rename batch without its window: moves every listed item that the
// preview made ready, records each success through the worker and each
// failure on its item. Runs on any one thread; while it runs, the list and
// its items are its alone.
class RenameBatch
{
public:
    struct Outcome
    {
        // The cancel flag was set before the loop: nothing was done.
        bool cancelledBeforeLoop = false;
        // The renaming log is to be shown.
        bool report = false;
        QDateTime started;
        // Whole seconds since 1970 of `started`: the epoch of every history row.
        qint64 epoch = 0;
        // Position, in move order, of the first item not attempted; -1 when
        // the batch was not cancelled.
        qsizetype cancelIndex = -1;
        // Moved items to take out of the list ("mainWindowRemoveRenamedFilesCheckBox").
        FileList removalList;
        // Some move succeeded whose history row could not be written.
        bool historyWriteFailed = false;
    };

    RenameBatch() = delete;

    // renamePossibleFilesOrFolders: the cancel flag is read only before each
    // item; a move under way is never interrupted. Items not attempted become
    // SkippedCancelled only when the log is to be shown.
    static Outcome renamePossibleFilesOrFolders(const FileList &files, RenameWorker &worker,
                                                const std::atomic<bool> &cancelFlag,
                                                const BatchProgress &progress = {});

    // The items in state Ready or ReadyCharsReplaced, in list order.
    static FileList candidates(const FileList &files);
    // The candidates in the order they are moved: list order, except that a
    // folder waits until every candidate inside it has been moved, since its
    // move would take their paths away.
    static FileList moveOrder(const FileList &candidates);
};

} // namespace quillon
