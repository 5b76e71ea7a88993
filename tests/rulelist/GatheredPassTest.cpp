#include "RulesAreaFixture.h"

#include "engine/rules/RenamingRuleAddText.h"
#include "engine/rules/RenamingRuleReplaceText.h"
#include "history/BatchItems.h"
#include "history/gui/ModalCloser.h"
#include "mainwindow/JNTextView.h"
#include "rulelist/RuleTableCellView.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <chrono>

namespace quillon::testing {
namespace {

using namespace std::chrono_literals;

// Typing into a rule's text field, with the rule alone in the list.
class GatheredPassTest : public RulesAreaTest
{
protected:
    void SetUp() override
    {
        RulesAreaTest::SetUp();
        installRulesArea();
        showWindow();
    }

    void listItems(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(touch(tree.path(), name));
        ASSERT_TRUE(addPathsAndWait(paths));
        files()->selectRow(0);
    }

    void editRule(const RenamingRulePtr &rule, const char *fieldName)
    {
        rules->setRules({rule});
        RuleTableCellView *view = rules->viewAtRow(0);
        view->disclosureBtn()->click();
        field = view->findChild<JNTextView *>(fieldName);
        ASSERT_TRUE(field);
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        countPasses();
    }

    // Queues the keys as the window system would: delivered together, in
    // one round of the event loop.
    void queueKeys(const QString &keys)
    {
        for (const QChar c : keys) {
            const auto key = Qt::Key(c.toUpper().unicode());
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    }

    // Runs the event loop until no pass is owed (hang guard only).
    void settle()
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !rules->isPassGathering(); }, 30000));
    }

    QStringList newNames() const
    {
        QStringList out;
        for (const FilePtr &file : files()->files())
            out.append(file->destinationPath().mid(tree.path().size() + 1));
        return out;
    }

    // The names and the first item's label the window shows equal what a
    // pass run now gives.
    void expectFreshPassGives(const QStringList &expected)
    {
        const QStringList shown = newNames();
        const QString label = rules->viewAtRow(0)->ruleResultLabel()->text();
        rules->updateFilenames();
        passes->removeLast();
        EXPECT_EQ(shown, newNames());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(label, "a.txt -> " + expected[0]);
    }

    std::shared_ptr<RenamingRuleAddText> addText(const QString &text)
    {
        auto rule = std::make_shared<RenamingRuleAddText>();
        rule->setOptionAt(RenamingRuleAddText::InsertText, QVariant::fromValue(AttributedString(text)));
        return rule;
    }

    JNTextView *field = nullptr;
};

TEST_F(GatheredPassTest, KeysQueuedTogetherOnASlowListShareOnePass)
{
    listItems({"a.txt", "b.txt", "c.txt"});
    auto rule = addText("x");
    editRule(rule, "addTextInsertText");
    rules->setGatheredPassThreshold(0ns);
    queueKeys("yzw");
    settle();
    EXPECT_EQ(passes->count(), 1);
    EXPECT_EQ(field->toPlainText(), "xyzw");
    EXPECT_EQ(RenamingRule::textValue(rule->optionAt(RenamingRuleAddText::InsertText)), "xyzw");
    expectFreshPassGives({"axyzw.txt", "bxyzw.txt", "cxyzw.txt"});
}

// Keys that come one by one get a pass each: within the key on a quick list,
// after it when passes are gathered.
TEST_F(GatheredPassTest, KeysHandledOneByOneGetAPassEach)
{
    listItems({"a.txt", "b.txt", "c.txt"});
    for (const bool gathered : {false, true}) {
        SCOPED_TRACE(gathered ? "gathered" : "quick");
        editRule(addText("x"), "addTextInsertText");
        if (gathered)
            rules->setGatheredPassThreshold(0ns);
        QString typed = "x";
        for (const QChar c : QStringLiteral("pq")) {
            typed += c;
            queueKeys(QString(c));
            QCoreApplication::processEvents();
            EXPECT_EQ(rules->isPassGathering(), gathered);
            settle();
            EXPECT_EQ(passes->count(), typed.size() - 1);
            EXPECT_EQ(field->toPlainText(), typed);
            expectFreshPassGives({"a" + typed + ".txt", "b" + typed + ".txt", "c" + typed + ".txt"});
        }
    }
}

// Where the pass is slow, keys typed in a row are all shown before it runs:
// it waits for the keys to pause, and then one pass gives every key.
TEST_F(GatheredPassTest, SlowPassWaitsForTheKeysToPause)
{
    listItems({"a.txt", "b.txt"});
    auto rule = addText("x");
    editRule(rule, "addTextInsertText");
    rules->setGatheredPassThreshold(0ns);
    rules->setTypingPause(2s, 0ns);
    for (const QChar c : QStringLiteral("yz")) {
        queueKeys(QString(c));
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        EXPECT_TRUE(rules->isPassGathering());
        EXPECT_EQ(passes->count(), 0);
    }
    EXPECT_EQ(field->toPlainText(), "xyz");
    settle();
    EXPECT_EQ(passes->count(), 1);
    expectFreshPassGives({"axyz.txt", "bxyz.txt"});
}

// A gathered pass still owed runs before anything reads its results.
TEST_F(GatheredPassTest, OwedPassRunsBeforeASortByNewNameAndBeforeRename)
{
    UserDefaults::standard().registerDefaults(UserDefaults::registeredDefaultValues());
    ASSERT_TRUE(UndoManager::sharedManager().dbInit());
    listItems({"ab.txt", "b.txt"});
    auto rule = std::make_shared<RenamingRuleReplaceText>();
    rule->setOptionAt(RenamingRuleReplaceText::NewText, QVariant::fromValue(AttributedString("z")));
    editRule(rule, "replaceTextReplacedText");
    rules->setGatheredPassThreshold(0ns);

    // Replacing "a" puts ab.txt (zb.txt) after b.txt.
    queueKeys("a");
    QCoreApplication::processEvents();   // the key, not yet its pass
    ASSERT_TRUE(rules->isPassGathering());
    ASSERT_EQ(newNames(), (QStringList{"ab.txt", "b.txt"}));
    files()->sortDescriptorsDidChange(filesorting::Column::NewName, true);
    EXPECT_FALSE(rules->isPassGathering());
    EXPECT_EQ(names(files()->files()), (QStringList{"b.txt", "ab.txt"}));
    EXPECT_EQ(newNames(), (QStringList{"b.txt", "zb.txt"}));

    queueKeys("b");
    QCoreApplication::processEvents();
    ASSERT_TRUE(rules->isPassGathering());
    ModalCloser modals;
    QSignalSpy renamed(files(), &FilesTableViewController::renameFinished);
    files()->renameAll();
    ASSERT_TRUE(renamed.wait(30000));
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"b.txt", "z.txt"}));
}

} // namespace
} // namespace quillon::testing
