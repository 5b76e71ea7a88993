#pragma once

#include <QString>

namespace quillon {

class UndoManager;

// Moves one item on disk and, in undo mode, records the move in the rename
// history. Holds no state between calls; one instance serves one batch.
class RenameWorker
{
public:
    // Length of the random suffix of the temporary name of a case-only rename.
    static constexpr int kTemporarySuffixLength = 16;

    // Records into UndoManager::sharedManager().
    RenameWorker();
    // Records into the given store.
    explicit RenameWorker(UndoManager &history);
    virtual ~RenameWorker() = default;

    // The store a success is recorded in.
    UndoManager &history() const { return *history_; }

    // Moves from to to, never replacing an existing item. Empty on success,
    // else the failure's message. In undo mode a success is recorded with
    // the epoch and the folder flag; historyWriteFailed (when given) is set
    // when the move succeeded but its row could not be written.
    QString renameFile(const QString &from, const QString &to, qint64 epoch, bool isFolder,
                       bool undoMode, bool *historyWriteFailed = nullptr);

protected:
    // One move that never replaces: 0 or an errno value.
    virtual int moveItem(const QString &from, const QString &to);

private:
    QString moveThroughTemporaryName(const QString &from, const QString &to);

    UndoManager *history_;
};

} // namespace quillon
