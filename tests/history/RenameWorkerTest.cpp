/*
 * Checks RenameWorker::renameFile and the moveNoReplaceWithoutFlag fallback on a real folder "f"
 * inside a temporary directory, with an UndoManager store on a database beside it. renameFile
 * returns an empty string on success, or otherwise a message naming both items and the cause. It
 * writes a row only when its fifth argument is true, and sets its optional out-flag when the row
 * is lost. HookedWorker overrides moveItem to log each move and to fail chosen ones. Hard links
 * make two names reach one item, so the case-only path through a temporary name and its rollback
 * can be seen. The last test covers names whose bytes are not UTF-8.
 */
#include "util/NoReplaceMove.h"
#include "history/RenameWorker.h"
#include "history/UndoManager.h"
#include "platform/FileNameCodec.h"
#include "support/RemoveTreeBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace quillon {
namespace {

class RenameWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(store.dbInit(dir.filePath(QStringLiteral("quillon.db"))));
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("f"))));
    }

    // Builds a path inside "f"; every item in these tests lives there.
    QString at(const QString &name) const { return dir.filePath(QStringLiteral("f/") + name); }

    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(at(name));
        // A missing file reads as "<missing>", so it compares unequal to any content a test wrote.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList entries() const
    {
        // Sorted by name and including hidden and system entries, so a stray temporary item would
        // show up.
        return QDir(dir.filePath(QStringLiteral("f"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                                 QDir::Name);
    }

    QTemporaryDir dir;
    UndoManager store;
};

TEST_F(RenameWorkerTest, MovesAndRecordsOnlyInUndoMode)
{
    writeFile(QStringLiteral("a.txt"), "A");
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("dir/child"))));
    RenameWorker worker(store);
    bool lost = true;

    EXPECT_EQ(worker.renameFile(at("a.txt"), at("b.txt"), 42, false, true, &lost), QString());
    EXPECT_FALSE(lost);
    EXPECT_EQ(worker.renameFile(at("dir"), at("folder"), 42, true, true), QString());
    // Fifth argument false: the file moves but no row is written, which is why only two rows
    // exist.
    EXPECT_EQ(worker.renameFile(at("b.txt"), at("c.txt"), 43, false, false), QString());

    EXPECT_EQ(entries(), (QStringList{"c.txt", "folder"}));
    EXPECT_EQ(readFile("c.txt"), "A");
    EXPECT_TRUE(QFileInfo(at("folder/child")).isDir());
    const auto records = store.allRecords();
    ASSERT_EQ(records.size(), 2);
    // Rows come back newest first, so the folder row is index 0.
    EXPECT_EQ(records[0]->oldFilename(), at("dir"));
    EXPECT_EQ(records[0]->currentFilename(), at("folder"));
    EXPECT_TRUE(records[0]->isFolder());
    EXPECT_EQ(records[1]->oldFilename(), at("a.txt"));
    EXPECT_EQ(records[1]->currentFilename(), at("b.txt"));
    EXPECT_EQ(records[1]->renameDateEpoch(), 42);
    EXPECT_FALSE(records[1]->isFolder());
}

TEST_F(RenameWorkerTest, LostHistoryRowIsReportedButTheMoveStands)
{
    writeFile(QStringLiteral("a"), "A");
    // Never opened, so the row write fails while the move itself goes ahead.
    UndoManager closed;
    RenameWorker worker(closed);
    bool lost = false;
    EXPECT_EQ(worker.renameFile(at("a"), at("b"), 1, false, true, &lost), QString());
    EXPECT_TRUE(lost);
    EXPECT_EQ(entries(), QStringList{"b"});
}

// Each destination is taken; both move paths must refuse and keep both items.
struct Occupied
{
    const char *name;
    bool sourceIsFolder;
    bool destinationIsFolder;
};

// A plain rename replaces a file with a file and an empty folder with a folder. Folder
// destinations are therefore left empty, so the refusal is tested where rename would overwrite.
const Occupied kOccupied[] = {
    {"file onto file", false, false},
    {"file onto empty folder", false, true},
    {"folder onto empty folder", true, true},
    {"folder onto file", true, false},
};

class OccupiedDestination : public RenameWorkerTest
{
protected:
    void make(const Occupied &c)
    {
        if (c.sourceIsFolder)
            ASSERT_TRUE(QDir().mkpath(at("src/inner")));
        else
            writeFile(QStringLiteral("src"), "source");
        if (c.destinationIsFolder)
            ASSERT_TRUE(QDir().mkdir(at("dst")));
        else
            writeFile(QStringLiteral("dst"), "destination");
    }

    // Each name is removed both as a folder and as a file; the call that does not fit the kind
    // just fails.
    void clear()
    {
        for (const char *name : {"src", "dst"}) {
            QDir(at(name)).removeRecursively();
            QFile::remove(at(name));
        }
    }

    void expectBothIntact(const Occupied &c)
    {
        EXPECT_EQ(entries(), (QStringList{"dst", "src"}));
        if (c.sourceIsFolder)
            EXPECT_TRUE(QFileInfo(at("src/inner")).isDir());
        else
            EXPECT_EQ(readFile("src"), "source");
        if (c.destinationIsFolder)
            EXPECT_TRUE(QDir(at("dst")).isEmpty());
        else
            EXPECT_EQ(readFile("dst"), "destination");
    }
};

TEST_F(OccupiedDestination, WorkerFailsWithAClearMessageAndWritesNoRow)
{
    RenameWorker worker(store);
    for (const Occupied &c : kOccupied) {
        SCOPED_TRACE(c.name);
        make(c);
        const QString message = worker.renameFile(at("src"), at("dst"), 1, c.sourceIsFolder, true);
        // One message for all four cases: the base names of both items and the cause.
        EXPECT_EQ(message, QStringLiteral("\"src\" could not be renamed to \"dst\": an item with that name already exists."));
        expectBothIntact(c);
        clear();
    }
    EXPECT_TRUE(store.allRecords().isEmpty());
}

TEST_F(OccupiedDestination, FallbackWithoutTheFlagRefusesToo)
{
    for (const Occupied &c : kOccupied) {
        SCOPED_TRACE(c.name);
        make(c);
        // The fallback reports the errno value, here EEXIST, rather than a message.
        EXPECT_EQ(moveNoReplaceWithoutFlag(QFile::encodeName(at("src")), QFile::encodeName(at("dst"))), EEXIST);
        expectBothIntact(c);
        clear();
    }
}

TEST_F(RenameWorkerTest, FallbackWithoutTheFlagMovesFilesFoldersAndLinks)
{
    writeFile(QStringLiteral("a"), "A");
    ASSERT_TRUE(QDir().mkpath(at("d/inner")));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(at("link")).constData()), 0);
    const auto move = [&](const char *from, const char *to) {
        return moveNoReplaceWithoutFlag(QFile::encodeName(at(from)), QFile::encodeName(at(to)));
    };
    EXPECT_EQ(move("a", "b"), 0);
    EXPECT_EQ(move("d", "e"), 0);
    EXPECT_EQ(move("link", "link2"), 0);
    // A missing parent folder gives ENOENT, for a file and a folder alike.
    EXPECT_EQ(move("b", "gone/b"), ENOENT);
    EXPECT_EQ(move("e", "gone/e"), ENOENT);
    // Moving a folder into its own subtree gives EINVAL and leaves it in place.
    EXPECT_EQ(move("e", "e/inner/e"), EINVAL);
    EXPECT_EQ(entries(), (QStringList{"b", "e", "link2"}));
    EXPECT_EQ(readFile("b"), "A");
    EXPECT_TRUE(QDir(at("e/inner")).isEmpty());
    // The link itself moved and still points at "nowhere", resolved in the same folder.
    EXPECT_EQ(QFileInfo(at("link2")).symLinkTarget(), QFileInfo(at("nowhere")).absoluteFilePath());
}

TEST_F(RenameWorkerTest, FailuresNameTheCauseAndMoveNothing)
{
    writeFile(QStringLiteral("a.txt"), "A");
    RenameWorker worker(store);
    // The message uses the base names of the two items but the full path of the missing folder.
    EXPECT_EQ(worker.renameFile(at("a.txt"), at("gone/b.txt"), 1, false, true),
              QStringLiteral("\"a.txt\" could not be renamed to \"b.txt\": the folder \"%1\" does not exist.")
                  .arg(at("gone")));
    EXPECT_EQ(worker.renameFile(at("missing"), at("b.txt"), 1, false, true),
              QStringLiteral("\"missing\" could not be renamed to \"b.txt\": the item no longer exists."));
    // A NUL in the new name must not cut the path short ("b").
    const QString withNul = at("b") + QChar(u'\0') + QStringLiteral("c");
    EXPECT_TRUE(worker.renameFile(at("a.txt"), withNul, 1, false, true)
                    .endsWith(QStringLiteral("the name holds a character that file names cannot hold.")));
    // After the three failures "a.txt" is still the only entry and no row exists.
    EXPECT_EQ(entries(), QStringList{"a.txt"});
    EXPECT_TRUE(store.allRecords().isEmpty());
}

TEST_F(RenameWorkerTest, CaseOnlyRenameOnACaseSensitiveVolumeIsOneMove)
{
    writeFile(QStringLiteral("a.txt"), "A");
    RenameWorker worker(store);
    // On a case-sensitive volume "A.TXT" is a free name, so one direct move does it and writes one
    // row.
    EXPECT_EQ(worker.renameFile(at("a.txt"), at("A.TXT"), 1, false, true), QString());
    EXPECT_EQ(entries(), QStringList{"A.TXT"});
    EXPECT_EQ(store.allRecords().size(), 1);
}

// A hard link "A.TXT" of "a.txt" makes both names reach one item, as on a
// volume that ignores case. The hook records every move and can drop the
// alias once the item has left "a.txt" (as the case-insensitive volume
// would) or fail a chosen move.
class HookedWorker : public RenameWorker
{
public:
    using RenameWorker::RenameWorker;
    // Returns an errno value to fail the move without touching the disk, or 0 to let the real move
    // run.
    std::function<int(const QString &, const QString &)> before;
    // Holds every move asked for, including those the hook failed.
    QList<QPair<QString, QString>> moves;

protected:
    int moveItem(const QString &from, const QString &to) override
    {
        moves.append({from, to});
        if (before)
            if (const int error = before(from, to))
                return error;
        return RenameWorker::moveItem(from, to);
    }
};

class CaseOnlyOnSameItem : public RenameWorkerTest
{
protected:
    void SetUp() override
    {
        RenameWorkerTest::SetUp();
        writeFile(QStringLiteral("a.txt"), "A");
        // Both names now reach the same item, so "A.TXT" looks taken to any move into it.
        ASSERT_EQ(::link(QFile::encodeName(at("a.txt")).constData(), QFile::encodeName(at("A.TXT")).constData()), 0);
    }

    bool isTemporaryName(const QString &path) const
    {
        // A temporary name is "a.txt" followed by 16 letters or digits, in the same folder.
        static const QRegularExpression pattern(QStringLiteral("^a\\.txt[A-Za-z0-9]{16}$"));
        return path.startsWith(at(QString())) && pattern.match(path.mid(at(QString()).size())).hasMatch();
    }
};

TEST_F(CaseOnlyOnSameItem, GoesThroughATemporaryNameBesideTheItem)
{
    HookedWorker worker(store);
    // Once the item leaves "a.txt" for any name other than "A.TXT", the alias is dropped, as a
    // case-insensitive volume would drop it.
    worker.before = [&](const QString &from, const QString &to) {
        if (from == at("a.txt") && to != at("A.TXT"))
            ::unlink(QFile::encodeName(at("A.TXT")).constData());
        return 0;
    };
    EXPECT_EQ(worker.renameFile(at("a.txt"), at("A.TXT"), 1, false, true), QString());
    ASSERT_EQ(worker.moves.size(), 3);
    // The second move takes the item to a temporary name and the third brings it to "A.TXT"; the
    // one row records the old name "a.txt".
    EXPECT_EQ(worker.moves[1].first, at("a.txt"));
    EXPECT_TRUE(isTemporaryName(worker.moves[1].second));
    EXPECT_EQ(worker.moves[2], qMakePair(worker.moves[1].second, at("A.TXT")));
    EXPECT_EQ(entries(), QStringList{"A.TXT"});
    EXPECT_EQ(readFile("A.TXT"), "A");
    ASSERT_EQ(store.allRecords().size(), 1);
    EXPECT_EQ(store.allRecords()[0]->oldFilename(), at("a.txt"));
}

TEST_F(CaseOnlyOnSameItem, FailedSecondMoveRollsBack)
{
    // Both names stay: the second move finds "A.TXT" taken.
    HookedWorker worker(store);
    // Without the hook "A.TXT" stays, so the move from the temporary name finds it taken.
    EXPECT_EQ(worker.renameFile(at("a.txt"), at("A.TXT"), 1, false, true),
              QStringLiteral("\"a.txt\" could not be renamed to \"A.TXT\": an item with that name already exists."));
    ASSERT_EQ(worker.moves.size(), 4);
    // The fourth move returns the item from the temporary name to "a.txt", so both names remain
    // and no row is written.
    EXPECT_EQ(worker.moves[3], qMakePair(worker.moves[1].second, at("a.txt")));
    EXPECT_EQ(entries(), (QStringList{"A.TXT", "a.txt"}));
    EXPECT_TRUE(store.allRecords().isEmpty());
}

TEST_F(CaseOnlyOnSameItem, FailedRollBackSaysWhereTheItemIs)
{
    HookedWorker worker(store);
    worker.before = [&](const QString &from, const QString &to) {
        // Only the move back from the temporary name to "a.txt" fails, with EACCES.
        return isTemporaryName(from) && to == at("a.txt") ? EACCES : 0;
    };
    const QString message = worker.renameFile(at("a.txt"), at("A.TXT"), 1, false, true);
    ASSERT_EQ(worker.moves.size(), 4);
    const QString temporary = worker.moves[1].second;
    // The message names the temporary name as the source and gives the full path where the item
    // now is.
    EXPECT_EQ(message, QStringLiteral("\"%1\" could not be renamed to \"a.txt\": permission denied. "
                                      "The item is now at \"%2\".")
                           .arg(temporary.mid(at(QString()).size()), temporary));
    EXPECT_TRUE(QFileInfo::exists(temporary));
    EXPECT_EQ(readFile(temporary.mid(at(QString()).size())), "A");
    EXPECT_TRUE(store.allRecords().isEmpty());
}

// The temporary name must stay within the name limit (255 bytes here) and
// is cut on a character boundary.
TEST_F(RenameWorkerTest, CaseOnlyRenameOfALongNameKeepsTheTemporaryNameWithinTheLimit)
{
    const struct
    {
        // Worked numbers, with a 16-character tail: 235 "a" plus ".txt" is 239 bytes, and 239 + 16
        // = 255 fits; 240 + 16 = 256 does not, so the name is shortened. 122 two-byte letters give
        // 248 bytes and 61 four-byte characters plus "a.txt" give 249, both shortened.
        const char *name;
        QString from;
        bool shortened;
    } cases[] = {
        {"239 bytes", QString(235, u'a') + QStringLiteral(".txt"), false},
        {"240 bytes", QString(236, u'a') + QStringLiteral(".txt"), true},
        {"255 bytes", QString(251, u'a') + QStringLiteral(".txt"), true},
        {"two-byte letters", QString(122, u'\u00e9') + QStringLiteral(".txt"), true},
        {"four-byte characters", QString::fromUtf8("\xF0\x9F\x98\x80").repeated(61) + QStringLiteral("a.txt"), true},
    };
    static const QRegularExpression randomTail(QStringLiteral("[A-Za-z0-9]{16}$"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString to = c.from.toUpper();
        // Guards the case data: a name with nothing to upper-case would not test the case-only
        // path.
        ASSERT_NE(to, c.from);
        writeFile(c.from, "A");
        ASSERT_EQ(::link(QFile::encodeName(at(c.from)).constData(), QFile::encodeName(at(to)).constData()), 0);
        HookedWorker worker(store);
        // As above, the alias is dropped once the item leaves its first name.
        worker.before = [&](const QString &from, const QString &next) {
            if (from == at(c.from) && next != at(to))
                ::unlink(QFile::encodeName(at(to)).constData());
            return 0;
        };
        EXPECT_EQ(worker.renameFile(at(c.from), at(to), 1, false, true).toStdString(), "");
        EXPECT_EQ(entries(), QStringList{to});
        EXPECT_EQ(readFile(to), "A");

        ASSERT_EQ(worker.moves.size(), 3);
        const QString temporary = worker.moves[1].second.mid(at(QString()).size());
        const QByteArray bytes = QFile::encodeName(temporary);
        EXPECT_LE(bytes.size(), 255);
        // The shortened name must decode to exactly the same text, so no multi-byte character was
        // split.
        EXPECT_EQ(QString::fromUtf8(bytes), temporary);
        EXPECT_FALSE(temporary.contains(QChar::ReplacementCharacter));
        ASSERT_TRUE(randomTail.match(temporary).hasMatch());
        const QString kept = temporary.chopped(RenameWorker::kTemporarySuffixLength);
        EXPECT_TRUE(c.from.startsWith(kept));
        if (c.shortened) {
            // Not a character more would have fitted.
            const qsizetype next = kept.size() + (c.from.at(kept.size()).isHighSurrogate() ? 2 : 1);
            EXPECT_GT(QFile::encodeName(c.from.left(next)).size() + RenameWorker::kTemporarySuffixLength, 255);
        } else
            EXPECT_EQ(kept, c.from);
        // Removed so the next case starts with an empty folder; the row stays.
        QFile::remove(at(to));
    }
    // One row for each case, since each case-only rename succeeded.
    EXPECT_EQ(store.allRecords().size(), std::size(cases));
}

// Names as bytes: the item reached is the one whose bytes the path holds;
// a text that no bytes spell faithfully is refused before anything moves.
TEST_F(RenameWorkerTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("f")));
    // The two names differ only in the bytes after "a", and each file holds its own name as
    // content, so a read shows which item a path reached.
    for (const QByteArray &name : {QByteArray("a\xff.txt"), QByteArray("a\xef\xbf\xbd.txt")}) {
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, name.constData(), size_t(name.size())), name.size());
        ::close(fd);
    }
    auto contentAt = [&](const QByteArray &name) {
        QFile file;
        const int fd = ::open((folder + '/' + name).constData(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? file.readAll()
                                                                                           : QByteArray("<missing>");
    };
    // The path is decoded from the raw bytes; the rename from it below must reach the first file
    // and not its neighbour.
    const QString invalid = fileNameDecode(folder + "/a\xff.txt");
    RenameWorker worker(store);

    const struct
    {
        QString from, to;
    } refused[] = {
        {invalid, fileNameDecode(folder) + u"/caf\xDCC3\xDCA9.txt"_qs}, // escapes that spell "é"
        {invalid, fileNameDecode(folder) + u"/b\xD800.txt"_qs},
        {fileNameDecode(folder) + u"/a\xDC10.txt"_qs, at(u"b.txt"_qs)},
    };
    // Each refused text must fail with "not valid UTF-8" before any move, and the message must
    // hold no surrogate code unit.
    for (const auto &r : refused) {
        const QString message = worker.renameFile(r.from, r.to, 42, false, true);
        EXPECT_TRUE(message.contains(u"not valid UTF-8"_qs)) << message.toStdString();
        EXPECT_FALSE(std::any_of(message.begin(), message.end(), [](QChar c) { return c.isSurrogate(); })) << message.toStdString();
    }
    // After the refusals both files still hold their own names and no row exists.
    EXPECT_EQ(contentAt("a\xff.txt"), "a\xff.txt");
    EXPECT_EQ(contentAt("a\xef\xbf\xbd.txt"), "a\xef\xbf\xbd.txt");
    EXPECT_TRUE(store.allRecords().isEmpty());

    EXPECT_EQ(worker.renameFile(invalid, fileNameDecode(folder + "/b\xfe.txt"), 42, false, true), QString());
    // The content followed the move, and the neighbour was not touched.
    EXPECT_EQ(contentAt("b\xfe.txt"), "a\xff.txt");
    EXPECT_EQ(contentAt("a\xef\xbf\xbd.txt"), "a\xef\xbf\xbd.txt");
    EXPECT_EQ(contentAt("a\xff.txt"), "<missing>");

    // The row holds the bytes themselves and reads back as the same paths.
    sqlite3_stmt *statement = nullptr;
    // Reading the columns as raw text shows the row stores the path bytes themselves.
    ASSERT_EQ(sqlite3_prepare_v2(store.sqliteDatabase(), "SELECT old_filename, new_filename FROM records", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))), folder + "/a\xff.txt");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))), folder + "/b\xfe.txt");
    sqlite3_finalize(statement);
    const auto records = store.allRecords();
    ASSERT_EQ(records.size(), 1);
    // Read back through the store, the old path equals the decoded text and the new path encodes
    // to the same bytes.
    EXPECT_EQ(records[0]->oldFilename(), invalid);
    EXPECT_EQ(fileNameEncode(records[0]->currentFilename()), folder + "/b\xfe.txt");

    // Moving back with the fifth argument false writes no row; the bytes of the original name come
    // back exactly.
    EXPECT_EQ(worker.renameFile(records[0]->currentFilename(), records[0]->oldFilename(), 43, false, false), QString());
    EXPECT_EQ(contentAt("a\xff.txt"), "a\xff.txt");
    EXPECT_EQ(contentAt("a\xef\xbf\xbd.txt"), "a\xef\xbf\xbd.txt");
    // The folder is emptied through byte paths before the temporary directory is removed.
    testing::removeTreeContentsByBytes(dir.path());
}

} // namespace
} // namespace quillon
