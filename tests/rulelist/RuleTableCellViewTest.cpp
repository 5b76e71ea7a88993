/*
 * Widget tests for the rule row view, alone or placed in a table, and for the factory that picks a
 * view for each rule kind. Row pairs a fresh add-text rule, whose delegate counts changes, with a
 * view that has a set expanded height and a line edit in its editor area. Members are destroyed in
 * reverse order, so the view goes first and the delegate last, outliving the rule that points at
 * it. The tests check the header's layout, tooltips on cut-off labels, the disclosure button, the
 * grey fill, first-click handling inside a table, and editor registration.
 */
#include "engine/RuleRegistry.h"
#include "rulelist/RuleEditorFactory.h"
#include "rulelist/RuleTableCellView.h"
#include "support/AllOptionsRule.h"
#include "support/TestRules.h"
#include "util/gui/ToolTipProbe.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace quillon;
using quillon::testing::CountingDelegate;

namespace {

// The fill expected behind a disabled row.
const QColor kGrey(220, 220, 220);

struct Row {
    explicit Row(int expandedHeight = 200)
    {
        rule = RuleRegistry::shared().create(u"RenamingRuleAddText"_qs);
        rule->setDelegate(&delegate);
        // The default of 200 is what the view's size hint reports below.
        view.setExpandedHeight(expandedHeight);
        // The layout is parented to the editor area, so the view owns the line edit.
        auto *layout = new QVBoxLayout(view.editorArea());
        layout->addWidget(edit = new QLineEdit);
    }

    CountingDelegate delegate;
    RenamingRulePtr rule;
    RuleTableCellView view;
    QLineEdit *edit = nullptr;
};

TEST(RuleTableCellView, HeaderIsTheTop25PointsAndControlsStayTopAligned)
{
    Row row;
    row.rule->setDisclosureBtnMode(true);
    row.view.setObjectValue(row.rule);
    row.view.show();
    EXPECT_EQ(row.view.sizeHint().height(), 200);
    QWidget *header = row.view.disclosureBtn()->parentWidget();
    // The heights are collapsed, exactly the expanded height, and taller than that.
    for (int height : {RuleTableCellView::kCollapsedHeight, 200, 320}) {
        row.view.resize(360, height);
        EXPECT_EQ(header->geometry(), QRect(0, 0, 360, 25)) << height;
        for (QWidget *part : QList<QWidget *>{row.view.disclosureBtn(), row.view.deleteRuleBtn()}) {
            const QRect inView(part->mapTo(&row.view, QPoint(0, 0)), part->size());
            EXPECT_TRUE(QRect(0, 0, 360, 25).contains(inView)) << height;
        }
        EXPECT_EQ(row.view.editorArea()->mapTo(&row.view, QPoint(0, 0)), QPoint(0, 25)) << height;
        // Neither squeezed when collapsed nor stretched when taller.
        EXPECT_EQ(row.view.editorArea()->height(), row.view.editorArea()->sizeHint().height()) << height;
        // The line edit stays near the top of the editor area at every height.
        EXPECT_LT(row.edit->y(), 15) << height;
    }
}

// The row's labels show their whole text as tooltip only while the row is
// too narrow for it.
TEST(RuleTableCellView, CutLabelsShowWholeAsTooltips)
{
    Row row;
    row.rule->setName(u"Add Text"_qs);
    row.view.setObjectValue(row.rule);
    row.view.resize(360, RuleTableCellView::kCollapsedHeight);
    row.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row.view, 30000));
    QLabel *name = row.view.ruleNameLabel();
    QLabel *result = row.view.ruleResultLabel();
    const QString longResult = u"holiday photo from the beach at sunset.jpg -> 2024-08-01 holiday photo from the beach.jpg"_qs;
    // A short result fits at 360 wide and gets no tooltip, while the long one is cut off and shows
    // in full.
    result->setText(u"a.txt -> b.txt"_qs);
    EXPECT_EQ(toolTipAt(result, result->rect().center()), QString());
    EXPECT_EQ(toolTipAt(name, name->rect().center()), QString());
    result->setText(longResult);
    EXPECT_EQ(toolTipAt(result, result->rect().center()), longResult);

    const QString longName = u"Put the date of the shot in front of every holiday photo"_qs;
    row.rule->setName(longName);
    // This pushes the rule's new name into the name label.
    row.view.refreshFromRule();
    row.view.resize(200, RuleTableCellView::kCollapsedHeight);
    QCoreApplication::processEvents();
    EXPECT_EQ(toolTipAt(name, name->rect().center()), longName);
    // At 1200 wide the long result fits again, so its tooltip goes away.
    row.view.resize(1200, RuleTableCellView::kCollapsedHeight);
    QCoreApplication::processEvents();
    EXPECT_EQ(toolTipAt(result, result->rect().center()), QString());
}

TEST(RuleTableCellView, DisclosureButtonExpandsTheRuleWithoutAPass)
{
    Row row;
    row.view.setObjectValue(row.rule);
    row.view.resize(360, 200);
    row.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row.view, 30000));
    EXPECT_FALSE(row.view.editorArea()->isVisible());

    QSignalSpy clicked(&row.view, &RuleTableCellView::disclosureBtnClicked);
    QTest::mouseClick(row.view.disclosureBtn(), Qt::LeftButton);
    EXPECT_TRUE(row.rule->disclosureBtnMode());
    EXPECT_TRUE(row.view.editorArea()->isVisible());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<RuleTableCellView *>(), &row.view);

    QTest::mouseClick(row.view.disclosureBtn(), Qt::LeftButton);
    EXPECT_FALSE(row.rule->disclosureBtnMode());
    EXPECT_FALSE(row.view.editorArea()->isVisible());
    // Expanding and collapsing are not reported to the delegate as rule changes.
    EXPECT_EQ(row.delegate.changes, 0);

    // The controller collapses a disabled rule and reloads its view.
    row.rule->setDisclosureBtnMode(true);
    row.rule->setEnabled(false);
    row.view.refreshFromRule();
    // A disabled rule keeps its expanded flag, but the button is disabled.
    EXPECT_TRUE(row.view.disclosureBtn()->isChecked());
    EXPECT_FALSE(row.view.disclosureBtn()->isEnabled());
    EXPECT_EQ(row.delegate.changes, 0);
}

TEST(RuleTableCellView, GreyFillFollowsTheDisclosureButtonsEnabledState)
{
    Row row;
    row.rule->setEnabled(false);
    row.view.setObjectValue(row.rule);
    row.view.resize(360, RuleTableCellView::kCollapsedHeight);
    const QPoint spot(180, 12); // under the empty result label
    // A disabled rule's row is filled grey, and enabling it and refreshing removes the fill.
    EXPECT_EQ(row.view.grab().toImage().pixelColor(spot), kGrey);

    row.rule->setEnabled(true);
    row.view.refreshFromRule();
    EXPECT_NE(row.view.grab().toImage().pixelColor(spot), kGrey);
}

TEST(RuleTableCellView, RowButtonsTakeTheFirstClickWithoutSelectingTheRow)
{
    Row row;
    QTableWidget table(2, 1);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.horizontalHeader()->setStretchLastSection(true);
    table.setRowHeight(0, RuleTableCellView::kCollapsedHeight);
    table.resize(400, 200);
    auto *view = new RuleTableCellView;
    view->setObjectValue(row.rule);
    // The table takes ownership of the view once it is set as the index widget.
    table.setIndexWidget(table.model()->index(0, 0), view);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table, 30000));

    QSignalSpy deleted(view, &RuleTableCellView::deleteRuleBtnClicked);
    QTest::mouseClick(view->disclosureBtn(), Qt::LeftButton);
    QTest::mouseClick(view->deleteRuleBtn(), Qt::LeftButton);
    EXPECT_TRUE(row.rule->disclosureBtnMode());
    EXPECT_EQ(deleted.count(), 1);
    // Clicks on the row's buttons do not select the row.
    EXPECT_FALSE(table.selectionModel()->hasSelection());

    // A click on the row's label goes to the table and selects the row.
    view->ruleNameLabel()->setText(u"Add Text"_qs);
    QTest::mouseClick(view->ruleNameLabel(), Qt::LeftButton);
    EXPECT_TRUE(table.selectionModel()->isRowSelected(0, {}));
}

// A distinct subclass, so the test can tell that the factory used the registered editor rather
// than the base view.
class KindEditor : public RuleTableCellView
{
public:
    using RuleTableCellView::RuleTableCellView;
};

TEST(RuleEditorFactory, MakesTheRegisteredEditorOrTheBaseView)
{
    // A kind no editor registers for, whatever other tests have registered.
    const RenamingRulePtr rule = std::make_shared<quillon::testing::AllOptionsRule>();
    // With no editor registered, the factory returns the base view. It names the view after the
    // rule kind plus "Cell", and its expanded height equals the collapsed height.
    std::unique_ptr<RuleTableCellView> base(RuleEditorFactory::createForRule(rule));
    const RuleTableCellView &baseView = *base;
    EXPECT_EQ(typeid(baseView), typeid(RuleTableCellView));
    EXPECT_EQ(base->objectName(), u"RenamingRuleTestAllOptionsCell"_qs);
    EXPECT_EQ(base->objectValue(), rule);
    EXPECT_EQ(base->expandedHeight(), RuleTableCellView::kCollapsedHeight);

    RuleEditorFactory::registerEditor(u"RenamingRuleTestAllOptions"_qs,
                                      [](QWidget *parent) { return new KindEditor(parent); });
    std::unique_ptr<RuleTableCellView> kind(RuleEditorFactory::createForRule(rule));
    // Registering an empty factory removes the registration, as hasEditor confirms below, so other
    // tests never see it.
    RuleEditorFactory::registerEditor(u"RenamingRuleTestAllOptions"_qs, {});
    EXPECT_NE(dynamic_cast<KindEditor *>(kind.get()), nullptr);
    EXPECT_EQ(kind->objectName(), u"RenamingRuleTestAllOptionsCell"_qs);
    EXPECT_FALSE(RuleEditorFactory::hasEditor(u"RenamingRuleTestAllOptions"_qs));
}

} // namespace
