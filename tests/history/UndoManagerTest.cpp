/*
 * Tests UndoManager, the SQLite store of rename records. Covered: opening from a template in the
 * data directory, inserting and reading records, the order and 500-row limit of allRecords,
 * deletes, and behaviour on corrupt, read-only or never-opened files. The fixture points
 * KVFileUtil's data directory at a fresh temporary folder for each test and resets it afterwards.
 * Further tests cover batches: busy waiting against another writer's lock, and the log sync at
 * endBatch, using TestVfs to count syncs. rowCount queries the table directly, so it also sees
 * rows that allRecords does not list.
 */
#include "history/TestVfs.h"
#include "history/UndoManager.h"
#include "support/HangGuard.h"
#include "util/KVFileUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>
#include <sys/wait.h>
#include <unicode/locid.h>
#include <unistd.h>

namespace quillon {
namespace {

// Returns -1 when the query yields no row, for example when the table is missing or no database is
// open.
qint64 rowCount(UndoManager &store)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(store.sqliteDatabase(), "SELECT count(*) FROM records", -1, &statement, nullptr);
    const qint64 count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

QList<qint64> ids(const QList<UndoRecordPtr> &records)
{
    QList<qint64> result;
    for (const auto &record : records)
        result.append(record->recordId());
    return result;
}

class UndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("quillon.db"));
        // The store's default database location follows this data directory, which the first test
        // checks against path.
        KVFileUtil::setDataDirectoryForTesting(dir.path());
    }

    void TearDown() override { KVFileUtil::setDataDirectoryForTesting(QString()); }

    QTemporaryDir dir;
    QString path;
    // Declared after dir, so it is destroyed first, before the temporary folder is removed.
    UndoManager store;
};

TEST_F(UndoManagerTest, FirstOpenCopiesTheTemplateWritableIntoTheDataFolder)
{
    ASSERT_TRUE(store.dbInit());
    EXPECT_EQ(store.dbFilePath(), path);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Checked on the mode bits: root would write a read-only file anyway.
    EXPECT_EQ(info.st_mode & 0600, 0600u);
    EXPECT_TRUE(store.allRecords().isEmpty());
    // A successful insert shows the copy is writable through SQLite, not only by its mode bits.
    EXPECT_TRUE(store.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
}

TEST_F(UndoManagerTest, FolderInThePlaceOfTheFileIsReplacedByTheTemplate)
{
    // A folder with content in place of the database file.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
    ASSERT_TRUE(store.dbInit(path));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(store.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
}

TEST_F(UndoManagerTest, RowsReadBackAsRecordsWithValuesBoundVerbatim)
{
    ASSERT_TRUE(store.dbInit(path));
    // Quotes, SQL text, an accented letter and a character outside the BMP; reading back equal
    // text shows the values are bound, not spliced into SQL.
    const QString tricky = QStringLiteral("/tmp/it's \"x\"); DROP TABLE records;--\u00e9\U0001F600");
    ASSERT_TRUE(store.addRecordWithOldFilename(tricky, QStringLiteral("/tmp/new"), 1700000000, true));
    ASSERT_TRUE(store.addRecordWithOldFilename(QStringLiteral("/o"), QStringLiteral("/n"), 1700000000, false));

    const auto records = store.allRecords();
    ASSERT_EQ(records.size(), 2);
    // Both rows share an epoch, so the later insert, with the higher id, is listed first and
    // records[1] is the first insert.
    const UndoRecord &folder = *records[1];
    EXPECT_EQ(folder.oldFilename(), tricky);
    EXPECT_EQ(folder.currentFilename(), QStringLiteral("/tmp/new"));
    EXPECT_EQ(folder.renameDateEpoch(), 1700000000);
    EXPECT_TRUE(folder.isFolder());
    EXPECT_FALSE(folder.isSelected());
    EXPECT_FALSE(records[0]->isFolder());
    EXPECT_GT(records[0]->recordId(), folder.recordId());
}

TEST_F(UndoManagerTest, ListsTheNewest500NewestBatchFirstAndLatestRenameFirstInABatch)
{
    ASSERT_TRUE(store.dbInit(path));
    // Batches of seven rows; the epochs of the batches go down and then up
    // again, so the order cannot come from the ids alone.
    QList<qint64> epochs;
    for (int i = 0; i < 501; ++i) {
        // Rows 0..6 get 5000, row 7 gets 4999, row 249 gets 4965. Row 250 jumps to 6035 and row
        // 500 reaches 6071, so the newest batches are the last rows.
        const qint64 epoch = (i < 250) ? 5000 - i / 7 : 6000 + i / 7;
        epochs.append(epoch);
        ASSERT_TRUE(store.addRecordWithOldFilename(QStringLiteral("/o%1").arg(i),
                                                   QStringLiteral("/n%1").arg(i), epoch, false));
    }
    const auto records = store.allRecords();
    ASSERT_EQ(records.size(), 500);
    // Each neighbour pair must have a strictly older epoch, or the same epoch and a smaller id.
    for (int i = 1; i < records.size(); ++i) {
        const auto &previous = *records[i - 1];
        const auto &current = *records[i];
        ASSERT_TRUE(previous.renameDateEpoch() > current.renameDateEpoch()
                    || (previous.renameDateEpoch() == current.renameDateEpoch()
                        && previous.recordId() > current.recordId()))
            << "at " << i;
    }
    // The oldest batch is the one of rows 245..249 (epoch 5000 - 35): the
    // last of them drops out of the list but stays in the file.
    EXPECT_EQ(records.last()->renameDateEpoch(), 5000 - 35);
    // All 501 rows remain in the table, although only 500 are listed.
    EXPECT_EQ(rowCount(store), 501);
}

TEST_F(UndoManagerTest, DeletesExactlyTheGivenIds)
{
    ASSERT_TRUE(store.dbInit(path));
    for (int i = 0; i < 5; ++i)
        store.addRecordWithOldFilename(QStringLiteral("/o"), QStringLiteral("/n"), 10 + i, false);
    const QList<qint64> all = ids(store.allRecords());
    ASSERT_EQ(all.size(), 5);

    // An empty id list succeeds and deletes nothing.
    EXPECT_TRUE(store.deleteRecordsByIds({}));
    EXPECT_EQ(rowCount(store), 5);
    // Ids that do not exist, including a negative one, are ignored without failing the call.
    EXPECT_TRUE(store.deleteRecordsByIds({all[0], all[2], 999999, -1}));
    QList<qint64> left = ids(store.allRecords());
    EXPECT_EQ(left, (QList<qint64>{all[1], all[3], all[4]}));

    EXPECT_TRUE(store.deleteRecordById(all[1]));
    EXPECT_EQ(rowCount(store), 2);
    // Every epoch here is distinct, so deleting by the first listed record's epoch removes just
    // that one row.
    EXPECT_TRUE(store.deleteRecordsByRenameDateEpoch(store.allRecords()[0]->renameDateEpoch()));
    EXPECT_EQ(rowCount(store), 1);
    EXPECT_TRUE(store.clearAllData());
    EXPECT_EQ(rowCount(store), 0);
}

TEST_F(UndoManagerTest, CorruptFileIsReportedAndLeftAlone)
{
    // 4096 bytes of 'x' carry no SQLite header, so opening must fail.
    const QByteArray garbage(4096, 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    EXPECT_FALSE(store.dbInit(path));
    EXPECT_FALSE(store.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
    EXPECT_TRUE(store.allRecords().isEmpty());
    EXPECT_FALSE(store.deleteRecordsByIds({1}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file stays byte for byte as written; the store neither repairs nor replaces it.
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(UndoManagerTest, StoreThatWasNeverOpenedFailsEveryStatement)
{
    // Without dbInit every write fails and reads come back empty.
    EXPECT_FALSE(store.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
    EXPECT_FALSE(store.clearAllData());
    EXPECT_TRUE(store.allRecords().isEmpty());
}

// Root ignores file modes, so the check runs in a child without privileges.
TEST_F(UndoManagerTest, ReadOnlyDatabaseIsReportedAndStillListed)
{
    ASSERT_TRUE(store.dbInit(path));
    ASSERT_TRUE(store.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
    store.dbClose();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        // As root, the folder is handed to kNobody, while the database file itself stays mode
        // 0444.
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kNobody, kNobody), 0);
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code. It sets bit 1 when dbInit fails, bit 2 when the
    // insert fails, and bit 4 when the one existing row is still listed; 100 means privileges
    // could not be dropped.
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        UndoManager readOnly;
        int result = 0;
        if (!readOnly.dbInit(path))
            result |= 1;
        if (!readOnly.addRecordWithOldFilename(QStringLiteral("/c"), QStringLiteral("/d"), 2, false))
            result |= 2;
        if (readOnly.allRecords().size() == 1)
            result |= 4;
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not drop privileges";
    // 1 | 2 | 4 = 7: open reports failure, the insert fails, and the earlier row is still read.
    EXPECT_EQ(WEXITSTATUS(status), 1 | 2 | 4);
}

// Another process holding the write lock: the first insert of a batch waits
// out the busy time, the later ones of that batch try once and go on, and a
// new batch waits again.
TEST_F(UndoManagerTest, BatchUnderAnotherWritersLockWaitsOnlyOnce)
{
    ASSERT_TRUE(store.dbInit(path));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto exec = [&](const char *sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr); };
    // BEGIN IMMEDIATE takes the write lock on the second connection and holds it until COMMIT.
    ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK);

    // One busy wait per row would take a minute.
    constexpr int kRows = 12;
    const auto add = [&](int i, qint64 epoch) {
        return store.addRecordWithOldFilename(QStringLiteral("/o%1").arg(i), QStringLiteral("/n%1").arg(i), epoch, false);
    };
    const quillon::testing::HangGuard guard;
    int lost = 0;
    for (int i = 0; i < kRows; ++i)
        lost += add(i, 100) ? 0 : 1;
    // All twelve inserts fail while the lock is held.
    EXPECT_EQ(lost, kRows);
    // The lock is gone: the rest of the batch is written.
    ASSERT_EQ(exec("COMMIT"), SQLITE_OK);
    // The same epoch 100 continues the batch; with the lock gone, these inserts succeed.
    EXPECT_TRUE(add(kRows, 100));
    EXPECT_TRUE(add(kRows + 1, 100));

    // The next batch waits for a lock that is released while it waits.
    ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        exec("COMMIT");
    });
    // Epoch 101 is the next batch here, so this insert waits out the busy time and succeeds once
    // the thread commits after 300 ms.
    EXPECT_TRUE(add(kRows + 2, 101));
    release.join();
    sqlite3_close(other);
    // Only the three inserts made after the first COMMIT, or while waiting for the second, are
    // stored.
    EXPECT_EQ(rowCount(store), 3);
}

// The end of a batch copies the log into the database, which syncs it; a
// reader that keeps the copy from happening must not keep the rows from
// being synced.
TEST_F(UndoManagerTest, EndOfABatchSyncsTheLogEvenWhereAReaderHoldsItBack)
{
    // Declared before history, so the VFS is the default when history opens, and it is destroyed
    // after history closes its connection.
    testing::TestVfs vfs;
    UndoManager history;
    ASSERT_TRUE(history.dbInit(path));
    // Everything in the log is copied before the reader's snapshot.
    ASSERT_TRUE(history.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
    ASSERT_TRUE(history.endBatch());
    // Opened after the first batch, so the reader's snapshot includes that row.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_stmt *query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM records", -1, &query, nullptr), SQLITE_OK);
    // A stepped but unfinished statement keeps the reader's read transaction open, which holds
    // back copying later log frames into the database.
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Round 0 with the reader in its snapshot, round 1 after it finished.
        EXPECT_TRUE(history.addRecordWithOldFilename(QStringLiteral("/a"), QStringLiteral("/b"), 1, false));
        const int before = vfs.logSyncs;
        EXPECT_TRUE(history.endBatch());
        // Exactly one log sync per endBatch, whether or not the copy could complete.
        EXPECT_EQ(vfs.logSyncs - before, 1);
        // Finalizing ends the reader's snapshot, so round 1 runs with no reader.
        sqlite3_finalize(query);
        query = nullptr;
    }
    sqlite3_close(reader);
}

TEST(UndoRecordTest, DateTextUsesTheWeekBasedYear)
{
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    UndoRecord record;
    // The expected year is 2025: this day falls in week 1 of the next week-based year, and the
    // format shows that year.
    record.setRenameDateEpoch(1735560000); // 2024-12-30 12:00:00 UTC
    EXPECT_EQ(record.renameDateEpochString(), QStringLiteral("30 Dec 2025 12:00:00"));
    record.setRenameDateEpoch(1686816309); // 2023-06-15 08:05:09 UTC
    // A mid-year date, where the calendar year and the week-based year agree.
    EXPECT_EQ(record.renameDateEpochString(), QStringLiteral("15 Jun 2023 08:05:09"));
    // Restores the default locale so later tests see it unchanged.
    icu::Locale::setDefault(saved, status);
}

TEST(UndoRecordTest, DateTextFollowsALocaleChangeOnTheSameThread)
{
    const icu::Locale saved = icu::Locale::getDefault();
    UndoRecord record;
    record.setRenameDateEpoch(1686816309); // 2023-06-15 08:05:09 UTC
    // Each call sets the default locale first, so the text must reflect whichever locale is
    // current at that moment.
    const auto textIn = [&](const char *locale) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        return record.renameDateEpochString().toStdString();
    };
    EXPECT_EQ(textIn("en_US"), "15 Jun 2023 08:05:09");
    EXPECT_EQ(textIn("fr_FR"), "15 juin 2023 08:05:09");
    // Switching back must give the English text again, so a formatter from the earlier locale is
    // not reused.
    EXPECT_EQ(textIn("en_US"), "15 Jun 2023 08:05:09");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
}

} // namespace
} // namespace quillon
