/*
 * Builds the main window with three rules over four files. It checks one computed new name and the
 * expanded row's height, then saves a screenshot of the window to rulelist.png in the build
 * directory's test-artifacts folder.
 */
#include "engine/RuleRegistry.h"
#include "mainwindow/MainWindowFixture.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"

namespace quillon::testing {
namespace {

using RuleListScreenshotTest = MainWindowTest;

// Three rules, the first expanded, over a few files with their new names.
TEST_F(RuleListScreenshotTest, MainWindowWithRulesAndNewNames)
{
    UserDefaults::standard().registerDefaults({{"replaceInvalidCharsWithTextField", "-"}});
    RulesArea *area = RulesArea::install(window.get());
    showWindow();
    QStringList paths;
    for (const char *name : {"Holiday 001.jpg", "Holiday 002.jpg", "notes.txt", "Report final.pdf"})
        paths.append(touch(tree.path(), QString::fromUtf8(name)));
    ASSERT_TRUE(addPathsAndWait(paths));

    auto add = RuleRegistry::shared().create("RenamingRuleAddText");
    add->setOption("addTextInsertText",
                   QVariant::fromValue(RenamingRule::createAttrStringFromTokens(" (2026)")));
    // Expanded, so row 0 takes the extended height checked below.
    add->setDisclosureBtnMode(true);
    auto replace = RuleRegistry::shared().create("RenamingRuleReplaceText");
    replace->setOption("replaceTextReplacedText", QVariant::fromValue(AttributedString("Holiday")));
    replace->setOption("replaceTextNewText", QVariant::fromValue(AttributedString("Trip")));
    auto spaces = RuleRegistry::shared().create("RenamingRuleFixSpaces");
    RulesTableViewController *rules = area->rulesTableViewController();
    rules->setRules({add, replace, spaces});
    // Recomputes the new names after the rules are set. The short wait lets the window settle
    // before the checks and the grab.
    rules->didChangeRuleSettings();
    files()->selectRow(0);
    QTest::qWait(50);

    // "Holiday 001.jpg" becomes "Trip 001.jpg" through the replacement, then gets " (2026)" before
    // its extension, giving "Trip 001 (2026).jpg".
    EXPECT_EQ(QFileInfo(files()->files()[0]->destinationPath()).fileName(), "Trip 001 (2026).jpg");
    EXPECT_EQ(area->rulesTableView()->rowHeight(0), rules->extendedHeightForRows().value("RenamingRuleAddText"));
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString folder = QStringLiteral(QUILLON_BINARY_DIR "/test-artifacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/rulelist.png")));
}

} // namespace
} // namespace quillon::testing
