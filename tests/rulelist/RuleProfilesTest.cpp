/*
 * Tests saving a rule to a profile file and loading it back through a row's save and browse
 * buttons in the rules area, for the two kinds kept as profiles. Each test lays out rows with
 * setUpRows and then drives the real buttons. save clicks and then waits through the progress
 * overlay's hand-off until the overlay is gone. browse clicks and returns the popped-up menu,
 * which outline turns into comparable text and itemAt searches by a path of titles. Files live at
 * Profiles/<folder>/User/<name>.<extension> under the fixture's data directory. Failed saves,
 * unusable files, stray senders and menus aimed at the wrong row must leave the rules and the pass
 * count unchanged.
 */
#include "RulesAreaFixture.h"

#include "engine/RuleRegistry.h"
#include "platform/KeyedArchiver.h"
#include "rulelist/RuleEditorFactory.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/RegExRuleTableCellView.h"
#include "support/FolderOrder.h"
#include "support/TestRules.h"
#include "util/LogCapture.h"
#include "util/widgets/KVMenuUtil.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace quillon::testing {
namespace {

// One of the two kinds that are saved as profiles, with the option that
// the tests type into (its control bears the option's name).
struct ProfileKind
{
    const char *className;
    // folder is the kind's subfolder under Profiles. extension has no dot, and the browse menu
    // drops it from titles, so for these three-letter extensions a title is the file name minus
    // four characters.
    const char *folder;
    const char *extension;
    const char *typedOption;
};

// The kinds differ in both folder and extension, so each kind's menu can be checked for leaving
// out the other kind's files.
const ProfileKind kRegEx{"RenamingRuleRegEx", "RegEx", "qur", "regExCustomReplaceText"};
const ProfileKind kAppleScript{"RenamingRuleAppleScript", "AppleScript", "qus", "appleScriptCode"};

QString textOf(const QVariant &value)
{
    // The typed option is stored as attributed text, so tests compare only its plain string.
    return RenamingRule::attributedTextValue(value).string();
}

// "title" for items, "title/" then the indented children for submenus.
QStringList outline(const QMenu *menu, const QString &indent = {})
{
    // Each level of submenu adds two spaces. A "User" submenu holding "Mine" gives {"User/", "
    // Mine"}.
    QStringList out;
    for (QAction *a : menu->actions()) {
        out << indent + a->text() + (a->menu() ? "/" : "");
        if (a->menu())
            out << outline(a->menu(), indent + "  ");
    }
    return out;
}

// Walks the titles one level at a time and returns the action for the last title. If several
// actions share a title, the last one wins. It returns null when a title is missing, or when a
// title before the last one has no submenu.
QAction *itemAt(const QMenu *menu, const QStringList &titles)
{
    QAction *found = nullptr;
    for (const QString &title : titles) {
        found = nullptr;
        // A null menu, left when the previous title was a plain item, is searched as empty, so the
        // lookup fails without dereferencing it.
        for (QAction *a : menu ? menu->actions() : QList<QAction *>()) {
            if (a->text() == title)
                found = a;
        }
        if (!found)
            return nullptr;
        menu = found->menu();
    }
    return found;
}

class RuleProfilesTest : public RulesAreaTest
{
protected:
    void SetUp() override
    {
        RulesAreaTest::SetUp();
        // The rules area is installed before the window is shown, so its rows are live widgets
        // when the tests click them.
        installRulesArea();
        showWindow();
    }

    // "0", the kind's rule (expanded, disabled, its typed option empty), "2".
    RenamingRulePtr setUpRows(const ProfileKind &kind, const QString &name)
    {
        RenamingRulePtr rule = RuleRegistry::shared().create(kind.className);
        EXPECT_TRUE(rule);
        rule->setName(name);
        rule->setEnabled(false);
        rule->setDisclosureBtnMode(true);
        // The option starts empty, so typing "saved" leaves exactly "saved" in it.
        rule->setOption(kind.typedOption, QString());
        auto first = suffixRule("0");
        auto last = suffixRule("2");
        // The kind's rule sits at row 1 between two neighbours, so a load can be checked to
        // replace that row only.
        rules->setRules({first, rule, last});
        countPasses();
        return rule;
    }

    QAbstractButton *button(int row, const char *name) const
    {
        RuleTableCellView *view = rules->viewAtRow(row);
        return view ? view->findChild<QAbstractButton *>(name) : nullptr;
    }

    QString profilesRoot(const ProfileKind &kind) const
    {
        // For example, with the data directory at D, kRegEx gives D/Profiles/RegEx, and
        // userProfile(kRegEx, "Mine") gives D/Profiles/RegEx/User/Mine.qur.
        return dataDir.path() + "/Profiles/" + kind.folder;
    }

    QString userProfile(const ProfileKind &kind, const QString &name) const
    {
        return profilesRoot(kind) + "/User/" + name + "." + kind.extension;
    }

    // Clicks the row's save button; waits for the hand-off (the overlay is
    // still up then) and returns the overlay's label; the overlay is gone on return.
    QString save(int row)
    {
        QAbstractButton *saveBtn = button(row, "saveProfileRegExAppleScriptBtn");
        EXPECT_TRUE(saveBtn && saveBtn->isEnabled());
        if (!saveBtn)
            return {};
        QTest::mouseClick(saveBtn, Qt::LeftButton);
        // A QPointer reads as null once the overlay is deleted, which the last wait depends on
        // instead of holding a dangling pointer.
        const QPointer<ProgressOverlay> hud = rules->progressHud();
        EXPECT_TRUE(hud);
        if (!hud)
            return {};
        // Switched off until the worker's hand-off has run.
        EXPECT_FALSE(rules->dragListener());
        EXPECT_EQ(hud->parentWidget(), window->centralWidget());
        EXPECT_EQ(hud->minSize(), QSize(135, 135));
        EXPECT_EQ(hud->minShowTime(), 1.5);
        EXPECT_EQ(hud->delegate(), rules);
        // The drag listener coming back marks the worker's hand-off as done. Each wait gives up
        // after 30 seconds.
        EXPECT_TRUE(QTest::qWaitFor([this] { return rules->dragListener(); }, 30000));
        EXPECT_TRUE(hud); // the confirmation stays for its minimum time
        const QString label = hud ? hud->labelText() : QString();
        // First the controller drops its reference, then the overlay widget itself is destroyed.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !rules->progressHud(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&hud] { return !hud; }, 30000));
        return label;
    }

    // Clicks the row's browse button and returns the menu it popped up.
    QMenu *browse(int row)
    {
        QAbstractButton *browseBtn = button(row, "browseProfilesRegExAppleScriptBtn");
        EXPECT_TRUE(browseBtn && browseBtn->isEnabled());
        if (!browseBtn)
            return nullptr;
        QTest::mouseClick(browseBtn, Qt::LeftButton);
        QMenu *menu = nullptr;
        // The click does not return the menu, so this polls the application's active popup until
        // one appears.
        EXPECT_TRUE(QTest::qWaitFor(
            [&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }, 30000));
        return menu;
    }
};

// Typed into the row, saved, changed, and loaded back through the menu:
// only that row's rule is replaced, by the rule as the file stores it.
TEST_F(RuleProfilesTest, SaveAndLoadThroughTheRowButtons)
{
    // Both kinds run on the same fixture, and setUpRows replaces all the rows on each pass.
    for (const ProfileKind &kind : {kRegEx, kAppleScript}) {
        SCOPED_TRACE(kind.className);
        const RenamingRulePtr rule = setUpRows(kind, "Mine");
        // The share and refresh buttons are only checked for being present and enabled.
        for (const char *other : {"shareProfileRegExAppleScriptBtn", "refreshProfilesBtn"}) {
            ASSERT_TRUE(button(1, other));
            EXPECT_TRUE(button(1, other)->isEnabled()) << other;
        }
        auto *typed = rules->viewAtRow(1)->findChild<QWidget *>(kind.typedOption);
        ASSERT_TRUE(typed);
        // Focus is set first so the keys reach the control as a user's typing would.
        typed->setFocus();
        QTest::keyClicks(typed, "saved");
        ASSERT_EQ(textOf(rule->option(kind.typedOption)), "saved");

        EXPECT_EQ(save(1), "Saved");
        ASSERT_TRUE(QFileInfo::exists(userProfile(kind, "Mine")));

        // Name, option and expanded state are all changed after the save, so the load can be seen
        // to bring back each value the file holds.
        rule->setName("Changed");
        rule->setOption(kind.typedOption, QString("changed"));
        rule->setDisclosureBtnMode(false);
        const RuleList before = rules->rules();
        // Counting restarts here, so the single pass expected below is the load's.
        passes->clear();

        QMenu *menu = browse(1);
        ASSERT_TRUE(menu);
        QAction *mine = itemAt(menu, {"User", "Mine"});
        // On failure, the message shows the whole menu outline joined by "|".
        ASSERT_TRUE(mine) << outline(menu).join('|').toStdString();
        mine->trigger();
        menu->close();

        const RuleList &after = rules->rules();
        ASSERT_EQ(after.size(), 3);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[2], before[2]);
        const RenamingRulePtr loaded = after[1];
        // The load puts in a new rule object rather than the edited one.
        ASSERT_NE(loaded, rule);
        EXPECT_EQ(loaded->className(), kind.className);
        EXPECT_EQ(loaded->name(), "Mine");
        EXPECT_EQ(textOf(loaded->option(kind.typedOption)), "saved");
        EXPECT_FALSE(loaded->enabled());
        EXPECT_TRUE(loaded->disclosureBtnMode());
        EXPECT_EQ(loaded->delegate(), rules);
        EXPECT_EQ(rules->viewAtRow(1)->objectValue(), loaded);
        // The table row's height follows the expanded state the file stored, which is taller than
        // a collapsed row.
        EXPECT_EQ(area->rulesTableView()->rowHeight(1), rules->heightOfRow(1));
        EXPECT_GT(rules->heightOfRow(1), RulesTableViewController::kCollapsedRowHeight);
        EXPECT_EQ(passes->count(), 1);
        // The loaded row's buttons work again.
        EXPECT_TRUE(button(1, "saveProfileRegExAppleScriptBtn")->isEnabled());
    }
}

// Every folder of the kind's tree is a submenu (empty ones too), files of
// the exact extension are items titled without it, hidden entries are left
// out, and everything comes in the folder's listing order.
TEST_F(RuleProfilesTest, BrowseMenuIsTheKindsTreeInListingOrder)
{
    const QString root = profilesRoot(kRegEx);
    const QStringList folders{"Common", "Empty", "User", "User/Nested"};
    // "User/a.b.qur" checks that only the last extension is removed from a title.
    const QStringList files{"Common/Dates.qur", "Common/Spaces.qur", "User/a.b.qur", "User/Nested/Deep.qur"};
    for (const QString &folder : folders)
        mkdir(root, folder);
    for (const QString &file : files)
        touch(root, file);
    // Each of these is left out for a different reason: another extension, an upper-case
    // extension, a hidden file, a hidden folder, or the other kind's extension.
    for (const char *left : {"Common/readme.txt", "User/Upper.QUR", "User/.hidden.qur", ".Hidden/Secret.qur",
                             "User/script.qus"})
        touch(root, left);
    // The AppleScript tree holds one file of each extension, to show that it filters by its own
    // extension, "qus".
    touch(profilesRoot(kAppleScript), "Common/Script.qus");
    touch(profilesRoot(kAppleScript), "Common/Pattern.qur");

    setUpRows(kRegEx, "Mine");
    QMenu *menu = browse(1);
    ASSERT_TRUE(menu);
    QStringList expected;
    // The expected outline follows the listing order, with two spaces per slash. Folders get a
    // trailing "/", and files lose their four-character extension. For example,
    // "User/Nested/Deep.qur" becomes "    Deep".
    for (const QString &path : inFolderOrder(root, folders + files)) {
        const QString indent(2 * path.count('/'), ' ');
        const QString title = QFileInfo(path).fileName();
        expected << indent + (folders.contains(path) ? title + "/" : title.chopped(4));
    }
    EXPECT_EQ(outline(menu), expected);
    QAction *dotted = itemAt(menu, {"User", "a.b"});
    ASSERT_TRUE(dotted);
    // The item carries its full file path, and its tag is the index of the row it will load into,
    // here 1.
    EXPECT_EQ(KVMenuUtil::representedObject(dotted).toString(), root + "/User/a.b.qur");
    EXPECT_EQ(KVMenuUtil::tag(dotted), 1);
    menu->close();

    // A lone AppleScript rule at row 0 shows the menu for that kind only.
    rules->setRules({RuleRegistry::shared().create(kAppleScript.className)});
    menu = browse(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(outline(menu), QStringList({"Common/", "  Script"}));
    menu->close();
}

// A name that cannot be a visible file name, or a folder that cannot be
// written, saves nothing: the overlay says so and the log has the line.
TEST_F(RuleProfilesTest, AFailedSaveSaysSoAndLogs)
{
    const struct
    {
        const char *label;
        QString name;
        bool folderIsAFile;
    } cases[] = {
        {"slash", "a/b", false},
        {"leading dot", ".dot", false},
        {"unwritable folder", "Mine", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from no User entry, whether the previous case left a file or a folder
        // there.
        const QString user = profilesRoot(kRegEx) + "/User";
        QFile::remove(user);
        QDir(user).removeRecursively();
        // A plain file named User stands where the folder must go, so the save cannot write there.
        if (c.folderIsAFile)
            touch(profilesRoot(kRegEx), "User");
        setUpRows(kRegEx, c.name);
        LogCapture log;
        EXPECT_EQ(save(1), "Not saved");
        EXPECT_TRUE(log.lines().contains(
            QString("ERROR: Unable to save rule: %1, to: %2").arg(c.name, userProfile(kRegEx, c.name))))
            << log.lines().join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(userProfile(kRegEx, c.name)));
        // The slash in "a/b" must not lead to a subfolder named a being created.
        EXPECT_FALSE(QFileInfo::exists(user + "/a"));
    }
}

// Files that yield no rule, and good profiles aimed at the wrong row, leave the rows and the pass
// count as they were.
TEST_F(RuleProfilesTest, AFileThatYieldsNoRuleChangesNothing)
{
    const QString user = profilesRoot(kRegEx) + "/User";
    // An empty file, an archive whose root is a string rather than a rule, and a file deleted
    // after the menu lists it.
    touch(user, "Garbage.qur");
    QFile text(user + "/Text.qur");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(KeyedArchiver::archivedDataWithRootObject(QString("no rule")));
    text.close();
    touch(user, "Vanished.qur");
    setUpRows(kRegEx, "Mine");
    // The save gives a good "Mine" profile for the misaimed loads below.
    ASSERT_EQ(save(1), "Saved");

    QMenu *menu = browse(1);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QFile::remove(user + "/Vanished.qur"));
    const RuleList before = rules->rules();
    passes->clear();
    for (const char *name : {"Garbage", "Text", "Vanished"}) {
        QAction *item = itemAt(menu, {"User", name});
        ASSERT_TRUE(item) << name;
        item->trigger();
    }
    menu->close();

    // A good profile aimed at no row, or at a row of another kind.
    for (int tag : {-1, 0, 3}) {
        // The menu is built directly with the chosen tag, bypassing the browse button.
        std::unique_ptr<QMenu> aimed(KVMenuUtil::menuFromDirectory(
            QUrl::fromLocalFile(user), "qur", false, [this](QAction *item) { rules->loadProfileRegExAppleScript(item); },
            rules, tag));
        QAction *good = itemAt(aimed.get(), {"Mine"});
        ASSERT_TRUE(good);
        good->trigger();
    }
    EXPECT_EQ(rules->rules(), before);
    EXPECT_EQ(passes->count(), 0);
}

TEST_F(RuleProfilesTest, ButtonsOutsideAnyRowOrOfAnotherKindDoNothing)
{
    setUpRows(kRegEx, "Mine");
    std::unique_ptr<RuleTableCellView> loose(RuleEditorFactory::create(kRegEx.className, nullptr));
    loose->setObjectValue(rules->rules()[1]);
    QToolButton plain;
    // The senders are the save button of a view outside the table, a plain tool button, null, and
    // a row button that is not a save button.
    QList<QAbstractButton *> senders{loose->findChild<QAbstractButton *>("saveProfileRegExAppleScriptBtn"), &plain,
                                     nullptr, rules->viewAtRow(0)->deleteRuleBtn()};
    for (QAbstractButton *sender : senders) {
        rules->saveProfileRegExAppleScriptBtnClicked(sender);
        EXPECT_FALSE(rules->progressHud());
        EXPECT_TRUE(rules->dragListener());
        EXPECT_EQ(rules->browseProfilesRegExAppleScriptBtnClicked(sender), nullptr);
    }
    // Not even the Profiles folder gets created.
    EXPECT_FALSE(QFileInfo::exists(dataDir.path() + "/Profiles"));
    EXPECT_EQ(passes->count(), 0);
}

} // namespace
} // namespace quillon::testing
