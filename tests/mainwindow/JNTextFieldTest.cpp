/*
 * Checks JNTextField, a JNTextView used as a single field. It covers how the field restyles
 * attributed text unless rich text is on, how it reports edits to its delegate and tracks changes
 * until focus leaves, how its size hint follows wrapped text while editing, and that it offers no
 * context menu while edited. Each test runs in a fixture window that holds the field above a
 * QLineEdit, so focus can be moved away to end editing.
 */
#include "mainwindow/JNTextField.h"

#include "engine/Tokens.h"
#include "mainwindow/JNTextFieldDelegate.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace quillon;

namespace {

// Counts each reported text change. The field passes itself as the editor, which the check
// confirms.
class CountingDelegate : public JNTextFieldDelegate
{
public:
    void textDidChangeWithFieldEditor(JNTextField *field, JNTextView *editor) override
    {
        EXPECT_EQ(static_cast<JNTextView *>(field), editor);
        ++changes;
    }
    int changes = 0;
};

class TokenTextFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout parents itself to the window and the widgets to itself, so the window deletes
        // them after each test.
        auto *layout = new QVBoxLayout(&window);
        field = new JNTextField;
        field->setFont(QFont(u"DejaVu Sans"_qs, 12));
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(160, 200);
        window.show();
        window.activateWindow();
        // Focus only arrives in an active window, so every test that calls focus depends on this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    }

    // Focus changes go through the event loop. This waits up to 30 s and returns false on timeout
    // so callers can stop.
    static bool focus(QWidget *widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 30000);
    }

    // Fonts and colours of every run, in order.
    static QList<std::pair<QFont, QColor>> looks(const AttributedString &text)
    {
        // A run lacking an attribute yields a default QFont or an invalid QColor.
        QList<std::pair<QFont, QColor>> found;
        for (const AttributedString::Run &run : text.runs())
            found.append({run.attributes.value(AttributedString::kFontAttributeName).value<QFont>(),
                          run.attributes.value(AttributedString::kForegroundColorAttributeName).value<QColor>()});
        return found;
    }

    QWidget window;
    JNTextField *field = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(TokenTextFieldTest, PlainFieldLaysItsOwnFontAndColourOverItsText)
{
    const QFont courier(u"DejaVu Sans Mono"_qs, 9);
    const QColor red(Qt::red);
    AttributedString text(u"a "_qs, {{AttributedString::kFontAttributeName, courier},
                                     {AttributedString::kForegroundColorAttributeName, red}});
    text.append(tokens::tokenString(u"Title"_qs));

    field->setAttributedStringValue(text);
    // Each run must carry the field's own palette colour, not the red of the input.
    const QColor own = field->palette().color(QPalette::Text);
    EXPECT_NE(own, JNTextView::defaultTextColor());
    const AttributedString plain = field->attributedStringValue();
    EXPECT_EQ(plain.string(), text.string());
    // The token is the character at index 2, after "a ".
    EXPECT_TRUE(tokens::isTokenAttachment(plain.attachmentAt(2)));
    for (const auto &[font, colour] : looks(plain)) {
        EXPECT_EQ(font, field->font());
        EXPECT_EQ(colour, own);
    }

    // With rich text on, the same input comes back unchanged, fonts and colours included.
    field->setRichText(true);
    field->setAttributedStringValue(text);
    EXPECT_EQ(field->attributedStringValue(), text);
}

TEST_F(TokenTextFieldTest, TracksChangesFromTheFirstEditUntilEditingEnds)
{
    CountingDelegate delegate;
    field->setFieldDelegate(&delegate);
    // Setting the value is no change, as the check after focusing confirms.
    field->setAttributedStringValue(AttributedString(u"x"_qs));
    ASSERT_TRUE(focus(field));
    EXPECT_FALSE(field->hasChanges());
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, u"yz"_qs);
    EXPECT_TRUE(field->hasChanges());
    // The delegate was told at each keystroke, so nothing is left to propagate.
    EXPECT_FALSE(field->hasNotPropagatedChanges());
    // One call per typed character, "y" and "z".
    EXPECT_EQ(delegate.changes, 2);
    // What was typed takes the field's font at once.
    for (const auto &[font, colour] : looks(field->attributedStringValue()))
        EXPECT_EQ(font, field->font());

    ASSERT_TRUE(focus(other));
    EXPECT_FALSE(field->hasChanges());
    EXPECT_EQ(field->attributedStringValue().string(), u"xyz"_qs);
    // The delegate is a local that dies before the fixture's field, so it is detached here.
    field->setFieldDelegate(nullptr);
}

TEST_F(TokenTextFieldTest, IntrinsicHeight)
{
    EXPECT_GE(field->sizeHint().height(), JNTextField::kMinimumHeight);

    field->setWraps(true);
    field->setFixedWidth(120);
    ASSERT_TRUE(focus(field));
    auto editingHeight = [this] {
        const QTextDocument *document = field->document();
        // The layout height minus the top and bottom margins, rounded up, plus the field's
        // padding. For example, 24.3 with margins of 4 gives 17 plus padding.
        return int(std::ceil(document->documentLayout()->documentSize().height() - 2 * document->documentMargin()))
            + JNTextField::kEditingHeightPadding;
    };
    QTest::keyClicks(field, u"short"_qs);
    const int oneLine = field->sizeHint().height();
    EXPECT_EQ(oneLine, editingHeight());
    QTest::keyClicks(field, u" and a much longer text that wraps onto more lines"_qs);
    EXPECT_GT(field->sizeHint().height(), oneLine);
    EXPECT_EQ(field->sizeHint().height(), editingHeight());
    EXPECT_EQ(field->sizeHint().width(), 120);
    // The appended text has 50 characters, so 45 backspaces leave "short and ", which fits on one
    // line again.
    for (int i = 0; i < 45; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->sizeHint().height(), oneLine);
}

TEST_F(TokenTextFieldTest, ShowsNoContextMenuWhileEdited)
{
    auto popupFor = [](QWidget *target) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(target, &event);
        QWidget *popup = QApplication::activePopupWidget();
        // Closed so that a menu which did open does not stay up into the next step.
        if (popup)
            popup->close();
        return popup != nullptr;
    };
    ASSERT_TRUE(focus(field));
    EXPECT_FALSE(popupFor(field->viewport()));
    // A token text view of its own does show one.
    JNTextView view;
    view.show();
    EXPECT_TRUE(popupFor(view.viewport()));
}

} // namespace
