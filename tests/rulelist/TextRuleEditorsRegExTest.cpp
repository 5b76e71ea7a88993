/*
 * Exercises the RegEx rule editor and the attributed text view that shows its description. Each
 * test builds a RegExEditor for the RegEx kind. It then drives the syntax menu, the token menu,
 * the profile buttons, the three text views or a rule load. Afterwards it reads the rule's options
 * back through stored() and checks how many times the delegate was told of a change. Tests that
 * type call activate first, because keyboard focus needs the active window. The last two tests use
 * AttributedTextView on its own to check an archive round trip and that any text it is given comes
 * back unchanged.
 */
#include "TextRuleEditorsTestSupport.h"

#include "engine/Tokens.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "rulelist/editors/AttributedTextView.h"
#include "rulelist/editors/RegExRuleTableCellView.h"

#include <QApplication>
#include <QFont>
#include <QSignalSpy>
#include <QTextBlock>

namespace quillon::testing {
namespace {

// A text editor fixed to the RegEx kind, with typed access to its view and its stored attributed
// options.
struct RegExEditor : TextEditorUnderTest
{
    explicit RegExEditor(RenamingRulePtr withRule = {}) : TextEditorUnderTest(u"RegEx"_qs, std::move(withRule)) {}

    // The cast is unchecked. It holds only because the kind is always RegEx, so the view is a
    // RegExRuleTableCellView.
    RegExRuleTableCellView *regEx() const { return static_cast<RegExRuleTableCellView *>(view.get()); }
    // Reads an option as attributed text, so tests can check attachments and attributes as well as
    // the plain string.
    AttributedString stored(const QString &option) const
    {
        return RenamingRule::attributedTextValue(rule->option(option));
    }
};

// Flattens a menu into its entry texts, with separators as "-", so a whole menu compares as one
// list.
QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out.append(action->isSeparator() ? u"-"_qs : action->text());
    return out;
}

// The syntax button pops a fresh menu with the same twelve entries on every click, and popping it
// writes nothing.
TEST(RegExEditor, SyntaxMenuHoldsTheTwelveConstructsEveryTime)
{
    RegExEditor e;
    ASSERT_TRUE(e.view);
    const QStringList expected = {
        u". (Any character)"_qs,
        u"[A-Za-z] (Alphabetic character)"_qs,
        u"[0-9] (numeric character)"_qs,
        u"\\s (space character)"_qs,
        u"[^0-9] (not a numeric character)"_qs,
        u"[A|B] (character A or character B)"_qs,
        u"* (0 or more repititions)"_qs,
        u"+ (1 or more repititions)"_qs,
        u"{3} (exactly 3 repititions)"_qs,
        u"^ (Beginning of line)"_qs,
        u"$ (End of line)"_qs,
        u"([0-9]+) (Save number as numeric token for replacing)"_qs,
    };
    QMenu *first = e.regEx()->addRegExSyntaxBtnClicked();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(titles(first), expected);
    first->close();
    QMenu *second = e.regEx()->addRegExSyntaxBtnClicked();
    // Each click builds a new menu rather than showing the previous one again.
    EXPECT_NE(second, first);
    EXPECT_EQ(titles(second), expected);
    second->close();
    EXPECT_EQ(e.delegate.changes, 0);
}

// A construct chosen from the syntax menu replaces the pattern's selection and leaves the template
// alone.
TEST(RegExEditor, ChosenConstructReplacesThePatternSelection)
{
    RegExEditor e;
    ASSERT_TRUE(e.view);
    activate(e);
    JNTextView *pattern = e.regEx()->customReplaceText();
    JNTextView *templ = e.regEx()->customWithText();
    templ->setFocus();
    // The template is filled first, so the test can show that the insertion does not reach it.
    QTest::keyClicks(templ, u"#$1"_qs);
    pattern->setFocus();
    QTest::keyClicks(pattern, u"IMG abc"_qs);
    // Selects "abc" at positions 4 to 7 of "IMG abc". The construct then turns it into "IMG
    // ([0-9]+)".
    selectRange(pattern, 4, 7);
    const int changes = e.delegate.changes;

    QMenu *menu = e.regEx()->addRegExSyntaxBtnClicked();
    ASSERT_NE(menu, nullptr);
    // The last entry is the numeric group construct.
    menu->actions().last()->trigger();
    menu->close();
    EXPECT_EQ(e.stored(u"regExCustomReplaceText"_qs).string(), u"IMG ([0-9]+)"_qs);
    EXPECT_EQ(e.stored(u"regExCustomWithText"_qs).string(), u"#$1"_qs);
    // The insertion counts as one change, however many characters it adds.
    EXPECT_EQ(e.delegate.changes, changes + 1);
}

// Group references go in as text, other entries as tokens, both into the
// template at its insertion point, even while the pattern is being edited.
TEST(RegExEditor, TokenMenuInsertsIntoTheTemplateOnly)
{
    RegExEditor e;
    ASSERT_TRUE(e.view);
    activate(e);
    JNTextView *pattern = e.regEx()->customReplaceText();
    pattern->setFocus();
    // The pattern keeps the focus while the token menu is used below.
    QTest::keyClicks(pattern, u"([0-9]+)"_qs);
    // The token button takes no focus, so clicking it leaves the pattern focused. Insertion still
    // goes to the template.
    EXPECT_EQ(e.regEx()->addTokenBtn()->focusPolicy(), Qt::NoFocus);

    // The picks run in this order: "$3" as text, "Title" as a token, then "$1" as text.
    for (const QString &key : {u"$3"_qs, u"Title"_qs, u"$1"_qs}) {
        QMenu *menu = e.regEx()->addTokenBtnClicked();
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().first()->text(), u"RegEx tokens"_qs);
        QAction *action = findMenuAction(menu, key);
        ASSERT_NE(action, nullptr) << key.toStdString();
        action->trigger();
        menu->close();
    }
    const AttributedString templ = e.stored(u"regExCustomWithText"_qs);
    // Five characters: "$3" at 0 and 1, the object replacement character at 2 for the token, and
    // "$1" at 3 and 4.
    EXPECT_EQ(templ.string(), u"$3\uFFFC$1"_qs);
    // Only index 2 carries an attachment, so group references are plain text.
    for (qsizetype i : {0, 1, 3, 4})
        EXPECT_EQ(templ.attachmentAt(i), nullptr) << i;
    EXPECT_EQ(tokens::tokenKey(templ.attachmentAt(2)), u"Title"_qs);
    // The pattern is unchanged, both in the rule and on screen.
    EXPECT_EQ(e.stored(u"regExCustomReplaceText"_qs).string(), u"([0-9]+)"_qs);
    EXPECT_EQ(pattern->attributedString().string(), u"([0-9]+)"_qs);
}

// Save, browse and share stay off until their signal has a receiver; the
// refresh is the editor's own and always on.
TEST(RegExEditor, ProfileButtonsAreSeamsThatWakeWhenConnected)
{
    RegExEditor e;
    ASSERT_TRUE(e.view);
    RegExRuleTableCellView *view = e.regEx();
    const QList<QAbstractButton *> buttons = {view->saveProfileBtn(), view->browseProfilesBtn(),
                                              view->shareProfileBtn(), view->refreshProfilesBtn()};
    const QStringList names = {u"saveProfileRegExAppleScriptBtn"_qs, u"browseProfilesRegExAppleScriptBtn"_qs,
                               u"shareProfileRegExAppleScriptBtn"_qs, u"refreshProfilesBtn"_qs};
    for (int i = 0; i < buttons.size(); ++i) {
        ASSERT_NE(buttons[i], nullptr);
        EXPECT_EQ(buttons[i]->objectName(), names[i]);
        EXPECT_TRUE(buttons[i]->isVisible());
        // Before any connection, only the refresh button is enabled.
        EXPECT_EQ(buttons[i]->isEnabled(), buttons[i] == view->refreshProfilesBtn()) << names[i].toStdString();
        EXPECT_FALSE(buttons[i]->toolTip().contains(u"not available"_qs));
    }
    // Connecting spies gives browse and share a receiver, which turns them on. Save has no spy and
    // stays off.
    QSignalSpy browses(view, &RegExRuleTableCellView::browseProfilesRegExAppleScriptBtnClicked);
    QSignalSpy shares(view, &RegExRuleTableCellView::shareProfileRegExAppleScriptBtnClicked);
    EXPECT_TRUE(view->browseProfilesBtn()->isEnabled());
    EXPECT_TRUE(view->shareProfileBtn()->isEnabled());
    EXPECT_FALSE(view->saveProfileBtn()->isEnabled());
    QTest::mouseClick(view->browseProfilesBtn(), Qt::LeftButton);
    QTest::mouseClick(view->shareProfileBtn(), Qt::LeftButton);
    ASSERT_EQ(browses.count(), 1);
    // The signal carries the clicked button as its only argument.
    EXPECT_EQ(browses[0][0].value<QAbstractButton *>(), view->browseProfilesBtn());
    ASSERT_EQ(shares.count(), 1);
    EXPECT_EQ(shares[0][0].value<QAbstractButton *>(), view->shareProfileBtn());
    EXPECT_EQ(e.delegate.changes, 0);
}

// A title is recognised by being both bold and underlined.
bool isTitleFormat(const QTextCharFormat &format)
{
    return format.font().bold() && format.fontUnderline();
}

TEST(RegExEditor, DescriptionShowsTheBoldUnderlinedTitleAndKeepsItWhileEdited)
{
    RegExEditor e;
    ASSERT_TRUE(e.view);
    AttributedTextView *description = e.regEx()->regExDescription();
    QTextDocument *document = description->document();
    // A fresh editor shows two blocks: the title and the description text.
    ASSERT_EQ(document->blockCount(), 2);
    const QTextBlock title = document->firstBlock();
    EXPECT_EQ(title.text(), u"My RegEx - by: Me"_qs);
    EXPECT_TRUE(isTitleFormat(title.begin().fragment().charFormat()));
    EXPECT_EQ(title.begin().fragment().charFormat().font().pointSize(), 12);
    EXPECT_EQ(title.next().text(), u"My RegEx description"_qs);
    EXPECT_FALSE(isTitleFormat(title.next().begin().fragment().charFormat()));
    // Building and showing the view writes nothing.
    EXPECT_EQ(e.delegate.changes, 0);

    activate(e);
    description->setFocus();
    QTextCursor cursor(document);
    // A block's length counts its separator, so length minus 1 places the cursor just after the
    // title's last character.
    cursor.setPosition(title.length() - 1); // the end of the title
    description->setTextCursor(cursor);
    QTest::keyClicks(description, u"!"_qs);
    EXPECT_EQ(e.delegate.changes, 1);
    description->moveCursor(QTextCursor::End);
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClick(description, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(description, u"ok"_qs);
    // Five changes in total: "!", Return, Shift-Return, "o" and "k", one for each key.
    EXPECT_EQ(e.delegate.changes, 5);

    const AttributedString stored = e.stored(u"regExDescription"_qs);
    // Return and Shift-Return each store a plain newline.
    EXPECT_EQ(stored.string(), u"My RegEx - by: Me!\nMy RegEx description\n\nok"_qs);
    const AttributedString original =
        RenamingRuleRegEx::createDescriptionStringWithTitle(u"My RegEx - by: Me"_qs, u"My RegEx description"_qs);
    const QVariantMap titleAttributes = original.attributesAt(0);
    // The title "My RegEx - by: Me" is 17 characters long, so the "!" typed at index 17 takes the
    // title's attributes.
    EXPECT_EQ(stored.attributesAt(17), titleAttributes); // the typed "!"
    // Index 18 is the newline after the title, which has no attributes.
    EXPECT_EQ(stored.attributesAt(18), QVariantMap());
    EXPECT_EQ(stored.attributesAt(stored.length() - 1), QVariantMap());
    ASSERT_FALSE(stored.runs().isEmpty());
    // The first run spans the 17 title characters plus the "!", which is 18.
    EXPECT_EQ(stored.runs().first().length, 18);

    // Tab leaves the description and writes nothing.
    QTest::keyClick(description, Qt::Key_Tab);
    // Tab moves the focus on instead of inserting a tab character.
    EXPECT_NE(QApplication::focusWidget(), description);
    EXPECT_EQ(e.stored(u"regExDescription"_qs).string(), stored.string());
    EXPECT_EQ(e.delegate.changes, 5);
}

// Loading a rule into the view shows its three texts, and neither the loaded rule nor the editor's
// own rule is written.
TEST(RegExEditor, LoadingARuleShowsItsTextsWithoutWriting)
{
    RegExEditor e;
    ASSERT_TRUE(e.view);
    auto loaded = std::make_shared<RenamingRuleRegEx>();
    loaded->setOption(u"regExCustomReplaceText"_qs, QVariant::fromValue(AttributedString(u"^a"_qs)));
    loaded->setOption(u"regExCustomWithText"_qs, QVariant::fromValue(tokens::tokenString(u"Title"_qs)));
    loaded->setOption(u"regExDescription"_qs, QVariant::fromValue(RenamingRuleRegEx::createDescriptionStringWithTitle(
                                                  u"Numbers"_qs, u"Line one\nLine two"_qs)));
    // This delegate sees any write to the loaded rule, apart from the editor's own delegate.
    CountingDelegate delegate;
    loaded->setDelegate(&delegate);
    e.view->setObjectValue(loaded);
    EXPECT_EQ(e.regEx()->customReplaceText()->attributedString().string(), u"^a"_qs);
    EXPECT_EQ(tokens::tokenKey(e.regEx()->customWithText()->attributedString().attachmentAt(0)), u"Title"_qs);
    // Three blocks: the title, "Line one" and "Line two".
    EXPECT_EQ(e.regEx()->regExDescription()->document()->blockCount(), 3);
    EXPECT_EQ(e.regEx()->regExDescription()->attributedString(),
              RenamingRule::attributedTextValue(loaded->option(u"regExDescription"_qs)));
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_EQ(e.delegate.changes, 0);
    // Detached so that the rule, which the view was given, points at no destroyed delegate.
    loaded->setDelegate(nullptr);
}

// A description read back from an archive holds its font as an archived
// object; the title still shows bold at its size.
TEST(AttributedTextView, ShowsAnArchivedFontByItsNameAndSize)
{
    // Archives and unarchives a description, so its font comes back in archived form.
    const AttributedString written = RenamingRuleRegEx::createDescriptionStringWithTitle(u"T"_qs, u"d"_qs);
    const QVariant read = KeyedUnarchiver::unarchiveObjectWithData(
        KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(written)));
    ASSERT_TRUE(read.canConvert<AttributedString>());

    AttributedTextView view;
    view.setAttributedString(read.value<AttributedString>());
    EXPECT_TRUE(isTitleFormat(view.document()->firstBlock().begin().fragment().charFormat()));
    EXPECT_EQ(view.document()->firstBlock().begin().fragment().charFormat().font().pointSize(), 12);
}

// What the view is given comes back unchanged, attributes it does not
// show included.
TEST(AttributedTextView, GivesBackTheTextItWasGiven)
{
    // The bold font and underline make the first run look like a title.
    QFont bold;
    bold.setBold(true);
    const QVariantMap strong = {{AttributedString::kFontAttributeName, bold},
                                {AttributedString::kUnderlineStyleAttributeName, 1}};
    // A paragraph style and a colour that the view does not display must still survive the round
    // trip.
    const QVariantMap opaque = {{u"NSParagraphStyle"_qs, QByteArray("archived")},
                                {AttributedString::kForegroundColorAttributeName, QColor(Qt::red)}};
    // The cases are an empty text, a plain word, blank lines with a trailing newline, and a built
    // title with description.
    QList<AttributedString> texts = {AttributedString(), AttributedString(u"plain"_qs),
                                     AttributedString(u"a\n\nb\n"_qs, opaque),
                                     RenamingRuleRegEx::createDescriptionStringWithTitle(u"T"_qs, u"d"_qs)};
    // Three runs with different attributes: bold underlined, opaque, then none.
    AttributedString mixed(u"bold"_qs, strong);
    mixed.append(u"\n"_qs, opaque);
    mixed.append(u"rest"_qs);
    texts.append(mixed);

    AttributedTextView view;
    for (const AttributedString &text : texts) {
        SCOPED_TRACE(text.string().toStdString());
        view.setAttributedString(text);
        EXPECT_EQ(view.attributedString(), text);
        // The plain text shown matches the string exactly.
        EXPECT_EQ(view.toPlainText(), text.string());
    }
    // After the loop the view holds the mixed text, whose "\n" splits off "rest" as block 1.
    EXPECT_EQ(view.document()->findBlockByNumber(1).text(), u"rest"_qs);
    EXPECT_TRUE(view.document()->firstBlock().begin().fragment().charFormat().fontUnderline());
    // Setting a text leaves no undo step behind.
    EXPECT_FALSE(view.document()->isUndoAvailable());
}

} // namespace
} // namespace quillon::testing
