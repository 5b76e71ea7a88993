#include "history/UndoManager.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "util/ErrorLog.h"
#include "util/KVFileUtil.h"

#include <QStringList>

#include <sqlite3.h>

#include <sys/stat.h>

// Q_INIT_RESOURCE must be used outside any namespace. Calling it also keeps
// the linker from dropping the resource object out of the static library.
static void initHistoryResources()
{
    Q_INIT_RESOURCE(history);
}

namespace quillon {

namespace {

constexpr char kTemplatePath[] = ":/quillon.db";
constexpr char16_t kDatabaseName[] = u"quillon.db";
// How long a statement waits for another connection's lock.
constexpr int kBusyTimeoutMs = 5000;

// Puts the template in place (an item in the way is replaced where the
// guarded delete allows it).
void copyTemplate(const QString &dbFilePath)
{
    if (!KVFileUtil::copyFileOrFolder(QString::fromLatin1(kTemplatePath), dbFilePath)) {
        logError(QStringLiteral("Unable to copy the history database template to %1").arg(dbFilePath));
        return;
    }
    // A copy out of the resources is read-only, and every insert would fail.
    if (::chmod(fileNameEncode(dbFilePath).constData(), S_IRUSR | S_IWUSR) != 0)
        logError(QStringLiteral("Unable to make the history database writable: %1").arg(dbFilePath));
}

// Paths are stored as their bytes: UTF-8 for every valid name, so the rows
// read as before, and the true bytes for a name that is not UTF-8.
void bindPath(sqlite3_stmt *statement, int index, const QString &path)
{
    const QByteArray bytes = fileNameEncode(path);
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return fileNameDecode(QByteArrayView(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default:
        return {};
    }
}

} // namespace

UndoManager &UndoManager::sharedManager()
{
    static UndoManager manager;
    return manager;
}

UndoManager::UndoManager() = default;

UndoManager::~UndoManager()
{
    dbClose();
}

bool UndoManager::dbInit()
{
    return dbInit(path::appendingPathComponent(KVFileUtil::documentsDir(), kDatabaseName));
}

bool UndoManager::dbInit(const QString &dbFilePath)
{
    initHistoryResources();
    std::lock_guard lock(mutex_);
    closeLocked();
    dbFilePath_ = dbFilePath;

    if (!KVFileUtil::fileExists(dbFilePath))
        copyTemplate(dbFilePath);

    // No SQLITE_OPEN_CREATE: a file without the table would be useless.
    // NOMUTEX: mutex_ already serialises every use of the connection.
    if (sqlite3_open_v2(fileNameEncode(dbFilePath).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        logError(QStringLiteral("Unable to open database!"));
        closeLocked();
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // WAL with synchronous=NORMAL: a commit appends to the log and syncs
    // nothing; checkpoints sync, here about every 16 MB of log, and so does
    // the end of a batch. Each statement stays atomic and the file
    // consistent after a crash or a power loss; a power loss can at worst
    // take commits made since the last sync. Without WAL (a folder we cannot
    // write) the rollback journal keeps syncing every commit.
    sqlite3_stmt *mode = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK
        && sqlite3_step(mode) == SQLITE_ROW) {
        wal_ = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "wal") == 0;
    } else {
        logError(QStringLiteral("Unable to switch the history database to WAL: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    }
    sqlite3_finalize(mode);
    // Without these every commit syncs: slower, still correct.
    if (wal_
        && sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=16384", nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        logError(QStringLiteral("Unable to set the history database's sync mode: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    }

    // Fails when the file is no database or lacks the table.
    if (sqlite3_prepare_v3(db_,
                           "INSERT INTO records (old_filename, new_filename, rename_date, is_folder) "
                           "VALUES (?,?,?,?)",
                           -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
        logError(QStringLiteral("Unable to open database! %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
        closeLocked();
        return false;
    }
    // A file that just became WAL opens its log at the first read. Opened
    // inside a batch's exclusive locking mode, the log's index would live in
    // this connection's memory, and the connection would keep the database
    // locked until it closes: read once now.
    logOpened_ = wal_ && sqlite3_exec(db_, "SELECT 1 FROM records LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        logError(QStringLiteral("The history database is read-only: %1").arg(dbFilePath));
        return false;
    }
    return true;
}

QString UndoManager::dbFilePath() const
{
    std::lock_guard lock(mutex_);
    return dbFilePath_;
}

bool UndoManager::addRecordWithOldFilename(const QString &oldFilename, const QString &newFilename,
                                           qint64 renameDateEpoch, bool isFolder)
{
    std::lock_guard lock(mutex_);
    if (!insert_)
        return false;
    bindPath(insert_, 1, oldFilename);
    bindPath(insert_, 2, newFilename);
    sqlite3_bind_int64(insert_, 3, renameDateEpoch);
    sqlite3_bind_int(insert_, 4, isFolder ? 1 : 0);
    const bool wait = lockedOutEpoch_ != renameDateEpoch;
    if (!wait)
        sqlite3_busy_timeout(db_, 0);
    const int rc = sqlite3_step(insert_);
    if (!wait)
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const bool ok = rc == SQLITE_DONE;
    if ((rc & 0xff) == SQLITE_BUSY)
        lockedOutEpoch_ = renameDateEpoch;
    if (!ok && !insertFailureLogged_) {
        insertFailureLogged_ = true;
        logError(QStringLiteral("Unable to record a rename: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    }
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    return ok;
}

QList<UndoRecordPtr> UndoManager::allRecords()
{
    std::lock_guard lock(mutex_);
    QList<UndoRecordPtr> records;
    if (!db_)
        return records;
    // id breaks ties inside a batch: the latest rename comes first, so a
    // reversal undoes the children of a folder before the folder itself.
    static constexpr char kQuery[] = "SELECT * FROM records ORDER BY rename_date DESC, id DESC LIMIT 500";
    static_assert(kListLimit == 500);
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(db_, kQuery, -1, &query, nullptr) != SQLITE_OK)
        return records;
    const int columns = sqlite3_column_count(query);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names.append(QString::fromUtf8(sqlite3_column_name(query, c)));
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        QVariantMap row;
        for (int c = 0; c < columns; ++c)
            row.insert(names[c], columnValue(query, c));
        records.append(UndoRecord::initWithDict(row));
    }
    sqlite3_finalize(query);
    if (rc != SQLITE_DONE)
        records.clear();
    return records;
}

bool UndoManager::deleteRecordsByIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return true;
    // Only integers reach the text of the statement.
    QStringList numbers;
    numbers.reserve(ids.size());
    for (qint64 id : ids)
        numbers.append(QString::number(id));
    const QByteArray sql = "DELETE FROM records WHERE id in (" + numbers.join(u',').toLatin1() + ")";
    std::lock_guard lock(mutex_);
    return execLocked(sql.constData(), 0, false);
}

bool UndoManager::deleteRecordById(qint64 id)
{
    std::lock_guard lock(mutex_);
    return execLocked("DELETE FROM records WHERE id=(?)", id, true);
}

bool UndoManager::deleteRecordsByRenameDateEpoch(qint64 epoch)
{
    std::lock_guard lock(mutex_);
    return execLocked("DELETE FROM records WHERE rename_date=(?)", epoch, true);
}

bool UndoManager::clearAllData()
{
    std::lock_guard lock(mutex_);
    return execLocked("DELETE FROM records", 0, false);
}

void UndoManager::dbClose()
{
    std::lock_guard lock(mutex_);
    closeLocked();
}

void UndoManager::beginBatch()
{
    std::lock_guard lock(mutex_);
    // Never while the log is unopened (see dbInit).
    if (db_ && (!wal_ || logOpened_))
        sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
}

bool UndoManager::endBatch()
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return true;
    const bool synced = syncLogLocked();
    // The locks go at the first access in normal mode.
    sqlite3_exec(db_, "PRAGMA locking_mode=NORMAL; SELECT 1 FROM records LIMIT 1", nullptr, nullptr, nullptr);
    return synced;
}

// A commit in WAL mode with synchronous=NORMAL is not synced. A checkpoint
// syncs the log before it copies it into the database (and then restarts
// it, so a batch rarely meets a checkpoint of its own); where it cannot copy
// the whole log, one sync of the log makes every commit durable.
bool UndoManager::syncLogLocked()
{
    if (!wal_)
        return true;
    int logFrames = 0;
    int copiedFrames = 0;
    if (sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames) == SQLITE_OK
        && copiedFrames == logFrames)
        return true;
    sqlite3_file *log = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return true; // no log open: nothing written since
    if (log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK)
        return true;
    logError(QStringLiteral("Unable to sync the history database: %1").arg(dbFilePath_));
    return false;
}

void UndoManager::closeLocked()
{
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    insertFailureLogged_ = false;
    wal_ = false;
    logOpened_ = false;
    lockedOutEpoch_.reset();
}

bool UndoManager::execLocked(const char *sql, qint64 boundValue, bool bind)
{
    if (!db_)
        return false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    if (bind)
        sqlite3_bind_int64(statement, 1, boundValue);
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

} // namespace quillon
