#pragma once

#include "engine/File.h"
#include "history/BatchProgress.h"
#include "history/UndoRecord.h"

#include <QDateTime>
#include <QList>

#include <atomic>

namespace quillon {

class RenameWorker;
class UndoManager;

// Reversal of history rows without its window: moves each ticked row's item
// back from its current path to its old path, newest rename first, and
// makes one report item per row for the renaming log.
class HistoryReversal
{
public:
    struct Outcome
    {
        // The cancel flag was set before the loop: nothing was done.
        bool cancelledBeforeLoop = false;
        // The renaming log is to be shown.
        bool report = false;
        QDateTime started;
        // Position, among the ticked rows, of the first row not attempted;
        // -1 when the reversal was not cancelled.
        qsizetype cancelIndex = -1;
        // One item per row handled: Ready, Failed or SkippedCancelled.
        FileList reportList;
        // The rows taken out of the history.
        QList<UndoRecordPtr> deletedRecords;
    };

    HistoryReversal() = delete;

    // reverseSelectedFilesOrFolders: the rows are moved back without new
    // history rows; those moved back leave the store when
    // "undoManagerRemoveReversedFilesCheckBox" is YES (read for each row),
    // also after a cancel. The cancel flag is read only before each row.
    static Outcome reverseSelectedFilesOrFolders(const QList<UndoRecordPtr> &tickedRecords, RenameWorker &worker,
                                                 UndoManager &store, const std::atomic<bool> &cancelFlag,
                                                 const BatchProgress &progress = {});

    // The ticked rows, newest batch first and, inside a batch, the latest
    // rename first: a folder goes back before the items renamed inside it.
    static QList<UndoRecordPtr> tickedRecords(const QList<UndoRecordPtr> &records);

    // Deletes the rows by their ids with one statement; nothing for none.
    static bool removeRecordArrayFromDb(const QList<UndoRecordPtr> &records, UndoManager &store);

    // The report item of a row: made for the row's current path.
    static FilePtr reportItem(const UndoRecord &record, RenamingState state,
                              const std::optional<QString> &message = std::nullopt);
};

} // namespace quillon
