/*
 * Drives the rule list controller through the entry points the window uses (palette drops, row
 * drags, delete keys and buttons, context menus, rename dialogs, option writes and notifications)
 * and checks the rule order, row views, selection and the number of previewUpdated signals the
 * fixture's spy records. RuleListTest installs the rule area and starts the spy in SetUp, so each
 * test begins with an empty list and a zero count. makeNamedRules clears the spy again after
 * setRules, so passes from rules it tears down are not counted. Tests that need files add them
 * through the window fixture and wait, then compare the destination paths a pass computes. Two
 * tests cancel a pass, one from a second thread and one by storing the cancel before the pass
 * begins.
 */
#include "RulesAreaFixture.h"

#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "mainwindow/JNTextView.h"
#include "mainwindow/ToolbarController.h"
#include "platform/NotificationCenter.h"
#include "rulelist/RepoTableView.h"
#include "rulelist/RepoTableViewController.h"
#include "rulelist/RepoTypesCollection.h"
#include "rulelist/ResponsiveNSStepperTableView.h"
#include "rulelist/RuleTableCellView.h"
#include "mainwindow/PreferencesWindowController.h"
#include "support/HangGuard.h"
#include "support/TestRules.h"
#include "util/gui/ModalAnswer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

#include <chrono>
#include <limits>
#include <thread>

namespace quillon::testing {
namespace {

// Collects names in list order, so a whole reordering can be checked with one QStringList
// comparison; an empty list gives an empty QStringList.
QStringList ruleNames(const RuleList &rules)
{
    QStringList out;
    for (const RenamingRulePtr &rule : rules)
        out.append(rule->name());
    return out;
}

// Each test gets the rule area already installed and a spy already counting passes, so counts
// measure only what the test body does after its last passes->clear().
class RuleListTest : public RulesAreaTest
{
protected:
    // countPasses builds its spy on `rules`, which stays null until installRulesArea sets it, so
    // these two calls must run in this order.
    void SetUp() override
    {
        RulesAreaTest::SetUp();
        installRulesArea();
        countPasses();
    }

    // Drops palette kinds above a row, as a drag from the palette does.
    bool dropKinds(const QStringList &repoIds, int row, Qt::DropActions actions = Qt::CopyAction)
    {
        // Builds the same payload a palette drag carries; the unique_ptr keeps it alive for the
        // validate and accept calls and frees it afterwards.
        std::unique_ptr<QMimeData> data(RepoTableViewController::mimeDataForRepoIds(repoIds));
        // Validates before accepting, as a real drag does; an IgnoreAction verdict returns false
        // without calling acceptDrop. The last argument false asks for a drop between rows, since
        // a drop onto a row is refused, as RefusedDrops shows.
        if (rules->validateDrop(data.get(), actions, row, false) == Qt::IgnoreAction)
            return false;
        return rules->acceptDrop(data.get(), actions, row, false);
    }

    // Rules named after their position, so moves are easy to read.
    void makeNamedRules(int count)
    {
        RuleList list;
        // Names equal the index, 0 to count-1, so after a move a list such as 1,3,0,2,4 reads
        // directly as the old positions.
        for (int i = 0; i < count; ++i) {
            auto rule = suffixRule(QString::number(i));
            rule->setName(QString::number(i));
            list.append(rule);
        }
        rules->setRules(list);
        // setRules tears down the rules it replaces and each teardown sends a pass, so the spy is
        // cleared here to start the test at zero.
        passes->clear();
    }

    // Moves rows through the table's drag handler; false when refused.
    bool moveRows(const QList<int> &rows, int to)
    {
        // The payload comes from the rows themselves, as the table's drag would build it.
        std::unique_ptr<QMimeData> data(rules->mimeDataForRows(rows));
        // dragWillBegin records the dragged rows before validation, and dragEnded clears that
        // record whether or not the drop was accepted; MovesKeep… checks that
        // currentlyDraggedObjects is empty afterwards.
        rules->dragWillBegin(rows);
        // Only an exact MoveAction counts as accepted; any other verdict, IgnoreAction included,
        // leaves the list untouched.
        const bool accepted = rules->validateDrop(data.get(), Qt::MoveAction, to, false) == Qt::MoveAction;
        if (accepted)
            rules->acceptDrop(data.get(), Qt::MoveAction, to, false);
        rules->dragEnded();
        return accepted;
    }

    void selectRuleRows(const QList<int> &rows)
    {
        QItemSelectionModel *selection = area->rulesTableView()->selectionModel();
        // The selection is cleared first, so the listed rows become the whole selection; an empty
        // list leaves nothing selected, which several context-menu cases rely on.
        selection->clearSelection();
        for (int row : rows)
            selection->select(area->rulesTableView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST(RepoTypesCollectionTest, TwelveKindsInPaletteOrderAndExactLookup)
{
    const QList<RepoType> &kinds = RepoTypesCollection::sharedManager().repoTypesArray();
    QStringList names, ids;
    for (const RepoType &kind : kinds) {
        names.append(kind.name());
        ids.append(kind.repoId());
        EXPECT_EQ(kind.iconUrl(), kind.repoId());
        // Each kind's icon key equals its id, and the id with RenamingRule in front names a class
        // the registry can create.
        EXPECT_TRUE(RuleRegistry::shared().contains(QStringLiteral("RenamingRule") + kind.repoId()));
    }
    EXPECT_EQ(names, QStringList({"Add Sequence", "Add Text", "Convert Case", "Fix Spaces", "Move Text",
                                  "Remove Range", "Remove Text", "Replace Text", "Strip Characters", "Translit",
                                  "RegEx (*)", "AppleScript (**)"}));
    EXPECT_EQ(ids.first(), "AddSequence");
    // Lookup takes exact ids only: a lowercase spelling, a display name, an empty string and an id
    // with no palette entry all find nothing.
    for (const char *missing : {"UserDlgInput", "addtext", "RegEx (*)", ""})
        EXPECT_FALSE(RepoTypesCollection::sharedManager().repoTypeByRepoId(QString::fromLatin1(missing)))
            << missing;
    EXPECT_TRUE(RepoTypesCollection::sharedManager().repoTypeByRepoId("AddText"));
}

TEST_F(RuleListTest, PaletteShowsTheKindsAndDragsTheirIdsInRowOrder)
{
    QAbstractItemModel *palette = area->repoTableView()->model();
    // One row per kind, in collection order, so row 10 shows the RegEx kind's display name.
    ASSERT_EQ(palette->rowCount(), 12);
    EXPECT_EQ(palette->index(10, 0).data().toString(), "RegEx (*)");
    EXPECT_FALSE(palette->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Selection order is not row order.
    std::unique_ptr<QMimeData> data(palette->mimeData({palette->index(3, 0), palette->index(1, 0)}));
    // The ids come back as an ordered list, which fixes the order the model writes them into the
    // payload.
    EXPECT_EQ(RepoTableViewController::repoIdsFromMimeData(data.get()), QStringList({"FixSpaces", "AddText"}));
    // The palette offers only Copy, the one source action the rule list's validation accepts.
    EXPECT_EQ(area->repoTableView()->draggingSourceOperationMask(), Qt::DropActions(Qt::CopyAction));
}

TEST_F(RuleListTest, PaletteDropMakesRulesWithTheirDefaultsOnePassEach)
{
    ASSERT_TRUE(dropKinds({"RegEx"}, 0));
    ASSERT_EQ(rules->rules().size(), 1);
    // The dropped rule must match a freshly created rule of the same class in name, option names
    // and every option value, have the controller as its delegate, and give exactly one pass.
    const RenamingRulePtr fresh = RuleRegistry::shared().create("RenamingRuleRegEx");
    EXPECT_EQ(rules->rules()[0]->className(), "RenamingRuleRegEx");
    EXPECT_EQ(rules->rules()[0]->name(), fresh->name());   // the kind's name, not "RegEx (*)"
    EXPECT_EQ(rules->rules()[0]->archivedOptionNames(), fresh->archivedOptionNames());
    for (const QString &option : fresh->archivedOptionNames())
        EXPECT_EQ(rules->rules()[0]->option(option), fresh->option(option)) << option.toStdString();
    EXPECT_EQ(rules->rules()[0]->delegate(), rules);
    EXPECT_EQ(passes->count(), 1);
    // The drop also creates the row's view.
    ASSERT_NE(rules->viewAtRow(0), nullptr);

    makeNamedRules(3);
    // Three ids dropped at row 2 of a three-rule list: the unknown id is skipped, the two known
    // kinds land at rows 2 and 3 in payload order, and old rule 2 moves down to row 4. Each
    // created rule gives its own pass, two in all.
    ASSERT_TRUE(dropKinds({"AddText", "FixSpaces", "NoSuchKind"}, 2));
    EXPECT_EQ(passes->count(), 2);
    QStringList classes;
    for (const RenamingRulePtr &rule : rules->rules())
        classes.append(rule->className());
    EXPECT_EQ(classes.mid(2, 2), QStringList({"RenamingRuleAddText", "RenamingRuleFixSpaces"}));
    EXPECT_EQ(rules->rules().size(), 5);
    // Each row's view holds the rule now at that row, so the views follow the insertion instead of
    // keeping their old rules.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(rules->viewAtRow(row)->objectValue(), rules->rules()[row]);
}

TEST_F(RuleListTest, RefusedDrops)
{
    makeNamedRules(2);
    std::unique_ptr<QMimeData> data(RepoTableViewController::mimeDataForRepoIds({"AddText"}));
    // On a row, from a source that offers more than Copy, without our type.
    EXPECT_EQ(rules->validateDrop(data.get(), Qt::CopyAction, 1, true), Qt::IgnoreAction);
    // Copy offered together with Move is refused even between rows.
    EXPECT_EQ(rules->validateDrop(data.get(), Qt::CopyAction | Qt::MoveAction, 1, false), Qt::IgnoreAction);
    // Plain text that spells a valid id is still refused; only the payload built by
    // mimeDataForRepoIds is read.
    QMimeData text;
    text.setText("AddText");
    EXPECT_EQ(rules->validateDrop(&text, Qt::CopyAction, 1, false), Qt::IgnoreAction);
    // While a batch runs.
    NotificationCenter::defaultCenter().post(notifications::kUserInteractionDisabled);
    // The interaction-disabled notification removes the controller's drag listener; drops stay
    // refused until the enabled notification brings it back.
    EXPECT_FALSE(rules->dragListener());
    EXPECT_EQ(rules->validateDrop(data.get(), Qt::CopyAction, 1, false), Qt::IgnoreAction);
    NotificationCenter::defaultCenter().post(notifications::kUserInteractionEnabled);
    EXPECT_EQ(rules->validateDrop(data.get(), Qt::CopyAction, 1, false), Qt::CopyAction);
    // Validation never changes the list, so none of these calls ran a pass.
    EXPECT_EQ(passes->count(), 0);
}

TEST_F(RuleListTest, MovesKeepTheDraggedRulesTogetherInTheirOrder)
{
    makeNamedRules(5);
    // The whole dragged span, gaps included, and the row below it refuse.
    for (int to = 1; to <= 4; ++to)
        EXPECT_FALSE(moveRows({1, 3}, to)) << to;
    // A single row dropped just above itself (2) or just below itself (3) would not move, so it is
    // refused as well.
    EXPECT_FALSE(moveRows({2}, 2));
    EXPECT_FALSE(moveRows({2}, 3));
    EXPECT_EQ(passes->count(), 0);

    // Rows 1 and 3 dropped at the top stay together in their old order ahead of the others, and
    // the move gives two passes.
    EXPECT_TRUE(moveRows({1, 3}, 0));
    EXPECT_EQ(ruleNames(rules->rules()), QStringList({"1", "3", "0", "2", "4"}));
    EXPECT_EQ(passes->count(), 2);

    makeNamedRules(5);
    // A target of 5 lies past the last row of five, so the dragged rules go to the end.
    EXPECT_TRUE(moveRows({1, 3}, 5));
    EXPECT_EQ(ruleNames(rules->rules()), QStringList({"0", "2", "4", "1", "3"}));
    // dragEnded has cleared the dragged objects.
    EXPECT_FALSE(rules->currentlyDraggedObjects());
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(rules->viewAtRow(row)->objectValue(), rules->rules()[row]) << row;

    makeNamedRules(3);
    // The target counts rows before the dragged rule is taken out: row 0 dropped above old row 2
    // ends at index 1, so 0,1,2 becomes 1,0,2.
    EXPECT_TRUE(moveRows({0}, 2));
    EXPECT_EQ(ruleNames(rules->rules()), QStringList({"1", "0", "2"}));
}

TEST_F(RuleListTest, DropPositionsMapToRows)
{
    makeNamedRules(2);
    showWindow();
    ResponsiveNSStepperTableView *table = area->rulesTableView();
    const int top0 = table->rowViewportPosition(0);
    const int h = table->rowHeight(0);
    EXPECT_EQ(h, 25);
    // With rows 25 pixels tall and top0 the top edge of row 0: top0+1 lies in the top band
    // (between rows, above row 0), top0+12 is on the row, and top0+24 lies in the bottom band
    // (between rows, above row 1).
    auto target = [&](int y) { return table->dropTargetAt(QPoint(10, y)); };
    EXPECT_EQ(target(top0 + 1).row, 0);
    EXPECT_FALSE(target(top0 + 1).onRow);
    EXPECT_TRUE(target(top0 + h / 2).onRow);
    EXPECT_EQ(target(top0 + h - 1).row, 1);
    EXPECT_FALSE(target(top0 + h - 1).onRow);
    EXPECT_EQ(target(table->viewport()->height() - 2).row, 2);   // the empty viewport: the end
}

TEST_F(RuleListTest, DeleteKeysRemoveTheSelectedRulesOnePassEach)
{
    // Backspace and Delete are checked the same way, each on a fresh four-rule list. Deleting
    // selected rows 0 and 2 leaves 1 and 3 and gives one pass per removed rule.
    for (int key : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        makeNamedRules(4);
        selectRuleRows({0, 2});
        QTest::keyClick(area->rulesTableView(), Qt::Key(key));
        EXPECT_EQ(ruleNames(rules->rules()), QStringList({"1", "3"})) << key;
        EXPECT_EQ(passes->count(), 2) << key;
        // Nothing selected: nothing changes.
        area->rulesTableView()->selectionModel()->clearSelection();
        QTest::keyClick(area->rulesTableView(), Qt::Key(key));
        EXPECT_EQ(rules->rules().size(), 2);
    }
    // A table with another tag is ignored.
    MyCustomTableView other;
    other.setTag(30);
    selectRuleRows({0});
    // The notification carries the sending table; the controller ignores one whose tag doesn't
    // match its own table's, so the list keeps its two rules even though row 0 is selected.
    NotificationCenter::defaultCenter().post(notifications::kTableViewDeleteKey, &other);
    EXPECT_EQ(rules->rules().size(), 2);
}

TEST_F(RuleListTest, DeleteButtonRemovesItsRowAndRulesAreTornDownOutsideTheList)
{
    makeNamedRules(3);
    // Records the list size at the moment the pass fires; a value of 2 shows the rule had already
    // left the list when its teardown sent the pass.
    int sizeSeenByTeardownPass = -1;
    QObject::connect(rules, &RulesTableViewController::previewUpdated, rules,
            [&] { sizeSeenByTeardownPass = int(rules->rules().size()); });
    rules->viewAtRow(1)->deleteRuleBtn()->click();
    EXPECT_EQ(ruleNames(rules->rules()), QStringList({"0", "2"}));
    EXPECT_EQ(passes->count(), 1);
    EXPECT_EQ(sizeSeenByTeardownPass, 2);
    // Indices below zero or past the end leave the list unchanged.
    rules->deleteRuleAtIndex(-1);
    rules->deleteRuleAtIndex(7);
    EXPECT_EQ(rules->rules().size(), 2);
}

TEST_F(RuleListTest, ContextMenuTitlesFollowTheClickedRule)
{
    makeNamedRules(3);
    rules->rules()[0]->setEnabled(false);
    rules->rules()[2]->setEnabled(false);
    selectRuleRows({0, 2});
    QMenu menu;
    // A negative row means no rule was clicked, so the menu stays empty.
    rules->menuNeedsUpdate(&menu, -1);
    EXPECT_TRUE(menu.isEmpty());
    // Rows 0 and 2 are disabled and selected, but row 1 is clicked and enabled; the first title
    // follows the clicked rule, so it reads Disable.
    rules->menuNeedsUpdate(&menu, 1);
    QStringList titles;
    for (QAction *action : menu.actions())
        titles.append(action->text());
    EXPECT_EQ(titles, QStringList({"Disable", "Rename", "Delete"}));
    // Clicking disabled row 0 turns the first title into Enable.
    rules->menuNeedsUpdate(&menu, 0);
    EXPECT_EQ(menu.actions()[0]->text(), "Enable");
}

// Disable, Enable and Delete take the selection when the clicked row is in
// it, else the clicked row alone; the selection stays on the same rules.
TEST_F(RuleListTest, ContextMenuActsOnTheSelectionOnlyWhenClickedWithinIt)
{
    // Each case starts from a fresh three-rule list: the listed rows are disabled and the listed
    // rows selected, then the named item of the menu built for the clicked row is triggered.
    struct Case {
        const char *what;
        QList<int> disabled;
        QList<int> selected;
        int clicked;
        QString action;
        QStringList names;             // left in the list
        QList<bool> enabled;           // per rule left
        QStringList selectedAfter;     // names of the selected rules after
        int passes = 1;                // one per removed rule for Delete
    };
    // For example, in "delete within the selection" rows 0 and 1 are selected and row 1 is
    // clicked, so both go, leaving rule 2 with nothing selected and two passes. In "delete an
    // unselected rule" only clicked row 0 goes, and the selection still holds rule 2, now at row
    // 1.
    const QList<Case> cases = {
        {"disable an unselected rule", {0, 2}, {0, 2}, 1, "Disable", {"0", "1", "2"}, {false, false, false},
         {"0", "2"}},
        {"disable within the selection", {}, {0, 2}, 2, "Disable", {"0", "1", "2"}, {false, true, false},
         {"0", "2"}},
        {"enable an unselected rule", {1, 2}, {2}, 1, "Enable", {"0", "1", "2"}, {true, true, false}, {"2"}},
        {"enable with nothing selected", {0}, {}, 0, "Enable", {"0", "1", "2"}, {true, true, true}, {}},
        {"delete an unselected rule", {}, {2}, 0, "Delete", {"1", "2"}, {true, true}, {"2"}},
        {"delete with nothing selected", {}, {}, 1, "Delete", {"0", "2"}, {true, true}, {}},
        {"delete within the selection", {}, {0, 1}, 1, "Delete", {"2"}, {true}, {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeNamedRules(3);
        for (int row : c.disabled)
            rules->rules()[row]->setEnabled(false);
        selectRuleRows(c.selected);
        // Cleared after setup, because disabling rules may send passes of its own; the count then
        // holds only the chosen action's passes.
        passes->clear();
        QMenu menu;
        rules->menuNeedsUpdate(&menu, c.clicked);
        QAction *chosen = nullptr;
        for (QAction *action : menu.actions()) {
            if (action->text() == c.action)
                chosen = action;
        }
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        EXPECT_EQ(ruleNames(rules->rules()), c.names);
        QList<bool> enabled;
        for (const RenamingRulePtr &rule : rules->rules())
            enabled.append(rule->enabled());
        EXPECT_EQ(enabled, c.enabled);
        QStringList selectedAfter;
        // Selected rows are mapped back to names, so the check is on which rules stay selected
        // rather than which indices.
        for (int row : rules->selectedRows())
            selectedAfter.append(rules->rules()[row]->name());
        EXPECT_EQ(selectedAfter, c.selectedAfter);
        EXPECT_EQ(passes->count(), c.passes);
    }
}

TEST_F(RuleListTest, RightClickKeepsTheSelection)
{
    makeNamedRules(3);
    showWindow();
    selectRuleRows({0});
    ResponsiveNSStepperTableView *table = area->rulesTableView();
    QSignalSpy requests(table, &ResponsiveNSStepperTableView::contextMenuRequestedForRow);
    // A point just inside row 2's cell; a right press and release there must leave row 0 as the
    // only selected row.
    const QPoint pos(table->columnViewportPosition(0) + 3, table->rowViewportPosition(2) + 3);
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, pos);
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, pos);
    EXPECT_EQ(rules->selectedRows(), QList<int>({0}));
}

TEST_F(RuleListTest, DisablingAnExpandedRuleCollapsesItsRow)
{
    ASSERT_TRUE(dropKinds({"AddText"}, 0));
    RuleTableCellView *view = rules->viewAtRow(0);
    // Expanding an AddText rule grows row 0 from 25 pixels to that kind's 312.
    view->disclosureBtn()->click();
    EXPECT_TRUE(rules->rules()[0]->disclosureBtnMode());
    EXPECT_EQ(area->rulesTableView()->rowHeight(0), 312);
    passes->clear();
    selectRuleRows({0});
    // Disabling the selected expanded rule collapses it back to 25, disables its disclosure button
    // and gives one pass.
    rules->disableSelectedRows();
    EXPECT_FALSE(rules->rules()[0]->disclosureBtnMode());
    EXPECT_EQ(area->rulesTableView()->rowHeight(0), 25);
    EXPECT_FALSE(view->disclosureBtn()->isEnabled());
    EXPECT_EQ(passes->count(), 1);
}

TEST_F(RuleListTest, ExpandedHeightsPerKind)
{
    const QHash<QString, int> &heights = rules->extendedHeightForRows();
    // Thirteen entries, one more than the palette's twelve kinds; among them is
    // RenamingRuleUserDlgInput, an id the palette lookup does not find.
    EXPECT_EQ(heights.size(), 13);
    EXPECT_EQ(heights.value("RenamingRuleAddSequence"), 508);
    EXPECT_EQ(heights.value("RenamingRuleUserDlgInput"), 117);
    EXPECT_EQ(heights.value("RenamingRuleAppleScript"), 400);
}

TEST_F(RuleListTest, RenameTakesANonBlankAnswerAndRunsNoPass)
{
    makeNamedRules(1);
    // A blank answer of spaces and a tab is refused and the name stays "0"; a real answer replaces
    // it. answerNextModal types into the dialog's field and presses Return when the dialog opens.
    for (const auto &[typed, expected] : {std::pair{" \t ", "0"}, std::pair{"Mine", "Mine"}}) {
        answerNextModal([typed = QString::fromLatin1(typed)](QWidget *w) {
            auto *field = w->findChild<QLineEdit *>("field");
            ASSERT_NE(field, nullptr);
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        rules->renameRuleAtIndex(0);
        EXPECT_EQ(rules->rules()[0]->name(), expected);
    }
    // The row's name label follows the new name, and neither rename ran a pass.
    EXPECT_EQ(rules->viewAtRow(0)->ruleNameLabel()->text(), "Mine");
    EXPECT_EQ(passes->count(), 0);
}

TEST_F(RuleListTest, PassShowsNewNamesLabelsAndTheRenameButton)
{
    const QString a = touch(tree.path(), "a.txt");
    touch(tree.path(), "b.txt");
    ASSERT_TRUE(addPathsAndWait({a, QDir(tree.path()).filePath("b.txt")}));
    EXPECT_FALSE(window->toolbarController()->isRenameBtnEnabled());   // no rule: every item is unchanged

    // '-' becomes the text that replaces characters not allowed in a file name.
    UserDefaults::standard().registerDefaults({{"replaceInvalidCharsWithTextField", "-"}});
    auto first = suffixRule("-1");
    auto off = suffixRule("-x");
    off->setEnabled(false);
    // The rules append -1, then -x (disabled), then /2: a.txt becomes a-1.txt, -x is skipped, then
    // a-1/2.txt, and the slash is replaced with '-', giving a-1-2.txt as the destination.
    auto last = suffixRule("/2");
    rules->setRules({first, off, last});
    passes->clear();
    files()->selectRow(0);
    // A zero wait lets queued events from the selection change run before the option write.
    QTest::qWait(0);
    first->setOption("testText", "changed");   // any option write sends a pass
    EXPECT_EQ(passes->count(), 1);
    EXPECT_EQ(files()->files()[0]->destinationPath(), QDir(tree.path()).filePath("a-1-2.txt"));
    EXPECT_EQ(files()->selectedRow(), 0);
    EXPECT_TRUE(window->toolbarController()->isRenameBtnEnabled());
    // Each label shows its own rule's input and output for the selected file; the disabled rule's
    // label stays empty.
    EXPECT_EQ(rules->viewAtRow(0)->ruleResultLabel()->text(), "a.txt -> a-1.txt");
    EXPECT_EQ(rules->viewAtRow(1)->ruleResultLabel()->text(), "");
    EXPECT_EQ(rules->viewAtRow(2)->ruleResultLabel()->text(), "a-1.txt -> a-1/2.txt");   // the raw result

    // Selecting another item shows its labels without a pass.
    files()->selectRow(1);
    // Row 0 now shows b.txt's step from the same pass, and the count stays at one.
    EXPECT_EQ(rules->viewAtRow(0)->ruleResultLabel()->text(), "b.txt -> b-1.txt");
    EXPECT_EQ(passes->count(), 1);

    // An item with no results yet leaves every label empty.
    auto fresh = File::fromPath(QDir(tree.path()).filePath("c.txt"), false);
    // c.txt was never part of a pass, so no rule holds a result for it.
    rules->updateRuleLabelsForFile(*fresh);
    EXPECT_EQ(rules->viewAtRow(0)->ruleResultLabel()->text(), "");
}

// Inside the rule list Tab moves through the editor's controls, as in a
// lone editor, and the table's current row stays.
TEST_F(RuleListTest, TabInARowsTextViewMovesTheFocusNotTheCurrentRow)
{
    ASSERT_TRUE(dropKinds({"ReplaceText", "AddText"}, 0));
    showWindow();
    // The window is activated and the test waits for it, so key clicks and focus checks reach the
    // real focus widget.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    RuleTableCellView *view = rules->viewAtRow(0);
    view->disclosureBtn()->click();
    ResponsiveNSStepperTableView *table = area->rulesTableView();
    table->setCurrentIndex(table->model()->index(0, 0));
    auto *search = view->findChild<JNTextView *>("replaceTextReplacedText");
    auto *replacement = view->findChild<JNTextView *>("replaceTextNewText");
    ASSERT_TRUE(search && replacement);

    search->setFocus();
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), replacement);
    EXPECT_EQ(table->currentIndex().row(), 0);
    QTest::keyClick(replacement, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(table->currentIndex().row(), 0);
    // Shift+Tab from the search field moves focus out of it, yet inserts no text and leaves row 0
    // current.
    QTest::keyClick(search, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), search);
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_TRUE(search->toPlainText().isEmpty());
    EXPECT_TRUE(replacement->toPlainText().isEmpty());
    // The application takes Shift as held until a key event says otherwise.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

// A script that neither its steps nor its time would stop for an hour ends
// when the pass is cancelled; Rename stays off until a pass runs to its end.
TEST_F(RuleListTest, CancelledPassStopsARunningScript)
{
    const QString a = touch(tree.path(), "a.txt");
    ASSERT_TRUE(addPathsAndWait({a}));
    auto script = std::make_shared<RenamingRuleAppleScript>();
    // Limits that neither the step count nor the CPU time reaches during the test, so only the
    // cancel can end the loop.
    applescript::ScriptLimits limits;
    limits.maxSteps = std::numeric_limits<std::int64_t>::max();
    limits.maxCpuTime = std::chrono::hours(1);
    script->setScriptLimits(limits);
    rules->setRules({script});
    script->setAppleScriptCode("set ruleResult to \"new.txt\"");
    // The first script's pass runs to its end, which turns Rename on.
    ASSERT_TRUE(window->toolbarController()->isRenameBtnEnabled());

    {
        const HangGuard guard;
        // setAppleScriptCode runs the pass on this thread, so the cancel has to come from another
        // thread; this one calls cancelPass 200 ms in, while the endless loop is running.
        std::thread canceller([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            rules->cancelPass();
        });
        script->setAppleScriptCode("repeat\nend repeat");
        canceller.join();
    }
    // The cancelled pass leaves Rename off.
    EXPECT_FALSE(window->toolbarController()->isRenameBtnEnabled());
    EXPECT_EQ(script->lastErrorStatus(), 0);   // the cancel is no error of the script

    script->setAppleScriptCode("set ruleResult to \"other.txt\"");
    // The next pass runs to its end, setting other.txt as the destination and turning Rename back
    // on.
    EXPECT_EQ(files()->files()[0]->destinationPath(), QDir(tree.path()).filePath("other.txt"));
    EXPECT_TRUE(window->toolbarController()->isRenameBtnEnabled());
}

// A cancel stored before a pass begins stops that pass, which then clears
// it: the change after runs in full.
TEST_F(RuleListTest, CancelStoredBeforeAPassStopsThatPassOnly)
{
    const QString a = touch(tree.path(), "a.txt");
    ASSERT_TRUE(addPathsAndWait({a}));
    QString suffix = "-1";
    // The rule reads `suffix` by reference at each pass, so changing it between option writes
    // changes what the next pass produces.
    auto rule = std::make_shared<FunctionRule>([&suffix](const QString &name, const File &, const FileList &) {
        return name + suffix;
    });
    rules->setRules({rule});
    rule->setOption("testText", "w");
    ASSERT_EQ(files()->files()[0]->destinationPath(), QDir(tree.path()).filePath("a-1.txt"));
    ASSERT_TRUE(window->toolbarController()->isRenameBtnEnabled());

    // The cancel is stored while no pass is running: the pass for option x stops, keeps the old
    // a-1.txt and turns Rename off.
    rules->cancelPass();
    suffix = "-2";
    rule->setOption("testText", "x");
    EXPECT_EQ(files()->files()[0]->destinationPath(), QDir(tree.path()).filePath("a-1.txt"));
    EXPECT_FALSE(window->toolbarController()->isRenameBtnEnabled());

    suffix = "-3";
    rule->setOption("testText", "y");
    // The x pass cleared the stored cancel, so the y pass runs in full and gives a-3.txt.
    EXPECT_EQ(files()->files()[0]->destinationPath(), QDir(tree.path()).filePath("a-3.txt"));
    EXPECT_TRUE(window->toolbarController()->isRenameBtnEnabled());
}

TEST_F(RuleListTest, ChangesWhileAWorkerOwnsTheListGiveOnePassAfterwards)
{
    const QString a = touch(tree.path(), "a.txt");
    auto rule = suffixRule("-1");
    rules->setRules({rule});
    passes->clear();

    // Finished add: its own pass is the one that follows.
    files()->addFilesOrFolders({QUrl::fromLocalFile(a)}, 0);
    // While the add runs, a worker owns the file list; option writes then send no pass and only
    // mark one as held back.
    ASSERT_TRUE(files()->isFilesListOwnedByWorker());
    rule->setOption("testText", "x");
    rule->setOption("testText", "y");
    EXPECT_EQ(passes->count(), 0);
    EXPECT_TRUE(rules->isPassHeldBack());
    // The add is done once its progress HUD is gone, and the short wait lets queued signals
    // arrive. The add's own pass is the one counted, covering both held-back writes.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000));
    QTest::qWait(20);
    EXPECT_EQ(passes->count(), 1);
    EXPECT_FALSE(rules->isPassHeldBack());

    // Cancelled add: no pass of its own, so the held-back change gets one.
    passes->clear();
    touch(tree.path(), "b.txt");
    files()->addFilesOrFolders({QUrl::fromLocalFile(QDir(tree.path()).filePath("b.txt"))}, 1);
    // Setting the cancel flag right after the add starts means the add gives no pass of its own.
    files()->addFilesOrFoldersCancelFlag() = true;
    rule->setOption("testText", "z");
    // Delete in the file list is the worker's list too.
    files()->selectRow(0);
    NotificationCenter::defaultCenter().post(notifications::kTableViewDeleteKey, files()->tableView());
    // The delete posted while the worker holds the list removes nothing, so one item remains.
    EXPECT_EQ(files()->files().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000));
    QTest::qWait(20);
    // The held-back change then gets exactly one pass.
    EXPECT_EQ(passes->count(), 1);
}

TEST_F(RuleListTest, FileListDeleteKeyRemovesItemsAndRunsAPass)
{
    const QString a = touch(tree.path(), "a.txt");
    ASSERT_TRUE(addPathsAndWait({a}));
    passes->clear();
    files()->selectRow(0);
    // Deleting the only file still runs a pass.
    QTest::keyClick(files()->tableView(), Qt::Key_Delete);
    EXPECT_TRUE(files()->files().isEmpty());
    EXPECT_EQ(passes->count(), 1);
}

TEST_F(RuleListTest, InterfaceSwitchFollowsTheNotifications)
{
    // Disabling interaction turns off the toolbar, the file list's drag listener, the metadata
    // table and the preferences item; the enabled notification turns the toolbar, drag listener
    // and preferences item back on.
    NotificationCenter::defaultCenter().post(notifications::kUserInteractionDisabled);
    EXPECT_FALSE(window->toolbarController()->isToolbarEnabled());
    EXPECT_FALSE(files()->dragListener());
    EXPECT_FALSE(window->metaDataTableViewController()->tableView()->isEnabled());
    EXPECT_FALSE(window->findChild<QAction *>("preferencesMenuItem")->isEnabled());
    NotificationCenter::defaultCenter().post(notifications::kUserInteractionEnabled);
    EXPECT_TRUE(window->toolbarController()->isToolbarEnabled());
    EXPECT_TRUE(files()->dragListener());
    EXPECT_TRUE(window->findChild<QAction *>("preferencesMenuItem")->isEnabled());
}

TEST_F(RuleListTest, SetRulesReplacesTheListAndTearsTheOldOnesDown)
{
    makeNamedRules(2);
    rules->setRules({constantRule("x")});
    // The count covers only the two replaced rules; adding the new rule adds none.
    EXPECT_EQ(passes->count(), 2);   // one per old rule
    EXPECT_EQ(rules->rules().size(), 1);
    // The table model and the row view follow the replacement.
    EXPECT_EQ(area->rulesTableView()->model()->rowCount(), 1);
    EXPECT_EQ(rules->viewAtRow(0)->objectValue(), rules->rules()[0]);
}

TEST_F(RuleListTest, PreferencesRunModallyFromTheirMenuItemAndOnePassFollowsClosing)
{
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    showWindow();
    const QString a = touch(tree.path(), "a.txt");
    ASSERT_TRUE(addPathsAndWait({a}));
    // The rule appends ":1"; with "_" typed as the replacement text, a:1.txt ends as a_1.txt.
    rules->setRules({suffixRule(":1")});
    passes->clear();
    QAction *item = window->findChild<QAction *>("preferencesMenuItem");
    ASSERT_TRUE(item);

    // The user types another replacement text and closes the window.
    QWidget *seen = nullptr;
    bool applicationModal = false;
    int passesWhileOpen = -1;
    // Checked from inside the dialog while it is open: it is application modal, and no pass has
    // run yet.
    answerNextModal([&](QWidget *modal) {
        seen = modal;
        applicationModal = modal->windowModality() == Qt::ApplicationModal;
        passesWhileOpen = passes->count();
        auto *field = modal->findChild<QLineEdit *>("replaceInvalidCharsWithTextField");
        ASSERT_TRUE(field);
        field->selectAll();
        QTest::keyClicks(field, "_");
        modal->close();
    });
    item->trigger();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(applicationModal);
    // The dialog is the window of the rules controller's preferences controller, and its parent is
    // the main window.
    EXPECT_EQ(seen, rules->preferencesWindowController()->window());
    EXPECT_EQ(seen->parentWidget(), window.get());
    EXPECT_EQ(passesWhileOpen, 0);
    EXPECT_EQ(passes->count(), 1);
    EXPECT_EQ(files()->files()[0]->destinationPath(), QDir(tree.path()).filePath("a_1.txt"));

    // The same window comes back; closing it unchanged still recomputes once.
    QWidget *again = nullptr;
    // The second open shows the same widget, and closing it unchanged still adds one pass, two in
    // all.
    answerNextModal([&](QWidget *modal) {
        again = modal;
        modal->close();
    });
    item->trigger();
    EXPECT_EQ(again, seen);
    EXPECT_EQ(passes->count(), 2);
}

} // namespace
} // namespace quillon::testing
