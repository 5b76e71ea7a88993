/*
 * Checks JNTextView as a single-line token editor. Copy, cut and paste keep tokens through a
 * custom MIME type with a plain-text fallback. Any change carrying a line break is refused whole
 * and ends editing, Return and focus loss end editing, and Tab moves focus. Raw characters and
 * per-run attributes survive typing. Tests read the view back as an AttributedString, where each
 * token is one attachment character; attachmentsOf and withTokensAsKeys turn that into comparable
 * strings. The fixture shows two views and a QLineEdit in an active window, so focus and clipboard
 * actions behave as they do for a user.
 */
#include "mainwindow/JNTextView.h"

#include "engine/JNTokenAttachmentCell.h"
#include "engine/Tokens.h"
#include "mainwindow/JNTextViewDelegate.h"
#include "mainwindow/TokenTextMimeData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace quillon;

namespace {

constexpr QChar kNbsp(0x00A0);

// A file attachment that is no token, recognised in attachmentsOf by its preferred file name.
TextAttachmentPtr plainAttachment(const QString &fileName)
{
    auto wrapper = std::make_shared<FileWrapper>();
    wrapper->preferredFilename = fileName;
    wrapper->regularFileContents = "\x89PNG";
    return std::make_shared<TextAttachment>(wrapper);
}

// "Hello<nbsp>[Title] and [Image width]", a token text as the editors hold it.
AttributedString twoTokens()
{
    // Indices: "Hello" 0–4, no-break space 5, Title 6, " and " 7–11, Image width 12; length 13.
    AttributedString text(u"Hello"_qs + kNbsp);
    text.append(tokens::tokenString(u"Title"_qs));
    text.append(u" and "_qs);
    text.append(tokens::tokenString(u"Image width"_qs));
    return text;
}

// The key of every attachment in order; "<file>" for one that is no token.
QStringList attachmentsOf(const AttributedString &text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.length(); ++i) {
        if (text.string().at(i) != QChar(AttributedString::kAttachmentCharacter))
            continue;
        const TextAttachmentPtr attachment = text.attachmentAt(i);
        if (tokens::isTokenAttachment(attachment))
            found.append(tokens::tokenKey(attachment).value_or(u"?"_qs));
        else if (attachment && attachment->fileWrapper())
            found.append(u'<' + attachment->fileWrapper()->preferredFilename + u'>');
        else
            found.append(u"<none>"_qs);
    }
    return found;
}

QString withTokensAsKeys(const AttributedString &text)
{
    // The plain-text form offered on the clipboard, with each token written as ":key:".
    return TokenTextMimeData::plainText(text);
}

class TokenTextViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        first = new JNTextView;
        second = new JNTextView;
        other = new QLineEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(other);
        window.resize(300, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    }

    static bool focus(QWidget *widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 30000);
    }

    // The clipboard takes ownership of the data, so callers allocate it and never delete it.
    static void setClipboard(QMimeData *data) { QGuiApplication::clipboard()->setMimeData(data); }

    QWidget window;
    JNTextView *first = nullptr;
    JNTextView *second = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(TokenTextViewTest, TokensSurviveCopyAndPasteThroughTheClipboard)
{
    // With the picture at index 13, the source is 14 characters long.
    AttributedString source = twoTokens();
    source.append(AttributedString::withAttachment(plainAttachment(u"Picture.png"_qs)));
    first->setAttributedString(source);
    first->selectAll();
    first->copy();

    const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    // The token format is offered and HTML is not. The plain text writes tokens as :key:, and the
    // picture adds nothing to it.
    EXPECT_TRUE(offered->hasFormat(QString::fromLatin1(JNTextView::kTokenTextMimeType)));
    EXPECT_FALSE(offered->hasHtml());
    EXPECT_EQ(offered->text(), u"Hello"_qs + kNbsp + u":Title: and :Image width:"_qs);

    second->setAttributedString(AttributedString(u"[]"_qs));
    QTextCursor cursor = second->textCursor();
    // Between the brackets, so the paste lands inside them.
    cursor.setPosition(1);
    second->setTextCursor(cursor);
    second->paste();
    const AttributedString pasted = second->attributedString();
    EXPECT_EQ(pasted.string(), u'[' + source.string() + u']');
    EXPECT_EQ(attachmentsOf(pasted), (QStringList{u"Title"_qs, u"Image width"_qs, u"<Picture.png>"_qs}));
    // Tokens are drawn as tokens again; the other attachment gets no token cell.
    EXPECT_NE(second->textAttachmentCellForTextAttachment(pasted.attachmentAt(7)), nullptr);
    EXPECT_EQ(second->textAttachmentCellForTextAttachment(pasted.attachmentAt(pasted.length() - 2)), nullptr);

    // Cut takes the token along and leaves the rest.
    cursor = first->textCursor();
    // Selects just the Title token at index 6.
    cursor.setPosition(6);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    first->setTextCursor(cursor);
    first->cut();
    EXPECT_EQ(attachmentsOf(first->attributedString()), (QStringList{u"Image width"_qs, u"<Picture.png>"_qs}));
    // The clipboard now holds only what the cut took.
    second->setAttributedString({});
    second->paste();
    EXPECT_EQ(attachmentsOf(second->attributedString()), QStringList{u"Title"_qs});
}

TEST_F(TokenTextViewTest, PasteReadsPlainTextWhenOurDataIsMissingOrUnreadable)
{
    struct Case {
        const char *name;
        QByteArray ours; // empty: not offered
        QString plain;
        QString expected;
    };
    // Each case also offers HTML, which is never read. Token data that is absent or not a readable
    // archive gives way to the plain text.
    for (const Case &c : {Case{"plain only", {}, u":Title: x"_qs, u":Title: x"_qs},
                          Case{"unreadable archive", "not an archive", u"fallback"_qs, u"fallback"_qs},
                          // A stray object character is no attachment and is left out.
                          Case{"object character", {}, u"a\uFFFCb"_qs, u"ab"_qs}}) {
        auto *data = new QMimeData;
        // An empty array stands for no token data, so nothing is set for that format.
        if (!c.ours.isEmpty())
            data->setData(QString::fromLatin1(JNTextView::kTokenTextMimeType), c.ours);
        data->setText(c.plain);
        data->setHtml(u"<b>never</b>"_qs);
        setClipboard(data);
        second->setAttributedString({});
        second->paste();
        EXPECT_EQ(second->attributedString().string(), c.expected) << c.name;
        EXPECT_TRUE(attachmentsOf(second->attributedString()).isEmpty()) << c.name;
    }
}

TEST_F(TokenTextViewTest, RefusesAChangeHoldingALineBreakWholeAndEndsEditing)
{
    enum class Via { PlainPaste, TokenPaste, Typing };
    // Four line-break characters, each tried by plain paste, token paste and typing: twelve runs
    // in all.
    for (QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)}) {
        for (Via via : {Via::PlainPaste, Via::TokenPaste, Via::Typing}) {
            // Names the run in failure messages by the character's hex code and the way it came
            // in.
            const QString label = QString::number(lineBreak.unicode(), 16) + u'/' + QString::number(int(via));
            first->setAttributedString(twoTokens());
            const AttributedString before = first->attributedString();
            ASSERT_TRUE(focus(first));
            QSignalSpy finished(first, &JNTextView::editingFinished);
            const QString twoLines = u"one"_qs + lineBreak + u"two"_qs;
            if (via == Via::Typing) {
                // The key event carries the character itself as its text, as a keyboard would
                // deliver it.
                QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, QString(lineBreak), Qt::NoModifier);
            } else {
                AttributedString pasted(twoLines);
                // The token after the break checks that the token path refuses the change too, not
                // only plain text.
                pasted.append(tokens::tokenString(u"Title"_qs));
                setClipboard(via == Via::PlainPaste ? [&] {
                    auto *data = new QMimeData;
                    data->setText(twoLines);
                    return data;
                }()
                                                    : TokenTextMimeData::create(pasted));
                first->paste();
            }
            // Nothing of the change is kept, neither the text before the break nor the token.
            EXPECT_EQ(first->attributedString(), before) << label.toStdString();
            EXPECT_EQ(first->document()->blockCount(), 1) << label.toStdString();
            EXPECT_EQ(finished.size(), 1) << label.toStdString();
            EXPECT_FALSE(first->hasFocus()) << label.toStdString();
        }
    }
}

TEST_F(TokenTextViewTest, ReturnEndsEditingAndInsertsNothing)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Keypad Enter and Return with Shift or Control all behave as plain Return.
    for (const Key &k : {Key{Qt::Key_Return, Qt::NoModifier}, Key{Qt::Key_Enter, Qt::KeypadModifier},
                         Key{Qt::Key_Return, Qt::ShiftModifier}, Key{Qt::Key_Return, Qt::ControlModifier}}) {
        first->setAttributedString({});
        ASSERT_TRUE(focus(first));
        QSignalSpy finished(first, &JNTextView::editingFinished);
        QTest::keyClicks(first, u"ab"_qs);
        QTest::keyClick(first, k.key, k.modifiers);
        EXPECT_EQ(first->attributedString().string(), u"ab"_qs);
        EXPECT_EQ(first->document()->blockCount(), 1);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(first->hasFocus());
    }
}

TEST_F(TokenTextViewTest, FocusLossEndsEditingOnlyAfterAnEdit)
{
    // The spy lives for the whole test, so its count adds up over the steps.
    QSignalSpy finished(first, &JNTextView::editingFinished);
    ASSERT_TRUE(focus(first));
    // Moving focus in and out without an edit sends nothing.
    ASSERT_TRUE(focus(other));
    EXPECT_EQ(finished.size(), 0);

    // Setting the text is no edit, and sends nothing itself.
    ASSERT_TRUE(focus(first));
    first->setAttributedString(twoTokens());
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(focus(other));
    EXPECT_EQ(finished.size(), 0);

    ASSERT_TRUE(focus(first));
    QTest::keyClicks(first, u"x"_qs);
    ASSERT_TRUE(focus(other));
    // Focus loss after an edit sends exactly one signal.
    EXPECT_EQ(finished.size(), 1);

    // A token from the menu is an edit too.
    ASSERT_TRUE(focus(first));
    first->insertToken(u"Title"_qs);
    ASSERT_TRUE(focus(other));
    EXPECT_EQ(finished.size(), 2);
}

TEST_F(TokenTextViewTest, TabAndBacktabMoveTheFocusAndInsertNoTab)
{
    first->setAttributedString(AttributedString(u"a"_qs));
    ASSERT_TRUE(focus(first));
    // Tab and Backtab follow the layout order between the two views.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(first->hasFocus());
    // Ctrl+Tab inserts no tab either, and the second view stays empty.
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(first->attributedString().string(), u"a"_qs);
    EXPECT_EQ(second->attributedString().string(), QString());
}

TEST_F(TokenTextViewTest, KeepsRawCharactersAndAttributesThroughEdits)
{
    QFont font(u"DejaVu Serif"_qs, 14);
    AttributedString text(u"A"_qs + kNbsp + u"B"_qs, {{AttributedString::kFontAttributeName, font}});
    AttributedString token = tokens::tokenString(u"Title"_qs);
    // Rebuilds the token as a single run carrying its attachment plus underline style 2, so
    // attribute keeping can be checked on the token itself.
    token = AttributedString::fromRuns(token.string(), {{1, {{AttributedString::kAttachmentAttributeName,
                                                              QVariant::fromValue(token.attachmentAt(0))},
                                                             {AttributedString::kUnderlineStyleAttributeName, 2}}}});
    text.append(token);
    // Indices now: A 0, no-break space 1, B 2, token 3, C 4.
    text.append(u"C"_qs, {{AttributedString::kUnderlineStyleAttributeName, 1}});
    first->setAttributedString(text);
    EXPECT_EQ(first->attributedString(), text);

    // Typing at the end keeps everything and adds no-break spaces as typed;
    // a character typed after a token takes its attributes, not its attachment.
    ASSERT_TRUE(focus(first));
    QTextCursor cursor = first->textCursor();
    cursor.movePosition(QTextCursor::End);
    first->setTextCursor(cursor);
    // Whoever listens to textChanged reads the text as it now is.
    QString seenInTextChanged;
    // Connected with first as context, so the lambda is dropped together with the view.
    QObject::connect(first, &QTextEdit::textChanged, first,
                     [&] { seenInTextChanged = first->attributedString().string(); });
    QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, QString(kNbsp), Qt::NoModifier);
    // The attributed string is already updated by the time textChanged fires.
    EXPECT_EQ(seenInTextChanged, text.string() + kNbsp);
    QTest::keyClicks(first, u"d"_qs);
    // Index 4 lies just after the token and before C.
    cursor.setPosition(4);
    first->setTextCursor(cursor);
    QTest::keyClicks(first, u"e"_qs);

    const AttributedString edited = first->attributedString();
    // After typing: A 0, no-break space 1, B 2, token 3, e 4, C 5, no-break space 6, d 7.
    EXPECT_EQ(edited.string(), u"A"_qs + kNbsp + u"B\uFFFCeC"_qs + kNbsp + u"d"_qs);
    EXPECT_EQ(edited.attachmentAt(3), token.attachmentAt(0));
    EXPECT_EQ(edited.attributesAt(0).value(AttributedString::kFontAttributeName).value<QFont>(), font);
    // "e" took the token's underline 2 and nothing else, not the attachment.
    EXPECT_EQ(edited.attributesAt(4), QVariantMap({{AttributedString::kUnderlineStyleAttributeName, 2}}));
    // "d", typed at the end after C, carries C's underline 1.
    EXPECT_EQ(edited.attributesAt(7).value(AttributedString::kUnderlineStyleAttributeName), 1);
    EXPECT_EQ(attachmentsOf(edited), QStringList{u"Title"_qs});

    // A token from the menu replaces the selection.
    cursor.setPosition(0);
    // Selects A, the no-break space and B, indices 0 up to 3.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    first->setTextCursor(cursor);
    first->insertToken(u"Image width"_qs);
    EXPECT_EQ(withTokensAsKeys(first->attributedString()), u":Image width::Title:eC"_qs + kNbsp + u"d"_qs);
}

TEST_F(TokenTextViewTest, LongTextScrollsSidewaysAndNeverWraps)
{
    AttributedString text = tokens::tokenString(u"Title"_qs);
    // The token plus 340 characters, far wider than 120 pixels.
    text.append(QString(u"a long rule text "_qs).repeated(20));
    first->setAttributedString(text);
    first->setFixedWidth(120);
    // Lets the width change reach the layout before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(first->document()->blockCount(), 1);
    EXPECT_EQ(first->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_GT(first->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(first->verticalScrollBar()->maximum(), 0);
    // No room for a second line is reserved: the view is no taller than its size hint.
    EXPECT_LE(first->height(), first->sizeHint().height());

    // The token at the start is drawn as its capsule.
    const QImage image = first->viewport()->grab().toImage();
    // Pixels are compared with this fill colour exactly.
    const QRgb fill = QColor::fromRgbF(0.851f, 0.906f, 0.973f).rgb();
    int capsulePixels = 0;
    // Scans the first 30 columns, where the token starts the line.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 30; ++x)
            capsulePixels += image.pixel(x, y) == fill;
    EXPECT_GT(capsulePixels, 20);
    EXPECT_EQ(first->palette().color(QPalette::Text), QColor(93, 72, 55));
}

TEST_F(TokenTextViewTest, CharacterIndexForAPoint)
{
    first->setAttributedString(AttributedString(u"abc"_qs));
    first->moveCursor(QTextCursor::End);
    const QRect c = first->cursorRect(first->textCursor()); // after "c"
    // Two pixels to the left of where "c" starts, which lies inside "b".
    const QPoint insideB(c.left() - first->fontMetrics().horizontalAdvance(u'c') - 2, c.center().y());
    EXPECT_EQ(first->charIndexForPoint(insideB), 1);
    // Points 40 pixels past the text's right or bottom edge hit no character and give -1.
    EXPECT_EQ(first->charIndexForPoint(QPoint(c.right() + 40, c.center().y())), -1);
    EXPECT_EQ(first->charIndexForPoint(QPoint(insideB.x(), c.bottom() + 40)), -1);
}

// Prefers a custom format, records what it was asked to read and turns that format's bytes into a
// token. Any other format gets nullopt.
class PastingDelegate : public JNTextViewDelegate
{
public:
    void mouseDownOutsideTokenInTextView(JNTextView *) override { ++mouseDowns; }
    std::optional<QStringList> preferredPasteboardTypesForTextView(JNTextView *) override
    {
        return QStringList{u"text/x-custom"_qs};
    }
    std::optional<AttributedString> attributedStringFromPasteboard(JNTextView *, const QMimeData &data,
                                                                   const QString &type, qsizetype start,
                                                                   qsizetype length) override
    {
        // Start and length are those of the selection being replaced.
        asked = {type, start, length};
        if (type != u"text/x-custom"_qs)
            return std::nullopt;
        return tokens::tokenString(QString::fromUtf8(data.data(type)));
    }
    int mouseDowns = 0;
    std::tuple<QString, qsizetype, qsizetype> asked;
};

TEST_F(TokenTextViewTest, DelegateChoosesAndReadsWhatIsPasted)
{
    PastingDelegate delegate;
    first->setDelegate(&delegate);
    first->setAttributedString(AttributedString(u"abcd"_qs));
    QTextCursor cursor = first->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    first->setTextCursor(cursor);
    auto *data = new QMimeData;
    data->setText(u"plain"_qs);
    data->setData(u"text/x-custom"_qs, "Title");
    setClipboard(data);
    first->paste();
    // The selection from 1 to 3 arrives as start 1 and length 2.
    EXPECT_EQ(delegate.asked, std::make_tuple(u"text/x-custom"_qs, qsizetype(1), qsizetype(2)));
    // "bc" is replaced by the token read from the custom data; the plain text "plain" is not used.
    EXPECT_EQ(withTokensAsKeys(first->attributedString()), u"a:Title:d"_qs);
    // QTest clicks the viewport's centre, which here lies outside the token, so the delegate hears
    // it once.
    QTest::mouseClick(first->viewport(), Qt::LeftButton);
    EXPECT_EQ(delegate.mouseDowns, 1);
    // Detached before the local delegate goes out of scope.
    first->setDelegate(nullptr);
}

} // namespace
