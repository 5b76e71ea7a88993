#pragma once

#include "history/UndoRecord.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace quillon {

// The rename history: one row per successful rename in the SQLite file
// "quillon.db" of the data folder. Every statement is self-contained and
// commits on its own, so a crash of the program keeps every row recorded;
// against a power loss a batch's rows are synced to disk once at its end.
// The connection is serialised, so any thread may call any member.
class UndoManager
{
public:
    // Rows the history lists at most (the newest ones).
    static constexpr int kListLimit = 500;

    // The process-wide store.
    static UndoManager &sharedManager();

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    // Opens "quillon.db" in the data folder, copying the template there
    // first when no file is in place. True when the store can record renames;
    // a read-only database stays open for listing and answers false.
    bool dbInit();
    // The same for a database at a path of the caller's choosing.
    bool dbInit(const QString &dbFilePath);

    QString dbFilePath() const;
    sqlite3 *sqliteDatabase() const { return db_; }

    // False when the row could not be written (that rename cannot be reversed).
    // Rows with one epoch form one batch: once an insert has failed because
    // another connection holds the write lock, the later rows of that batch
    // try once without waiting, so a locked store cannot stall a batch for
    // the busy time of every row.
    bool addRecordWithOldFilename(const QString &oldFilename, const QString &newFilename,
                                  qint64 renameDateEpoch, bool isFolder);

    // The newest kListLimit rows, newest batch first and, inside a batch,
    // the latest rename first. Empty when the store cannot be read.
    QList<UndoRecordPtr> allRecords();

    // Each returns false when the statement failed.
    bool deleteRecordsByIds(const QList<qint64> &ids);
    bool deleteRecordById(qint64 id);
    bool deleteRecordsByRenameDateEpoch(qint64 epoch);
    bool clearAllData();

    void dbClose();

    // Between these the connection keeps the database's locks instead of
    // taking and dropping them for every statement, so that a batch's rows,
    // each still committed on its own, cost less. Another connection waits
    // (or gives up after the busy time) until endBatch. endBatch makes the
    // rows written so far durable with one checkpoint (or, where that cannot
    // copy the whole log, one sync of it); false when that failed.
    void beginBatch();
    bool endBatch();

private:
    void closeLocked();
    bool syncLogLocked();
    bool execLocked(const char *sql, qint64 boundValue, bool bind);

    mutable std::mutex mutex_;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    QString dbFilePath_;
    bool insertFailureLogged_ = false;
    // The log (WAL) is in use, and open with its index in shared memory.
    bool wal_ = false;
    bool logOpened_ = false;
    // The batch whose insert found the database locked.
    std::optional<qint64> lockedOutEpoch_;
};

} // namespace quillon
