/*
 * Shows four rule kinds, each expanded as the only row in the main window's rule list, at a large
 * and a smaller window size. For each, it checks that every visible editor control lies inside the
 * row: always at the bottom edge, and at the right edge only when the list is widened. It also
 * saves a grab of the window as a PNG under the build directory's test-artifacts folder.
 */
#include "engine/RuleRegistry.h"
#include "mainwindow/MainWindowFixture.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"

#include <QDir>
#include <QSplitter>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct Shot
{
    QString repoId;
    QSize window;
    bool wide; // the rule list wide enough for every control
};

class NumberRuleEditorsScreenshotTest : public MainWindowTest
{
protected:
    // The kind's row, expanded, alone in the window's rule list over a few files.
    RuleTableCellView *showExpanded(const Shot &shot)
    {
        // The rules area is installed again for each shot, into the same window.
        RulesArea *area = RulesArea::install(window.get());
        RulesTableViewController *rules = area->rulesTableViewController();
        window->resize(shot.window);
        auto *splitter = window->findChild<QSplitter *>(u"mainSplitter"_qs);
        // Splits the width one third to two thirds, for example 433 and 866 at 1300. If no
        // splitter with that name is found, the panes keep their sizes.
        if (shot.wide && splitter)
            splitter->setSizes({shot.window.width() / 3, 2 * shot.window.width() / 3});
        showWindow();
        // The window persists across the shots of one test, so the two files are added only on the
        // first shot.
        if (files()->files().isEmpty()) {
            EXPECT_TRUE(addPathsAndWait({touch(tree.path(), u"Holiday-001.jpg"_qs),
                                         touch(tree.path(), u"notes (draft).txt"_qs)}));
        }
        // The registry name is "RenamingRule" followed by the repository id, for example
        // "RenamingRuleAddSequence".
        const RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRule"_qs + shot.repoId);
        rule->setDisclosureBtnMode(true);
        rules->setRules({rule});
        // The settings change comes before row 0 is selected and events are processed, so the row
        // is laid out at its expanded size before it is measured.
        rules->didChangeRuleSettings();
        files()->selectRow(0);
        QCoreApplication::processEvents();
        return rules->viewAtRow(0);
    }
};

TEST_F(NumberRuleEditorsScreenshotTest, ExpandedRowsShowEveryControlUnclipped)
{
    const QString folder = QStringLiteral(QUILLON_BINARY_DIR "/test-artifacts");
    QDir().mkpath(folder);
    const QList<Shot> shots{
        {u"RemoveRange"_qs, {1300, 900}, true},     {u"StripCharacters"_qs, {1300, 900}, true},
        {u"AddSequence"_qs, {1300, 900}, true},     {u"AppleScript"_qs, {1300, 900}, true},
        {u"RemoveRange"_qs, {1000, 650}, false},    {u"StripCharacters"_qs, {1000, 650}, false},
        {u"AddSequence"_qs, {1000, 650}, false},    {u"AppleScript"_qs, {1000, 650}, false},
    };
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.repoId.toStdString() + (shot.wide ? " wide" : " default width"));
        RuleTableCellView *view = showExpanded(shot);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->editorArea()->isVisible());
        EXPECT_EQ(view->height(), view->expandedHeight());
        const QRect row = view->rect();
        for (QWidget *control : view->editorArea()->findChildren<QWidget *>()) {
            // Hidden controls and Qt's internal children, named with a "qt_" prefix, are skipped.
            if (!control->isVisibleTo(view) || control->objectName().startsWith(u"qt_"_qs))
                continue;
            // Each control's rectangle is mapped into the row's coordinates, so nested controls
            // are compared against the same edges.
            const QRect at(control->mapTo(view, QPoint(0, 0)), control->size());
            EXPECT_LE(at.bottom(), row.bottom()) << control->objectName().toStdString();
            if (shot.wide) {
                EXPECT_LE(at.right(), row.right()) << control->objectName().toStdString();
            }
        }
        // Writes, for example, editor-RemoveRange.png for a wide shot and
        // editor-RemoveRange-narrow.png otherwise.
        const QString file = folder + u"/editor-%1%2.png"_qs.arg(shot.repoId, shot.wide ? u""_qs : u"-narrow"_qs);
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
}

} // namespace
