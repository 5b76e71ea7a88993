/*
 * Tests the script rule's code highlighter and its row editor. HighlightedLines feeds lines
 * through a plain-text document and reads back a per-character format mask and a state for each
 * block. A table of cases checks comment, text and keyword spans and the state carried from line
 * to line, and a second test checks that editing comment marks recolours the lines below. The
 * editor tests check that loaded code is shown without being written back, that each keystroke
 * writes the whole code, and that the profile buttons stay disabled until connected.
 * AppleScriptRowTest places the rule in the window's list and checks passes, the verify alert and
 * the status image.
 */
#include "EditorTestSupport.h"
#include "RulesAreaFixture.h"

#include "engine/rules/RenamingRuleAppleScript.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/AppleScriptSyntaxHighlighter.h"
#include "util/gui/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace quillon;
using namespace quillon::testing;

namespace {

// The registry name that EditorUnderTest uses to build the script rule's editor.
const QString kAppleScript = u"RenamingRuleAppleScript"_qs;
using Highlighter = AppleScriptSyntaxHighlighter;

// One character per character of the line: k keyword, c comment, t text
// literal, '.' nothing.
QString formatMask(const QTextBlock &block, const Highlighter &highlighter)
{
    // Starts with '.' for every character, and each format range overwrites its span with its
    // letter. A format that matches none of the three leaves '?', so an unexpected format shows up
    // in the failure. Ranges are clipped to the line's length.
    QString mask(block.text().size(), u'.');
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        QChar kind = u'?';
        if (range.format == highlighter.keywordFormat())
            kind = u'k';
        else if (range.format == highlighter.commentFormat())
            kind = u'c';
        else if (range.format == highlighter.textFormat())
            kind = u't';
        for (int i = range.start; i < range.start + range.length && i < mask.size(); ++i)
            mask[i] = kind;
    }
    return mask;
}

struct HighlightedLines
{
    explicit HighlightedLines(const QStringList &lines)
    {
        // Laid out as the code editor lays it out; without a layout the
        // document reports no changes to a highlighter.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        // The highlighter is attached before the text is set, so setPlainText highlights every
        // block.
        highlighter.setDocument(&document);
        document.setPlainText(lines.join(u'\n'));
    }

    QStringList masks() const
    {
        QStringList out;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            out.append(formatMask(block, highlighter));
        return out;
    }

    QList<int> states() const
    {
        // The userState that the highlighter left on each block, in document order.
        QList<int> out;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            out.append(block.userState());
        return out;
    }

    QTextDocument document;
    // Constructed without a document; the constructor attaches it to the member document.
    Highlighter highlighter{nullptr};
};

struct HighlightCase
{
    const char *what;
    QStringList lines;
    QStringList masks;
    QList<int> states;
};

TEST(AppleScriptSyntaxHighlighter, BlockCommentsAndTextsCarryTheirStateOverLines)
{
    const int text = Highlighter::kInsideText;
    // In the first case the state is 1 after one open mark, 2 after a nested one, and 0 once both
    // are closed, so its third line is comment for 11 characters and code after. In the third case
    // kInsideText carries over two lines until the closing quote on the third line.
    const QList<HighlightCase> cases{
        {"a block comment opened, nested and closed over three lines",
         {u"set x to \"a\" (* one"_qs, u"set -- still (* nested"_qs, u"*) still *) set y"_qs},
         {u"kkk...kk.ttt.cccccc"_qs, QString(22, u'c'), QString(11, u'c') + u".kkk.."_qs},
         {1, 2, 0}},
        {"comment marks inside a text or a line comment open nothing",
         {u"\"(* not\" -- (* not either"_qs, u"# also a comment (*"_qs, u"return x"_qs},
         {u"tttttttt."_qs + QString(16, u'c'), QString(19, u'c'), u"kkkkkk.."_qs},
         {0, 0, 0}},
        {"a text literal over lines hides comment marks",
         {u"set s to \"ab"_qs, u"-- (* c"_qs, u"d\" & tell"_qs},
         {u"kkk...kk.ttt"_qs, u"ttttttt"_qs, u"tt...kkkk"_qs},
         {text, text, 0}},
        {"an escaped quote stays inside the text",
         {u"\"a\\\"b\" to"_qs},
         {u"tttttt.kk"_qs},
         {0}},
        {"curly quotes, letter case and names between bars",
         {u"\u201Cx -- y\u201D to"_qs, u"SET |set| To"_qs},
         {u"tttttttt.kk"_qs, u"kkk.......kk"_qs},
         {0, 0}},
        {"a comment left open runs to the end",
         {u"(*"_qs, u"x"_qs, u""_qs},
         {u"cc"_qs, u"c"_qs, u""_qs},
         {1, 1, 1}},
        {"a stray closing mark is no comment",
         {u"x *) to"_qs},
         {u".....kk"_qs},
         {0}},
    };
    for (const HighlightCase &c : cases) {
        // Tags each failure with the case's description, since the cases share one loop.
        SCOPED_TRACE(c.what);
        const HighlightedLines lines(c.lines);
        EXPECT_EQ(lines.masks(), c.masks);
        EXPECT_EQ(lines.states(), c.states);
    }
}

TEST(AppleScriptSyntaxHighlighter, OpeningOrClosingACommentRecoloursTheLinesBelow)
{
    HighlightedLines lines({u"(* a"_qs, u"b"_qs, u"c *)"_qs, u"set d"_qs});
    const QStringList commented{u"cccc"_qs, u"c"_qs, u"cccc"_qs, u"kkk.."_qs};
    const QStringList plain{u".."_qs, u"."_qs, u"...."_qs, u"kkk.."_qs};
    ASSERT_EQ(lines.masks(), commented);

    // The opening mark deleted: the next lines are code again.
    QTextCursor cursor(&lines.document);
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    // Removing characters 0 to 2 deletes "(*", leaving " a"; every line becomes code, and every
    // state returns to 0.
    cursor.removeSelectedText();
    EXPECT_EQ(lines.masks(), plain);
    EXPECT_EQ(lines.states(), (QList<int>{0, 0, 0, 0}));

    cursor.setPosition(0);
    cursor.insertText(u"(*"_qs);
    EXPECT_EQ(lines.masks(), commented);

    // The closing mark deleted: the comment runs on to the end.
    cursor.setPosition(lines.document.findBlockByNumber(2).position() + 2);
    cursor.setPosition(cursor.position() + 2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(lines.masks(), (QStringList{u"cccc"_qs, u"c"_qs, u"cc"_qs, u"ccccc"_qs}));
    EXPECT_EQ(lines.states(), (QList<int>{1, 1, 1, 1}));
}

// A new rule with the given code and no delegate, so nothing counts its writes until a test sets
// one.
std::shared_ptr<RenamingRuleAppleScript> scriptRule(const QString &code)
{
    auto rule = std::make_shared<RenamingRuleAppleScript>();
    rule->setAppleScriptCode(code);
    return rule;
}

TEST(AppleScriptRuleTableCellView, ALoadedScriptIsShownAsStoredWithoutBeingWritten)
{
    // The tab, the no-break space and the trailing newline would show any conversion of the code
    // while it is loaded.
    const QString stored = u"-- tab\there\nset ruleResult to \"a\u00A0b\"\n"_qs;
    const auto rule = scriptRule(stored);
    EditorUnderTest e(kAppleScript, rule);
    auto *code = e.control<QPlainTextEdit>("appleScriptCode");
    EXPECT_EQ(code->toPlainText().size(), stored.size());
    // The raw text keeps no-break spaces that toPlainText would normalize; paragraph separators
    // are turned back into '\n' to compare with the stored code.
    EXPECT_EQ(code->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), stored);
    EXPECT_EQ(e.delegate.changes, 0);

    // A profile loaded into the row: the new code is shown, nothing written.
    const auto profile = scriptRule(u"set ruleResult to \"p\""_qs);
    profile->setDelegate(&e.delegate);
    // Switching the row to another rule and back, then refreshing, must show each rule's code and
    // write nothing to either.
    e.view->setObjectValue(profile);
    EXPECT_EQ(code->toPlainText(), u"set ruleResult to \"p\""_qs);
    rule->setAppleScriptCode(u"return 1"_qs);
    e.delegate.changes = 0;
    e.view->setObjectValue(rule);
    e.view->refreshFromRule();
    EXPECT_EQ(code->toPlainText(), u"return 1"_qs);
    EXPECT_EQ(e.delegate.changes, 0);
    EXPECT_EQ(rule->appleScriptCode(), u"return 1"_qs);

    // Each keystroke writes the whole code at once, as typed.
    rule->setAppleScriptCode(stored);
    e.view->refreshFromRule();
    // The counter is reset after the refresh, so only the keystrokes below are counted: one write
    // per key.
    e.delegate.changes = 0;
    code->setFocus();
    code->moveCursor(QTextCursor::End);
    QTest::keyClicks(code, u"ab"_qs);
    EXPECT_EQ(e.delegate.changes, 2);
    EXPECT_EQ(rule->appleScriptCode(), stored + u"ab"_qs);
    QTest::keyClick(code, Qt::Key_Tab);
    // The code editor inserts Tab into the code instead of moving focus.
    EXPECT_EQ(rule->appleScriptCode(), stored + u"ab\t"_qs); // Tab belongs to the code
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(rule->appleScriptCode(), stored + u"ab\t\n"_qs);
    EXPECT_EQ(e.delegate.changes, 4);
}

// The save, browse and share buttons are visible but disabled while nothing is connected to them.
// Creating the QSignalSpy connects to the save signal, after which save becomes enabled while
// share stays disabled. A click emits the signal once with the button as its argument and does not
// write to the rule.
TEST(AppleScriptRuleTableCellView, ProfileButtonsAreSeamsThatWakeWhenConnected)
{
    EditorUnderTest e(kAppleScript);
    auto *view = dynamic_cast<AppleScriptRuleTableCellView *>(e.view.get());
    ASSERT_NE(view, nullptr);
    const QList<QAbstractButton *> buttons{view->saveProfileBtn(), view->browseProfilesBtn(), view->shareProfileBtn()};
    for (QAbstractButton *button : buttons) {
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    // The refresh is the editor's own.
    EXPECT_TRUE(view->refreshProfilesBtn()->isEnabled());
    QSignalSpy saves(view, &AppleScriptRuleTableCellView::saveProfileRegExAppleScriptBtnClicked);
    EXPECT_TRUE(view->saveProfileBtn()->isEnabled());
    EXPECT_FALSE(view->shareProfileBtn()->isEnabled());
    QTest::mouseClick(view->saveProfileBtn(), Qt::LeftButton);
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves[0][0].value<QAbstractButton *>(), view->saveProfileBtn());
    EXPECT_EQ(e.delegate.changes, 0);
}

// An AppleScript rule in the window's rule list, over two listed files.
class AppleScriptRowTest : public RulesAreaTest
{
protected:
    // The window is activated and waited on so typed keys reach the focused editor. Two files are
    // listed so the rule has something to run on. The rule's code names every file "ab".
    void SetUp() override
    {
        RulesAreaTest::SetUp();
        installRulesArea();
        showWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
        ASSERT_TRUE(addPathsAndWait({touch(tree.path(), u"a.txt"_qs), touch(tree.path(), u"b.txt"_qs)}));
        rule = scriptRule(u"set ruleResult to \"ab\""_qs);
        rule->setDisclosureBtnMode(true);
        rules->setRules({rule});
        rules->didChangeRuleSettings(); // as a loaded preset does
        view = dynamic_cast<AppleScriptRuleTableCellView *>(rules->viewAtRow(0));
        ASSERT_NE(view, nullptr);
        code = view->codeEditorView();
    }

    QString newName(int item) const
    {
        // The file-name part of the item's planned destination.
        return QFileInfo(files()->files().at(item)->destinationPath()).fileName();
    }

    // Clicks verify and returns the alert's message and details.
    std::pair<QString, QString> verify()
    {
        // Answers the next modal: if it is a message box, its text and informative text are
        // captured and it is accepted. The verify button is then clicked. Both strings stay empty
        // if no message box appears.
        std::pair<QString, QString> shown;
        answerNextModal([&shown](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown = {box->text(), box->informativeText()};
                box->accept();
            }
        });
        QTest::mouseClick(view->verifyAppleScriptBtn(), Qt::LeftButton);
        return shown;
    }

    bool showsStatus(const QString &name) const
    {
        // Compares the pixels of the 16-pixel status image with the pixmap the row shows.
        const QImage expected = AppleScriptRuleTableCellView::statusImage(name).pixmap(16).toImage();
        return view->checkImageView()->pixmap().toImage() == expected;
    }

    std::shared_ptr<RenamingRuleAppleScript> rule;
    AppleScriptRuleTableCellView *view = nullptr;
    QPlainTextEdit *code = nullptr;
};

TEST_F(AppleScriptRowTest, EveryKeystrokeRunsAPassWhileTheCodeKeepsTheFocus)
{
    ASSERT_EQ(newName(0), u"ab"_qs);
    countPasses();
    code->setFocus();
    QTextCursor cursor = code->textCursor();
    // The code's first 'b' is the one in "ab", so typing 'c' there gives "acb".
    cursor.setPosition(int(code->toPlainText().indexOf(u'b')));
    code->setTextCursor(cursor);
    QTest::keyClicks(code, u"c"_qs);
    EXPECT_EQ(passes->count(), 1);
    EXPECT_EQ(rule->appleScriptCode(), u"set ruleResult to \"acb\""_qs);
    EXPECT_EQ(newName(0), u"acb"_qs);
    // Both files get "acb" because the script's result does not depend on the file.
    EXPECT_EQ(newName(1), u"acb"_qs);
    EXPECT_EQ(QApplication::focusWidget(), code);
}

TEST_F(AppleScriptRowTest, VerifyTellsTheLastRunAndTheStatusImageFollowsIt)
{
    // The rule has run in the pass of setRules: success.
    EXPECT_EQ(rule->lastErrorStatus(), 0);
    EXPECT_TRUE(showsStatus(RenamingRuleAppleScript::kImageOK));
    EXPECT_EQ(verify(), std::make_pair(u"AppleScript code was verified successfully."_qs, QString()));

    // A syntax error typed into the code.
    code->setFocus();
    code->moveCursor(QTextCursor::End);
    // Appending " &" leaves the code with a syntax error. The status becomes 1 and the error image
    // shows, and the first file's new name falls back to its own name "a.txt".
    QTest::keyClicks(code, u" &"_qs);
    EXPECT_EQ(rule->lastErrorStatus(), 1);
    EXPECT_TRUE(showsStatus(RenamingRuleAppleScript::kImageError));
    EXPECT_EQ(newName(0), u"a.txt"_qs);
    const auto [message, details] = verify();
    EXPECT_EQ(message, u"AppleScript error"_qs);
    EXPECT_EQ(details, rule->lastErrorString());
    EXPECT_FALSE(details.isEmpty());

    // A pass set off elsewhere (here a change of the code from outside the
    // editor) is shown too while the row is visible.
    rule->setAppleScriptCode(u"set ruleResult to \"z\""_qs);
    EXPECT_EQ(rule->lastErrorStatus(), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return showsStatus(RenamingRuleAppleScript::kImageOK); }, 30000));
    EXPECT_EQ(verify().first, u"AppleScript code was verified successfully."_qs);
}

TEST_F(AppleScriptRowTest, AScriptThatNeverRanVerifiesAsSuccess)
{
    // A rule loaded into the list while no file is listed never runs.
    files()->mutableFiles().clear();
    files()->updateFiles();
    const auto loaded = scriptRule(u"this is no script"_qs);
    loaded->setDisclosureBtnMode(true);
    rules->setRules({loaded});
    view = dynamic_cast<AppleScriptRuleTableCellView *>(rules->viewAtRow(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(loaded->lastErrorStatus(), -1);
    // A rule that never ran still verifies as a success and shows the OK image, even though its
    // code is no valid script.
    EXPECT_EQ(verify().first, u"AppleScript code was verified successfully."_qs);
    EXPECT_TRUE(showsStatus(RenamingRuleAppleScript::kImageOK));
}

} // namespace
