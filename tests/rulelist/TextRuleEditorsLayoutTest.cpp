/*
 * Lays out each text rule kind's editor, expanded, inside the main window's rule list and checks
 * that every visible direct control of its editor area fits within the row's expanded height and
 * gets at least its minimum size hint. The test creates one expanded rule per kind, adds one file
 * and selects it, then scrolls to each row, checks its height and saves a screenshot of each kind
 * under the build's test-artifacts folder.
 */
#include "engine/RuleRegistry.h"
#include "mainwindow/MainWindowFixture.h"
#include "rulelist/ResponsiveNSStepperTableView.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"
#include "rulelist/editors/RuleEditors.h"

namespace quillon::testing {
namespace {

// The six kinds checked here; each becomes a rule class by putting RenamingRule in front of the
// kind.
const QStringList kTextKinds = {u"AddText"_qs, u"ReplaceText"_qs, u"RemoveText"_qs,
                                u"FixSpaces"_qs, u"Translit"_qs, u"RegEx"_qs};

// Every control of the editor lies inside the row at its expanded height and
// gets at least its minimum size.
void expectNothingClipped(RuleTableCellView *view, const QString &kind)
{
    const QRect row(0, 0, view->width(), view->expandedHeight());
    const QList<QWidget *> widgets = view->editorArea()->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Only visible direct children of the editor area are measured; nested widgets are placed
        // by their own parents.
        if (!widget->isVisibleTo(view) || widget->parentWidget() != view->editorArea())
            continue;
        const std::string where = (kind + u' ' + widget->objectName()).toStdString();
        // The widget's box in the row view's coordinates, compared with a rectangle from 0 to the
        // expanded height.
        const QRect box(widget->mapTo(view, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(row.contains(box)) << where;
        const QSize minimum = widget->minimumSizeHint();
        EXPECT_GE(widget->width(), minimum.width()) << where;
        EXPECT_GE(widget->height(), minimum.height()) << where;
    }
    // The editor's preferred height plus the collapsed header height must also fit within the
    // expanded height.
    EXPECT_LE(view->editorArea()->sizeHint().height() + RuleTableCellView::kCollapsedHeight, view->expandedHeight())
        << kind.toStdString();
}

using TextRuleEditorsLayout = MainWindowTest;

// Each kind's row expanded in the window's rule list at the window's first
// size; one picture per kind goes to test-artifacts.
TEST_F(TextRuleEditorsLayout, ExpandedRowsFitTheirHeightInTheWindow)
{
    registerTextRuleEditors();
    RulesArea *area = RulesArea::install(window.get());
    RulesTableViewController *controller = area->rulesTableViewController();
    RuleList rules;
    for (const QString &kind : kTextKinds) {
        RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRule"_qs + kind);
        ASSERT_TRUE(rule);
        // Each rule starts expanded, so its row should take its expanded height once shown.
        rule->setDisclosureBtnMode(true);
        rules.append(rule);
    }
    showWindow();
    ASSERT_TRUE(addPathsAndWait({touch(tree.path(), u"Holiday_photo 001.jpg"_qs)}));
    controller->setRules(rules);
    files()->selectRow(0);
    // The wait lets layout and the pass for the selected file settle before anything is measured.
    QTest::qWait(50);

    const QString folder = QStringLiteral(QUILLON_BINARY_DIR "/test-artifacts");
    QDir().mkpath(folder);
    for (int row = 0; row < kTextKinds.size(); ++row) {
        RuleTableCellView *view = controller->viewAtRow(row);
        ASSERT_NE(view, nullptr);
        area->rulesTableView()->scrollTo(area->rulesTableView()->model()->index(row, 0));
        // The row is scrolled into view first, and the wait lets its layout catch up before the
        // checks and the screenshot.
        QTest::qWait(20);
        EXPECT_EQ(view->height(), view->expandedHeight());
        expectNothingClipped(view, kTextKinds[row]);
        EXPECT_TRUE(view->grab().save(folder + u"/editor-"_qs + kTextKinds[row] + u".png"_qs));
    }
}

} // namespace
} // namespace quillon::testing
