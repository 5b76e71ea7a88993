/*
 * Drives a TokenField with simulated keys, mouse clicks, clipboard contents and drag events, then
 * checks the resulting token list, selection, line-edit text and signal counts. FieldWindow places
 * the field beside a second line edit in an active window. Key clicks only matter once the window
 * is active and the field's line edit has focus, and the second control gives tests somewhere to
 * move focus. QSignalSpy counts tokensEdited, which these tests expect once per change a user
 * makes, and editingFinished. Pure conversions such as tokensFromMimeData and moveTokens run on a
 * bare field with no window.
 */
#include "rulelist/TokenField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quillon;

namespace {

// Keeps only tokens in braces, as a range list does.
class BracesOnly : public TokenFieldDelegate
{
public:
    // Ignores the int argument and returns, in input order, the tokens that both start with '{'
    // and end with '}'. An empty result means nothing is added.
    QStringList shouldAddObjects(const QStringList &tokens, int) override
    {
        QStringList kept;
        for (const QString &t : tokens) {
            if (t.startsWith(u'{') && t.endsWith(u'}'))
                kept.append(t);
        }
        return kept;
    }
};

// A token field and a second focusable control in an active window.
struct FieldWindow {
    // The tokenizing set defaults to a comma. qWaitForWindowActive waits up to 30 seconds, and
    // EXPECT_TRUE records a timeout without stopping construction. Focus then goes to the field's
    // line edit so typed keys land there.
    explicit FieldWindow(const QString &tokenizers = QStringLiteral(","))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field = new TokenField);
        // The second line edit exists so a test can move focus off the field, which makes the
        // field tokenize its pending text.
        layout->addWidget(other = new QLineEdit);
        field->setTokenizingCharacterSet(tokenizers);
        window.resize(320, 120);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
        field->lineEdit()->setFocus();
    }

    void type(const QString &text) { QTest::keyClicks(field->lineEdit(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(field->lineEdit(), k, mods); }

    QWidget window;
    TokenField *field = nullptr;
    QLineEdit *other = nullptr;
};

QMimeData *plainText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

TEST(TokenFieldTest, typedTextBecomesTokensAtSeparatorsReturnAndFocusOut)
{
    FieldWindow w;
    QSignalSpy edited(w.field, &TokenField::tokensEdited);
    QSignalSpy finished(w.field, &TokenField::editingFinished);

    // The comma ends the piece " TM ", which is stored trimmed as "TM". The text after the comma,
    // leading space included, stays in the line edit until Return turns it into "iPhone".
    w.type(QStringLiteral(" TM , iPhone"));
    EXPECT_EQ(w.field->tokens(), QStringList{u"TM"_qs});
    EXPECT_EQ(w.field->lineEdit()->text(), u" iPhone"_qs);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.field->tokens(), (QStringList{u"TM"_qs, u"iPhone"_qs}));
    EXPECT_TRUE(w.field->lineEdit()->text().isEmpty());
    // One edit per token added; Return also emits editingFinished once.
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(finished.count(), 1);

    // Separators alone and blanks make no token and no edit.
    w.type(QStringLiteral(" ,, "));
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.field->tokens().size(), 2);
    EXPECT_EQ(edited.count(), 2);

    w.type(QStringLiteral("PDF"));
    w.other->setFocus();
    EXPECT_EQ(w.field->tokens(), (QStringList{u"TM"_qs, u"iPhone"_qs, u"PDF"_qs}));
    EXPECT_EQ(edited.count(), 3);
    // The count is compared with at least two, because losing focus may emit editingFinished on
    // top of the earlier Return.
    EXPECT_GE(finished.count(), 2);
}

TEST(TokenFieldTest, tokenizingSetDecidesWhereTokensEnd)
{
    // With "%" as the only tokenizing character, commas and quotes stay inside tokens. The empty
    // pieces between runs of "%%" are dropped, leaving one token per braced range.
    FieldWindow w(QStringLiteral("%"));
    w.type(QStringLiteral("{1st ',' from end --> last}"));
    w.key(Qt::Key_Return);
    w.type(QStringLiteral("%%{a --> b}%%%%{c --> d}%%"));
    EXPECT_EQ(w.field->tokens(),
              (QStringList{u"{1st ',' from end --> last}"_qs, u"{a --> b}"_qs, u"{c --> d}"_qs}));
    // tokenize also splits at the newline, though it is not in the set, while the comma stays
    // inside "a,b".
    EXPECT_EQ(w.field->tokenize(u"a,b\nc%d"_qs), (QStringList{u"a,b"_qs, u"c"_qs, u"d"_qs}));
}

TEST(TokenFieldTest, delegateDecidesWhichTokensAreAdded)
{
    FieldWindow w(QStringLiteral("%"));
    BracesOnly delegate;
    w.field->setDelegate(&delegate);
    QSignalSpy edited(w.field, &TokenField::tokensEdited);
    w.type(QStringLiteral("abc"));
    w.key(Qt::Key_Return);
    // Rejected text is still cleared from the line edit, but no token is added and tokensEdited is
    // not emitted.
    EXPECT_TRUE(w.field->tokens().isEmpty());
    EXPECT_TRUE(w.field->lineEdit()->text().isEmpty());
    EXPECT_EQ(edited.count(), 0);
    w.type(QStringLiteral("{2 chars after start --> last}"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.field->tokens(), QStringList{u"{2 chars after start --> last}"_qs});
    EXPECT_EQ(edited.count(), 1);
    // The delegate is declared after w and so is destroyed before the field; it is cleared from
    // the field first.
    w.field->setDelegate(nullptr);
}

TEST(TokenFieldTest, selectionAndRemovalWithMouseAndKeys)
{
    FieldWindow w;
    w.field->setTokens({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs});
    QSignalSpy edited(w.field, &TokenField::tokensEdited);

    // Backspace after the last token selects it first, then removes it.
    w.key(Qt::Key_Backspace);
    EXPECT_EQ(w.field->selectedIndexes(), QList<int>{3});
    EXPECT_EQ(w.field->tokens().size(), 4);
    w.key(Qt::Key_Backspace);
    EXPECT_EQ(w.field->tokens(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_EQ(edited.count(), 1);

    // Click, Ctrl-click, Delete.
    QTest::mouseClick(w.field->viewport(), Qt::LeftButton, {}, w.field->tokenRect(0).center());
    EXPECT_EQ(w.field->selectedIndexes(), QList<int>{0});
    // Ctrl-click adds to the selection, which is reported in index order. Delete then removes both
    // selected tokens with a single edit.
    QTest::mouseClick(w.field->viewport(), Qt::LeftButton, Qt::ControlModifier, w.field->tokenRect(2).center());
    EXPECT_EQ(w.field->selectedIndexes(), (QList<int>{0, 2}));
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.field->tokens(), QStringList{u"b"_qs});
    EXPECT_EQ(edited.count(), 2);

    // Typing while a token is selected types; nothing is removed.
    QTest::mouseClick(w.field->viewport(), Qt::LeftButton, {}, w.field->tokenRect(0).center());
    w.type(QStringLiteral("x"));
    EXPECT_TRUE(w.field->selectedIndexes().isEmpty());
    EXPECT_EQ(w.field->tokens(), QStringList{u"b"_qs});
    EXPECT_EQ(w.field->lineEdit()->text(), u"x"_qs);

    // So does a click into the text.
    w.field->setSelectedIndexes({0});
    // A click into the line edit clears the token selection, so the following Delete acts on the
    // text and no token is removed.
    QTest::mouseClick(w.field->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(w.field->selectedIndexes().isEmpty());
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.field->tokens(), QStringList{u"b"_qs});
}

TEST(TokenFieldTest, copyCutAndPasteKeepATokenWithAPercentSignWhole)
{
    FieldWindow source(QStringLiteral("%"));
    FieldWindow target(QStringLiteral("%"));
    const QString percent = u"{1st '%' from beginning --> last}"_qs;
    source.field->setTokens({u"{first --> last}"_qs, percent});
    QSignalSpy sourceEdited(source.field, &TokenField::tokensEdited);
    QSignalSpy targetEdited(target.field, &TokenField::tokensEdited);

    // Both fields split at "%", so the percent token can only arrive whole if it travels in the
    // field's own MIME type. The copy also carries plain text and makes no edit.
    source.field->setSelectedIndexes({1});
    source.field->lineEdit()->setFocus();
    source.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(QString::fromLatin1(TokenField::kTokensMimeType)));
    EXPECT_TRUE(copied->hasText());
    EXPECT_EQ(sourceEdited.count(), 0);

    target.field->lineEdit()->setFocus();
    target.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target.field->tokens(), QStringList{percent});
    EXPECT_EQ(targetEdited.count(), 1);

    // Cut takes both tokens out; pasting puts them in in their order.
    source.field->selectAll();
    source.field->lineEdit()->setFocus();
    // Ctrl-X after selectAll removes both tokens in one edit. The paste appends them after the
    // percent token the target already holds.
    source.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(source.field->tokens().isEmpty());
    EXPECT_EQ(sourceEdited.count(), 1);
    target.field->lineEdit()->setFocus();
    target.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target.field->tokens(), (QStringList{percent, u"{first --> last}"_qs, percent}));

    // Pasting over a selection replaces it.
    target.field->setSelectedIndexes({0, 1});
    // The clipboard still holds ["{first --> last}", percent] from the cut. These replace the
    // selected indexes 0 and 1, so [percent, first, percent] becomes [first, percent, percent].
    target.field->paste();
    EXPECT_EQ(target.field->tokens(), (QStringList{u"{first --> last}"_qs, percent, percent}));
}

TEST(TokenFieldTest, clipboardOfOtherProgramsIsReadAsTextAndBadDataFallsBackToIt)
{
    TokenField field;
    field.setTokenizingCharacterSet(u","_qs);
    // Plain text of another program.
    std::unique_ptr<QMimeData> text(plainText(u"TM, iPhone,,PDF"_qs));
    // Pieces are trimmed, and the empty piece between ",," is dropped.
    EXPECT_EQ(field.tokensFromMimeData(*text), (QStringList{u"TM"_qs, u"iPhone"_qs, u"PDF"_qs}));
    // Our type that does not hold a list: the text counts.
    std::unique_ptr<QMimeData> damaged(plainText(u"a,b"_qs));
    damaged->setData(QString::fromLatin1(TokenField::kTokensMimeType), "{not a list");
    // The field's own type holds bytes that do not form a list, so the plain text is split
    // instead.
    EXPECT_EQ(field.tokensFromMimeData(*damaged), (QStringList{u"a"_qs, u"b"_qs}));
    // Without a delegate the plain form joins by the first separator.
    std::unique_ptr<QMimeData> written(field.mimeDataForTokens({u"TM"_qs, u"iPhone"_qs}));
    // The tokens are joined with the first tokenizing character plus a space. Reading the result
    // back splits it at the comma and trims the space.
    EXPECT_EQ(written->text(), u"TM, iPhone"_qs);
    EXPECT_EQ(field.tokensFromMimeData(*written), (QStringList{u"TM"_qs, u"iPhone"_qs}));
}

TEST(TokenFieldTest, movingTokensKeepsTheirOrderAtTheDropPoint)
{
    struct Case {
        QList<int> moved;
        int to;
        QStringList expected;
        bool changed;
    };
    const QStringList abcd{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    // to is an insertion index into the list before the moved tokens are taken out. Moving {1, 3}
    // to 0 lifts b and d and puts them, in their order, in front of a, giving b d a c. Moving {0}
    // to 3 lands a just before d. Moving b to 1 or 2, right before or right after itself, changes
    // nothing and returns false, as does an empty selection.
    const Case cases[] = {
        {{1, 3}, 0, {u"b"_qs, u"d"_qs, u"a"_qs, u"c"_qs}, true},
        {{1, 3}, 4, {u"a"_qs, u"c"_qs, u"b"_qs, u"d"_qs}, true},
        {{0}, 3, {u"b"_qs, u"c"_qs, u"a"_qs, u"d"_qs}, true},
        {{3}, 0, {u"d"_qs, u"a"_qs, u"b"_qs, u"c"_qs}, true},
        {{1}, 1, abcd, false},
        {{1}, 2, abcd, false},
        {{}, 0, abcd, false},
    };
    for (const Case &c : cases) {
        TokenField field;
        field.setTokens(abcd);
        EXPECT_EQ(field.moveTokens(c.moved, c.to), c.changed) << c.to;
        EXPECT_EQ(field.tokens(), c.expected) << c.to;
    }
}

TEST(TokenFieldTest, dropFromElsewhereInsertsAtTheDropPoint)
{
    FieldWindow w;
    w.field->setTokens({u"a"_qs, u"b"_qs});
    QSignalSpy edited(w.field, &TokenField::tokensEdited);
    std::unique_ptr<QMimeData> data(plainText(u"x, y"_qs));
    // A point just inside token 1's top-left corner maps to insertion index 1, which is before b.
    const QPoint at = w.field->tokenRect(1).topLeft() + QPoint(1, 2);
    ASSERT_EQ(w.field->dropIndexAt(at), 1);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The drag enter must be accepted before the drop is sent. The plain text "x, y" is split at
    // the comma, and both tokens go in before b with one edit.
    QApplication::sendEvent(w.field->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.field->viewport(), &drop);
    EXPECT_EQ(w.field->tokens(), (QStringList{u"a"_qs, u"x"_qs, u"y"_qs, u"b"_qs}));
    EXPECT_EQ(edited.count(), 1);
}

TEST(TokenFieldTest, tokensWrapAndTheLineEditStaysInView)
{
    FieldWindow w;
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many.append(QStringLiteral("word%1").arg(i));
    w.field->setTokens(many);
    const QRect first = w.field->tokenRect(0);
    const QRect last = w.field->tokenRect(29);
    // Thirty tokens cannot fit on one row of a 320-pixel window. Wrapping puts the last token
    // below the first and keeps every token inside the viewport's width, and the taller content
    // gives the vertical scroll bar a range.
    EXPECT_GT(last.top(), first.bottom());
    for (int i = 0; i < many.size(); ++i)
        EXPECT_LE(w.field->tokenRect(i).right(), w.field->viewport()->width()) << i;
    EXPECT_GT(w.field->verticalScrollBar()->maximum(), 0);
    w.type(QStringLiteral("new,"));
    // After typing adds a token, the line edit that follows the tokens still lies within the
    // visible viewport.
    EXPECT_TRUE(w.field->viewport()->rect().contains(w.field->lineEdit()->geometry()));
}

} // namespace
