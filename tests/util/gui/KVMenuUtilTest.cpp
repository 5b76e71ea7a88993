/*
 * Tests KVMenuUtil, which turns a folder of profile files into a menu, and the app-menu helpers
 * that KVAutoUpdate builds on. The first two tests build real files in a temporary folder, then
 * compare the menu's titles and nesting, the path and tag stored on each item, and the callback
 * that an item's trigger reaches. The last test needs no main window to exist when it starts,
 * since the lookups are first checked to return null. It then builds a window whose first menu is
 * the app menu and checks where the update item lands and what its alert shows.
 */
#include "platform/FileNameCodec.h"
#include "util/widgets/KVAutoUpdate.h"
#include "util/widgets/KVMenuUtil.h"
#include "util/widgets/KVWindowUtil.h"

#include "ModalAnswer.h"
#include "support/FolderOrder.h"
#include "support/RemoveTreeBytes.h"
#include "util/LogCapture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

// Creates an empty file, making any missing parent folders first, so each test can lay out a tree
// in one call per file.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// "title" for items, "title/" followed by the children for submenus.
QStringList outline(const QMenu *menu, const QString &indent = {})
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->menu()) {
            out << indent + a->text() + "/";
            out << outline(a->menu(), indent + "  ");
        } else {
            out << indent + a->text();
        }
    }
    return out;
}

} // namespace

TEST(KVMenuUtilTest, BuildsAMenuTreeFromAProfileFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/RegEx";
    touch(root + "/Common/Dates.qur");
    touch(root + "/Common/Spaces.qur");
    touch(root + "/Common/readme.txt");
    touch(root + "/User/Mine.qur");
    touch(root + "/User/Other.qur");
    touch(root + "/User/Upper.QUR");
    touch(root + "/User/.hidden.qur");
    touch(root + "/User/Nested/Deep.qur");
    QDir().mkpath(root + "/Empty");
    // A symlink to a folder whose name ends in the extension; the expected outline lists it as a
    // plain item titled "Linked", not as a submenu.
    ASSERT_EQ(::symlink(QFile::encodeName(root + "/Common").constData(),
                        QFile::encodeName(root + "/Linked.qur").constData()), 0);

    QStringList picked;
    // The files listed in taken below are the only ones expected as items: readme.txt has the
    // wrong extension, Upper.QUR differs only in case, and .hidden.qur is hidden. Empty still
    // shows as a folder with no children.
    std::unique_ptr<QMenu> menu(KVMenuUtil::menuFromDirectory(
        QUrl::fromLocalFile(root), "qur", true,
        [&](QAction *item) { picked << KVMenuUtil::representedObject(item).toString(); }, nullptr, 42));
    // Items come in the folder's listing order, not sorted.
    const QStringList folders{"Common", "Empty", "User", "User/Nested"};
    const QStringList taken{"Common/Dates.qur", "Common/Spaces.qur", "Linked.qur", "User/Mine.qur", "User/Other.qur",
                            "User/Nested/Deep.qur"};
    QStringList expected;
    for (const QString &path : quillon::testing::inFolderOrder(root, folders + taken)) {
        const QString title = QFileInfo(path).fileName();
        // Indents two spaces per slash and drops the four-character ".qur". For example,
        // "User/Nested/Deep.qur" has two slashes, so it becomes four spaces followed by "Deep",
        // while a folder keeps its name and gets a trailing "/".
        expected << QString(2 * path.count('/'), ' ') + (folders.contains(path) ? title + "/" : title.chopped(4));
    }
    EXPECT_EQ(outline(menu.get()), expected);

    QAction *dates = nullptr;
    for (QAction *item : menu->findChildren<QAction *>()) {
        if (item->text() == "Dates")
            dates = item;
    }
    ASSERT_TRUE(dates);
    EXPECT_EQ(KVMenuUtil::representedObject(dates).toString(), root + "/Common/Dates.qur");
    EXPECT_EQ(KVMenuUtil::tag(dates), 42);
    EXPECT_TRUE(dates->shortcut().isEmpty());
    // Triggering an item runs the callback with that action, which reads back the full path stored
    // on it.
    dates->trigger();
    EXPECT_EQ(picked, QStringList{root + "/Common/Dates.qur"});
    // A folder item has no action of its own.
    for (QAction *item : menu->actions()) {
        if (item->menu()) {
            EXPECT_TRUE(KVMenuUtil::representedObject(item).isNull());
        }
    }

    // Without recursion the subfolders still appear as submenus, but nothing inside them is
    // listed, so the outline holds only the top-level names.
    std::unique_ptr<QMenu> flat(KVMenuUtil::menuFromDirectory(QUrl::fromLocalFile(root), "qur", false, {}, nullptr, 0));
    QStringList top;
    for (const QString &name : quillon::testing::inFolderOrder(root, {"Common", "Empty", "Linked.qur", "User"}))
        top << (name == "Linked.qur" ? QString("Linked") : name + "/");
    EXPECT_EQ(outline(flat.get()), top);

    // A folder that does not exist still yields a menu, only an empty one; the call on the next
    // line relies on the pointer being non-null.
    std::unique_ptr<QMenu> missing(KVMenuUtil::menuFromDirectory(QUrl::fromLocalFile(root + "/none"), "qur", true, {}, nullptr, 0));
    EXPECT_TRUE(missing->actions().isEmpty());
}

// Names that are not UTF-8 are shown with U+FFFD and picked by their bytes,
// beside the valid name that shows alike.
TEST(KVMenuUtilTest, ProfilesWhoseNamesAreNotUtf8KeepTheirBytes)
{
    QTemporaryDir dir;
    // The tree is built through byte paths and POSIX calls, because the file names below cannot be
    // carried as a QString.
    const QByteArray root = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir((root + "/Set\xfe").constData(), 0755), 0);
    for (const QByteArray name : {"Set\xfe/a\xff.qur", "Set\xfe/a\xef\xbf\xbd.qur"}) {
        const int fd = ::open((root + '/' + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    std::unique_ptr<QMenu> menu(KVMenuUtil::menuFromDirectory(fileUrlForPath(dir.path()), "qur", true, {}, nullptr, 0));
    EXPECT_EQ(outline(menu.get()), (QStringList{QString::fromUtf8("Set\xef\xbf\xbd/"), QString::fromUtf8("  a\xef\xbf\xbd"),
                                                QString::fromUtf8("  a\xef\xbf\xbd")}));
    QList<QByteArray> picked;
    for (QAction *item : menu->findChildren<QAction *>()) {
        if (!item->menu() && !KVMenuUtil::representedObject(item).isNull())
            picked.append(fileNameEncode(KVMenuUtil::representedObject(item).toString()));
    }
    // Sorting makes the comparison independent of the order in which findChildren returns the
    // items.
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (QList<QByteArray>{root + "/Set\xfe/a\xef\xbf\xbd.qur", root + "/Set\xfe/a\xff.qur"}));
    // Empties the tree through byte paths before dir removes the folder when it goes out of scope.
    quillon::testing::removeTreeContentsByBytes(dir.path());
}

TEST(KVMenuUtilTest, CheckForUpdatesBecomesTheFourthItemLogsAndPointsToThePackages)
{
    EXPECT_EQ(KVWindowUtil::appWindow(), nullptr);
    EXPECT_EQ(KVMenuUtil::appMenu(), nullptr);
    EXPECT_EQ(KVAutoUpdate::addCheckForUpdatesMenuItem(), nullptr);

    QMainWindow window;
    window.setObjectName("KVMainWindow");
    QMenu *app = window.menuBar()->addMenu("Quillon");
    window.menuBar()->addMenu("File");
    app->addAction("About Quillon");
    app->addSeparator();
    app->addAction("Preferences...");
    app->addAction("Quit Quillon");

    EXPECT_EQ(KVWindowUtil::windowByIdentifier("KVMainWindow"), &window);
    EXPECT_EQ(KVWindowUtil::windowByIdentifier("Nothing"), nullptr);
    EXPECT_EQ(KVWindowUtil::appWindow(), &window);
    EXPECT_EQ(KVMenuUtil::mainMenu(), window.menuBar());
    EXPECT_EQ(KVMenuUtil::appMenu(), app);

    // The app menu holds About, a separator, Preferences and Quit, so inserting at index 3 puts
    // the new item just before Quit and raises the count from 4 to 5.
    KVAutoUpdate::prepare();
    ASSERT_EQ(app->actions().size(), 5);
    QAction *check = app->actions().at(3);
    EXPECT_EQ(check->text(), "Check for Updates...");
    EXPECT_TRUE(check->shortcut().isEmpty());
    EXPECT_EQ(app->actions().at(4)->text(), "Quit Quillon");

    LogCapture log;
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The answer must be registered before the trigger, because the alert is modal and blocks the
    // trigger until it is closed. The polling therefore runs inside the alert's own event loop.
    answerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        shown = box->text();
        icon = box->icon();
        // Pressing the first button closes the alert so that the trigger returns.
        box->buttons().first()->click();
    });
    check->trigger();
    // The offscreen platform logs notes of its own when the alert shows.
    const QStringList errors = log.lines().filter(QRegularExpression("^ERROR: "));
    // Exactly one error line is expected, because of the missing update class; the platform's own
    // notes are filtered out above.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("Software update class not found"));
    EXPECT_EQ(shown, "Updates come with your system's packages.");
    EXPECT_EQ(icon, QMessageBox::Information);

    // Past the end the item is appended.
    QAction *last = KVMenuUtil::addMenuItemToAppMenu("Last", nullptr, {}, 99);
    EXPECT_EQ(app->actions().last(), last);
}
