/*
 * Tests the editor for adding and editing presets by running it in its modal loop and logging what
 * it asks of its delegate. RecordingOwner stands in for the delegate. It logs each request as a
 * string and, unless refuse is set, ends the loop and closes the editor; that is how runWith gets
 * control back. The fixture builds an add-mode editor and wires the owner to it. The edit-mode
 * case builds a second editor and repoints owner.editor and the delegate before running it. The
 * last test checks the placeholder text view on its own, outside any editor.
 */
#include "presets/widgets/AddNewPresetDelegate.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/MyTextViewWithPlaceHolder.h"

#include "AlertAnswer.h"
#include "util/gui/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Records the requests; carries them out (closing the editor) unless told not to.
class RecordingOwner : public AddNewPresetDelegate
{
public:
    // Cancel is only logged, never carried out here. The cancel tests still pass runWith's
    // hidden-window check, so the editor must end its own loop on cancel.
    void shouldCancelNewPreset() override { calls << QStringLiteral("cancel"); }
    void shouldAddNewPreset(const QString &name, const QString &comments) override
    {
        // The brackets keep surrounding whitespace visible, so a test can see a name arrive
        // untrimmed, e.g. "add[  two words\t][line one\nline two]".
        calls << QStringLiteral("add[%1][%2]").arg(name, comments);
        carryOut();
    }
    void shouldEditPreset(const QString &oldName, const QString &newName, const QString &comments) override
    {
        calls << QStringLiteral("edit[%1][%2][%3]").arg(oldName, newName, comments);
        carryOut();
    }

    AddNewPresetWindowController *editor = nullptr;
    bool refuse = false;
    QStringList calls;

private:
    void carryOut()
    {
        // With refuse set, or no editor attached, the request is only logged and the window stays
        // up. This lets one modal run fire several confirmations.
        if (refuse || !editor)
            return;
        // Both calls are needed: stopModal ends the loop that runModal is blocked in, and close
        // hides the window that runWith expects to be hidden.
        editor->stopModal();
        editor->close();
    }
};

class AddNewPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset(AddNewPresetWindowController::initAsAddPreset());
        // carryOut acts on owner.editor, so it must point at the editor that is running. Otherwise
        // nothing ends the loop.
        owner.editor = editor.get();
        editor->setDelegate(&owner);
    }

    // Runs the editor modally while `act` works on it; `act` must end the loop.
    void runWith(std::function<void()> act)
    {
        // The answer is registered before runModal because runModal blocks. act then runs from
        // inside that loop.
        answerNextModal([act = std::move(act)](QWidget *) { act(); });
        editor->runModal();
        EXPECT_FALSE(editor->isVisible());
    }

    // Declared before editor, so it is destroyed after it: the editor never outlives the delegate
    // pointer it holds.
    RecordingOwner owner;
    std::unique_ptr<AddNewPresetWindowController> editor;
};

} // namespace

TEST_F(AddNewPresetTest, ModesTitlesAndWhatTheOwnerReceives)
{
    EXPECT_EQ(editor->windowTitle(), "New Preset");
    EXPECT_FALSE(editor->editMode());
    EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(editor->nameTextField()->text(), "");
    runWith([this] {
        editor->nameTextField()->setText("  two words\t");
        editor->commentsTextView()->setPlainText("line one\nline two");
        editor->okBtn()->click();
    });
    // Name and comments reach the owner exactly as typed, with the leading spaces and the tab
    // kept.
    EXPECT_EQ(owner.calls, QStringList({"add[  two words\t][line one\nline two]"}));

    // Edit mode: the old name reaches the owner unchanged.
    std::unique_ptr<AddNewPresetWindowController> edit(AddNewPresetWindowController::initAsEditPreset("x.old", "c"));
    EXPECT_EQ(edit->windowTitle(), "Edit Preset");
    EXPECT_TRUE(edit->editMode());
    EXPECT_EQ(edit->nameTextField()->text(), "x.old");
    EXPECT_EQ(edit->commentsTextView()->toPlainText(), "c");
    // The same owner is reused. Its log is cleared, and it is pointed at the edit window so that
    // carryOut closes that one, not the fixture's editor.
    owner.calls.clear();
    owner.editor = edit.get();
    edit->setDelegate(&owner);
    answerNextModal([&edit](QWidget *) {
        edit->nameTextField()->setText("x.new");
        edit->okBtn()->click();
    });
    edit->runModal();
    EXPECT_EQ(owner.calls, QStringList({"edit[x.old][x.new][c]"}));
    // After the rename the editor still reports the name it was opened with.
    EXPECT_EQ(edit->originalEditPresetName(), "x.old");
}

TEST_F(AddNewPresetTest, RefusedNamesKeepTheWindowOpenAndSendNothing)
{
    struct Case
    {
        const char *name;
        const char *details;
    };
    // Each case must raise exactly one "Wrong preset name" alert and leave the window open.
    // Whitespace-only names count as empty; a slash anywhere or a leading dot is refused.
    const Case cases[] = {
        {"", "Preset name can't be empty"},
        {"   ", "Preset name can't be empty"},
        {" \t ", "Preset name can't be empty"},
        {"a/b", "Preset name can't contain \"/\""},
        {"/", "Preset name can't contain \"/\""},
        {".hidden", "Preset name can't begin with \".\""},
        {"..", "Preset name can't begin with \".\""},
    };
    runWith([&] {
        for (const Case &c : cases) {
            editor->nameTextField()->setText(QString::fromUtf8(c.name));
            // Armed before the key press: the alert runs its own modal loop inside keyClick, so
            // only a timer can answer it.
            const SeenAlerts alerts = confirmAlerts();
            QTest::keyClick(editor->nameTextField(), Qt::Key_Return);
            ASSERT_EQ(alerts->size(), 1) << c.name;
            EXPECT_EQ(alerts->first().text, "Wrong preset name") << c.name;
            EXPECT_EQ(alerts->first().informative, c.details) << c.name;
            EXPECT_TRUE(editor->isVisible()) << c.name;
        }
        EXPECT_TRUE(owner.calls.isEmpty());
        // A name that only holds a dot after other characters is fine.
        editor->nameTextField()->setText(" .x");
        QTest::keyClick(editor->nameTextField(), Qt::Key_Return);
    });
    // " .x" passes because its first character is a space, not a dot.
    EXPECT_EQ(owner.calls, QStringList({"add[ .x][]"}));
}

TEST_F(AddNewPresetTest, ReturnConfirmsAndTabMovesTheFocusInTheCommentView)
{
    // refuse keeps the window open after each add, so all three confirmations below happen in one
    // run.
    owner.refuse = true;
    runWith([this] {
        MyTextViewWithPlaceHolder *comments = editor->commentsTextView();
        comments->setFocus();
        QTest::keyClicks(comments, "note");
        QTest::keyClick(comments, Qt::Key_Tab);
        EXPECT_EQ(editor->focusWidget(), editor->cancelBtn());
        comments->setFocus();
        QTest::keyClick(comments, Qt::Key_Backtab);
        EXPECT_EQ(editor->focusWidget(), editor->nameTextField());
        comments->setFocus();
        QTest::keyClick(comments, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(editor->focusWidget(), editor->nameTextField());
        EXPECT_EQ(comments->toPlainText(), "note");

        editor->nameTextField()->setText("Mine");
        // Return and Enter in the comment view each confirm once; neither inserts a line break.
        QTest::keyClick(comments, Qt::Key_Return);
        QTest::keyClick(comments, Qt::Key_Enter);
        EXPECT_EQ(comments->toPlainText(), "note");   // no line break
        // Return in the name field, once per press.
        QTest::keyClick(editor->nameTextField(), Qt::Key_Return);
        EXPECT_EQ(owner.calls, QStringList({"add[Mine][note]", "add[Mine][note]", "add[Mine][note]"}));
        // With refuse set, Cancel is the only way out of this run.
        editor->cancelBtn()->click();
    });
    EXPECT_EQ(owner.calls.last(), "cancel");
}

TEST_F(AddNewPresetTest, CancelEscapeAndTheCloseControlAllCancel)
{
    // One editor is run three times. Each way out must send one cancel and hide the window.
    runWith([this] { editor->cancelBtn()->click(); });
    runWith([this] { QTest::keyClick(editor.get(), Qt::Key_Escape); });
    runWith([this] { editor->close(); });
    EXPECT_EQ(owner.calls, QStringList({"cancel", "cancel", "cancel"}));
}

TEST(MyTextViewWithPlaceHolderTest, TheHintShowsOnlyWhileEmptyAndNotFocused)
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *view = new MyTextViewWithPlaceHolder(&window);
    view->setGeometry(0, 30, 200, 80);
    view->setPlaceholder("Type here");
    EXPECT_EQ(view->placeholderColor(), QColor(Qt::gray));
    window.show();
    // Focus goes elsewhere first, so the view starts empty and unfocused.
    other->setFocus();

    EXPECT_TRUE(view->drawsPlaceholder());
    const QImage withHint = view->grab().toImage();
    view->setFocus();
    EXPECT_FALSE(view->drawsPlaceholder());   // focused, although still empty
    const QImage focused = view->grab().toImage();
    EXPECT_NE(withHint, focused);
    view->setPlaceholder(QString());
    // The grab is identical with no placeholder set, which shows the hint is not painted at all
    // while focused.
    EXPECT_EQ(view->grab().toImage(), focused);   // nothing of the hint is left
    view->setPlaceholder("Type here");

    other->setFocus();
    EXPECT_TRUE(view->drawsPlaceholder());
    view->setPlainText("x");
    EXPECT_FALSE(view->drawsPlaceholder());
    view->clear();
    EXPECT_TRUE(view->drawsPlaceholder());
}
