/*
 * End-to-end check that file names holding bytes that are not valid UTF-8 survive adding,
 * previewing, renaming and reversing through the main window. Each case writes three such files,
 * plus optional padding files, each holding its own name as content. It adds the folder and
 * installs an append-text or regex rule, then checks each item's planned state and destination. It
 * then renames and compares the folder byte for byte with the expected map, and checks the history
 * records. Finally it reverses the batch from the history window and expects the original folder.
 * POSIX calls read and write the directory, so names are handled as bytes and never decoded.
 */
#include "RulesAreaFixture.h"
#include "engine/rules/RenamingRuleAddText.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "history/gui/ModalCloser.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/MyCustomTableView.h"
#include "mainwindow/ToolbarController.h"
#include "platform/FileNameCodec.h"
#include "rulelist/RepoTableViewController.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"
#include "support/RemoveTreeBytes.h"

#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace quillon::testing {
namespace {

// Names as the disk holds them, each mapped to its file's content; every
// file holds the name it was made with, so a move shows which file went where.
using Folder = std::map<QByteArray, QByteArray>;

// Lists a directory as raw name bytes mapped to up to 256 bytes of each file's content. A file
// that cannot be opened or read is recorded as "<unreadable>", so it still appears in the map. A
// folder that cannot be opened fails the expectation and yields an empty map.
Folder folderContents(const QByteArray &folder)
{
    Folder out;
    DIR *dir = ::opendir(folder.constData());
    EXPECT_NE(dir, nullptr);
    if (!dir)
        return out;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // One read of at most 256 bytes is enough here, because every file holds only a short
        // name.
        const int fd = ::open((folder + '/' + name).constData(), O_RDONLY | O_CLOEXEC);
        char buffer[256];
        const ssize_t got = fd >= 0 ? ::read(fd, buffer, sizeof buffer) : -1;
        if (fd >= 0)
            ::close(fd);
        out[name] = got >= 0 ? QByteArray(buffer, got) : QByteArray("<unreadable>");
    }
    ::closedir(dir);
    return out;
}

void writeFile(const QByteArray &path, const QByteArray &content)
{
    // O_EXCL makes creation fail if the name already exists, so a clash between test names fails
    // the assertion instead of overwriting a file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Prints one "name <- content" line per entry in the map's byte order. Names and contents are
// percent-encoded with '/' and '.' left as they are, so a failed comparison shows the bytes
// readably and diffs line by line. For example, kInvalid prints as "a%FF.txt".
std::string shown(const Folder &folder)
{
    std::string out;
    for (const auto &[name, content] : folder)
        out += name.toPercentEncoding("/.").toStdString() + " <- " + content.toPercentEncoding("/.").toStdString() + "\n";
    return out;
}

// A lone 0xff byte is never valid UTF-8.
const QByteArray kInvalid = "a\xff.txt";
// 0xe9 followed by '.' is not a valid UTF-8 sequence, so this name is invalid as well.
const QByteArray kLatin1 = "caf\xe9.txt";
// This name is a valid twin: it holds the replacement character that the invalid names display as.
const QByteArray kTwin = "a\xef\xbf\xbd.txt"; // valid UTF-8: U+FFFD

// AppendText appends "_x" to every name. ReplaceNonUtf8 replaces matches of \p{Cs} (surrogate code
// points) with "-". The expected names show each invalid byte replaced, while the valid twin is
// left alone.
enum class Rule { AppendText, ReplaceNonUtf8 };

struct Case
{
    // Listed names beside the three: a folder of 32 or more is answered
    // from one listing of it, a smaller one by a look at each path.
    int padding;
    Rule rule;
    // New names of the three, in their order above; empty: not moved.
    QByteArray invalidTo, latin1To, twinTo;
};

class NameBytesEndToEndTest : public RenameWindowTest, public ::testing::WithParamInterface<Case>
{
protected:
    // The window's teardown runs first, then a byte-based removal empties the tree, because its
    // entries have names that are not valid UTF-8.
    void TearDown() override
    {
        RenameWindowTest::TearDown();
        removeTreeContentsByBytes(tree.path());
    }

};

TEST_P(NameBytesEndToEndTest, AddPassRenameAndReverseReachTheListedFileOnly)
{
    const Case &c = GetParam();
    const QByteArray folder = QFile::encodeName(tree.path()) + "/names";
    // mkdir failing means the folder already exists, which would mix in stale entries; the
    // assertion stops the case.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const QByteArray &name : {kInvalid, kLatin1, kTwin})
        writeFile(folder + '/' + name, name);
    for (int i = 0; i < c.padding; ++i) {
        const QByteArray name = "pad" + QByteArray::number(i) + ".txt";
        writeFile(folder + '/' + name, name);
    }
    // Snapshot taken before anything is added; the reversal must restore exactly this map.
    const Folder original = folderContents(folder);

    // Add: every item names its own file, and the list shows it readably.
    window->toolbarController()->filesAddModePopUpButton()->setCurrentIndex(int(FilesAddMode::FilesInFolders));
    ASSERT_TRUE(addPathsAndWait({QFile::decodeName(folder)}));
    ASSERT_EQ(files()->files().size(), 3 + c.padding);
    std::map<QByteArray, FilePtr> items;
    for (const FilePtr &file : files()->files())
        items[fileNameEncode(file->resourceUrlPath())] = file;
    for (const QByteArray &name : {kInvalid, kLatin1, kTwin})
        ASSERT_EQ(items.count(folder + '/' + name), 1u) << name.toPercentEncoding().toStdString();
    QAbstractItemModel *model = files()->tableView()->model();
    QStringList shownNames;
    for (int row = 0; row < model->rowCount(); ++row)
        shownNames.append(model->index(row, 0).data().toString());
    EXPECT_EQ(shownNames.count(u"a\uFFFD.txt"_qs), 2);
    EXPECT_EQ(shownNames.count(u"caf\uFFFD.txt"_qs), 1);
    // The displayed text must contain no surrogate code units, whatever the name's bytes are.
    for (const QString &name : shownNames)
        EXPECT_FALSE(std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); })) << name.toStdString();

    // Pass: all present; the new names the rule gives.
    std::unique_ptr<QMimeData> data(RepoTableViewController::mimeDataForRepoIds(
        {c.rule == Rule::AppendText ? u"AddText"_qs : u"RegEx"_qs}));
    // The rule is dropped at row 0 from mime data built from its repository id.
    ASSERT_TRUE(rules->acceptDrop(data.get(), Qt::CopyAction, 0, false));
    RenamingRule &rule = *rules->rules()[0];
    if (c.rule == Rule::AppendText) {
        rule.setOptionAt(RenamingRuleAddText::InsertText, QVariant::fromValue(AttributedString("_x")));
    } else {
        rule.setOptionAt(RenamingRuleRegEx::CustomReplaceText, QVariant::fromValue(AttributedString(u"\\p{Cs}"_qs)));
        rule.setOptionAt(RenamingRuleRegEx::CustomWithText, QVariant::fromValue(AttributedString("-")));
    }
    // Setting the rule's options must not change the item list.
    ASSERT_EQ(files()->files().size(), 3 + c.padding);
    const std::pair<QByteArray, QByteArray> moves[] = {{kInvalid, c.invalidTo}, {kLatin1, c.latin1To}, {kTwin, c.twinTo}};
    // An empty target means the rule leaves that name unchanged, so the item is SkippedSameName.
    // Otherwise the item is Ready, and its destination, as bytes, is folder/to.
    for (const auto &[from, to] : moves) {
        const File &item = *items[folder + '/' + from];
        if (to.isEmpty()) {
            EXPECT_EQ(item.renamingState(), RenamingState::SkippedSameName) << from.toPercentEncoding().toStdString();
        } else {
            EXPECT_EQ(item.renamingState(), RenamingState::Ready) << from.toPercentEncoding().toStdString();
            EXPECT_EQ(fileNameEncode(item.destinationPath()), folder + '/' + to) << from.toPercentEncoding().toStdString();
        }
    }

    // Rename: each moved file is the one listed; nothing else changes.
    Folder renamed = original;
    for (const auto &[from, to] : moves) {
        if (!to.isEmpty()) {
            renamed.erase(from);
            renamed[to] = from;
        }
    }
    if (c.rule == Rule::AppendText) {
        for (int i = 0; i < c.padding; ++i) {
            const QByteArray name = "pad" + QByteArray::number(i);
            renamed.erase(name + ".txt");
            renamed[name + "_x.txt"] = name + ".txt";
        }
    }
    // Collects the logs and alerts of the modal windows that open while it is alive, here during
    // the rename and the reversal.
    ModalCloser modals;
    QSignalSpy done(files(), &FilesTableViewController::renameFinished);
    action(ToolbarController::kRenameItemIdentifier)->trigger();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(shown(folderContents(folder)), shown(renamed));
    // The rename opens exactly one log, and that log must not mention errors.
    ASSERT_EQ(modals.logs.size(), 1);
    EXPECT_FALSE(modals.logs[0].contains(u"errors"_qs)) << modals.logs[0].toStdString();

    // The history rows carry the true bytes.
    std::map<QByteArray, QByteArray> rows;
    // Maps each history record's old path bytes to its current path bytes.
    for (const UndoRecordPtr &record : UndoManager::sharedManager().allRecords())
        rows[fileNameEncode(record->oldFilename())] = fileNameEncode(record->currentFilename());
    for (const auto &[from, to] : moves) {
        if (!to.isEmpty()) {
            EXPECT_EQ(rows[folder + '/' + from], folder + '/' + to) << from.toPercentEncoding().toStdString();
        }
    }
    // Entries whose name differs from their content are the files that moved, and there must be
    // one history record for each. With 40 padding files in append mode that is 43 records; in
    // regex mode it is 2.
    size_t moved = 0;
    for (const auto &[name, content] : renamed)
        moved += name != content;
    EXPECT_EQ(rows.size(), moved);

    // Reverse the batch from the history: the folder is as it was.
    bool reversed = false;
    // For the history window, the handler selects the last renamed files and reverses them. The
    // spy is created before the click, so the reversalFinished signal cannot be missed. Every
    // modal is closed afterwards, whatever it is.
    answerNextModal([&](QWidget *modal) {
        if (auto *history = qobject_cast<UndoManagerWindowController *>(modal)) {
            history->findChild<QPushButton *>("selectLastRenamedFilesBtn")->click();
            QSignalSpy finished(history, &UndoManagerWindowController::reversalFinished);
            history->findChild<QPushButton *>("reverseSelectedBtn")->click();
            reversed = finished.wait(30000);
        }
        modal->close();
    });
    action("undoManagerMenuItem")->trigger();
    EXPECT_TRUE(reversed);
    EXPECT_EQ(shown(folderContents(folder)), shown(original));
    // The reversal adds the second log, which again must not mention errors.
    ASSERT_EQ(modals.logs.size(), 2);
    EXPECT_FALSE(modals.logs[1].contains(u"errors"_qs)) << modals.logs[1].toStdString();
    EXPECT_TRUE(modals.alerts.isEmpty());
}

// Each rule runs with 0 and with 40 padding files. 40 is over the 32 from Case's comment, so both
// ways of looking up a folder are exercised.
INSTANTIATE_TEST_SUITE_P(Folders, NameBytesEndToEndTest, ::testing::Values(
    // Bytes kept: the new names hold them again.
    Case{0, Rule::AppendText, "a\xff_x.txt", "caf\xe9_x.txt", "a\xef\xbf\xbd_x.txt"},
    Case{40, Rule::AppendText, "a\xff_x.txt", "caf\xe9_x.txt", "a\xef\xbf\xbd_x.txt"},
    // Bytes replaced: valid names; the valid twin keeps its name.
    Case{0, Rule::ReplaceNonUtf8, "a-.txt", "caf-.txt", {}},
    Case{40, Rule::ReplaceNonUtf8, "a-.txt", "caf-.txt", {}}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // Gives names such as "AppendText_Listed" for the padded cases and "ReplaceNonUtf8_Looked"
        // for the unpadded ones.
        return std::string(info.param.rule == Rule::AppendText ? "AppendText" : "ReplaceNonUtf8")
            + (info.param.padding ? "_Listed" : "_Looked");
    });

} // namespace
} // namespace quillon::testing
