/*
 * Takes renames in the history back for the records the user ticked, newest first, on the batch
 * thread. Each record is moved from its current name back to its old name through RenameWorker.
 * Each item adds a success or failure entry to the report and sends progress. Records of
 * successful reversals are collected for deletion when the matching user default is on, and they
 * are deleted from the store after the loop. The cancel flag is checked before the loop and before
 * each item. On cancellation the report lists the items not reached as skipped, unless nothing was
 * done.
 */
#include "history/HistoryReversal.h"

#include "history/RenameWorker.h"
#include "history/UndoManager.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace quillon {

namespace {

bool userDefault(const char *key)
{
    return UserDefaults::standard().boolValue(QString::fromLatin1(key));
}

} // namespace

QList<UndoRecordPtr> HistoryReversal::tickedRecords(const QList<UndoRecordPtr> &records)
{
    QList<UndoRecordPtr> ticked;
    for (const UndoRecordPtr &record : records) {
        if (record->isSelected())
            ticked.append(record);
    }
    // Newest rename date first, and the higher record id first on equal dates. A file renamed
    // twice is therefore taken back from its latest name before its earlier one.
    std::stable_sort(ticked.begin(), ticked.end(), [](const UndoRecordPtr &a, const UndoRecordPtr &b) {
        if (a->renameDateEpoch() != b->renameDateEpoch())
            return a->renameDateEpoch() > b->renameDateEpoch();
        return a->recordId() > b->recordId();
    });
    return ticked;
}

bool HistoryReversal::removeRecordArrayFromDb(const QList<UndoRecordPtr> &records, UndoManager &store)
{
    // An empty list reports success without touching the store.
    if (records.isEmpty())
        return true;
    QList<qint64> ids;
    ids.reserve(records.size());
    for (const UndoRecordPtr &record : records)
        ids.append(record->recordId());
    return store.deleteRecordsByIds(ids);
}

FilePtr HistoryReversal::reportItem(const UndoRecord &record, RenamingState state,
                                    const std::optional<QString> &message)
{
    // The item describes the reversal: it starts at the current name and has the old name as its
    // destination.
    FilePtr item = File::fromPath(record.currentFilename(), record.isFolder());
    item->setOldFilename(record.currentFilename());
    item->setDestinationPath(record.oldFilename());
    item->setRenamingState(state);
    if (message)
        item->setRenamingOtherError(message);
    return item;
}

HistoryReversal::Outcome HistoryReversal::reverseSelectedFilesOrFolders(const QList<UndoRecordPtr> &records,
                                                                       RenameWorker &worker, UndoManager &store,
                                                                       const std::atomic<bool> &cancelFlag,
                                                                       const BatchProgress &progress)
{
    Outcome outcome;
    const QList<UndoRecordPtr> ticked = tickedRecords(records);
    outcome.started = QDateTime::currentDateTime();
    // The flag is read once before any progress is sent, so a batch cancelled this early reports
    // nothing.
    if (cancelFlag) {
        outcome.cancelledBeforeLoop = true;
        return outcome;
    }

    tell(progress, BatchStep::Started, 0.0f);
    // Every rename in the batch is stamped with the same epoch, taken from the start time.
    const qint64 epoch = outcome.started.toSecsSinceEpoch();
    const qsizetype count = ticked.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (cancelFlag) {
            // cancelIndex marks the first item not processed, and the report code below reads it.
            outcome.cancelIndex = i;
            break;
        }
        const UndoRecord &record = *ticked[i];
        const QString message =
            worker.renameFile(record.currentFilename(), record.oldFilename(), epoch, record.isFolder(), false);
        // An empty message from renameFile means the rename succeeded.
        if (!message.isEmpty()) {
            outcome.reportList.append(reportItem(record, RenamingState::Failed, message));
        } else {
            // A record is queued for deletion only after a successful reversal, and only when the
            // user default asks for it.
            if (userDefault(defaults::kRemoveReversedFiles))
                outcome.deletedRecords.append(ticked[i]);
            outcome.reportList.append(reportItem(record, RenamingState::Ready));
        }
        // After the last of 4 items the fraction is 3/4, so the indicator never reaches 1, as
        // BatchStep states.
        tell(progress, BatchStep::ItemDone, float(i) / float(count));
    }

    // No report is made when the user turned reports off, or when the batch was cancelled before
    // its first item, where cancelIndex is 0.
    outcome.report = !userDefault(defaults::kDoNotShowLogReport) && outcome.cancelIndex != 0;
    if (outcome.report) {
        tell(progress, BatchStep::GeneratingReport, 0.0f);
        if (outcome.cancelIndex >= 0) {
            // Items from the cancel point to the end are listed as skipped, so the report covers
            // every ticked record.
            for (qsizetype i = outcome.cancelIndex; i < count; ++i)
                outcome.reportList.append(reportItem(*ticked[i], RenamingState::SkippedCancelled));
        }
    }
    // Records of the items reversed before a cancellation are still deleted, and deletion happens
    // whether or not a report is shown.
    removeRecordArrayFromDb(outcome.deletedRecords, store);
    return outcome;
}

} // namespace quillon
