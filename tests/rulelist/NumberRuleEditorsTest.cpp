/*
 * Drives each control of the four rule editors the way a user would, by clicking, typing or
 * pressing keys, and checks the option the rule stores and how many change notifications reach the
 * test delegate. A table of ControlCase rows pairs each control's objectName with an action and
 * the value expected afterwards. drive performs the action, holds compares the stored option, and
 * the first test diffs option snapshots taken before and after. The other tests check the table
 * against the rule's archived options and the editor's input widgets. They also cover radio groups
 * loaded in states a click cannot make, spin boxes given bad entries or out-of-range values, wheel
 * events, the sequence token menu, and padding controls that follow the sequence style.
 */
#include "EditorTestSupport.h"

#include "engine/Tokens.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "mainwindow/JNTextView.h"
#include "rulelist/MetaTokenMenu.h"
#include "rulelist/editors/AddSequenceRuleTableCellView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWheelEvent>

#include <set>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Kind names passed to EditorUnderTest and RuleRegistry::create; each picks both the rule and its
// editor.
const QString kRemoveRange = u"RenamingRuleRemoveRange"_qs;
const QString kStripCharacters = u"RenamingRuleStripCharacters"_qs;
const QString kAddSequence = u"RenamingRuleAddSequence"_qs;
const QString kAppleScript = u"RenamingRuleAppleScript"_qs;
// The coverage test walks only these kinds, so a new editor kind needs an entry here as well as
// rows in the table.
const QStringList kNumberKinds{kRemoveRange, kStripCharacters, kAddSequence, kAppleScript};

// Each button's objectName is also the flag option it writes. The radio-state test relies on the
// order: it sets indices 0 and 2 and clicks the last button.
const QStringList kRangeStart{u"removeRangeStartAtFirstRadio"_qs, u"removeRangeStartAtPositionFromStartRadio"_qs,
                              u"removeRangeStartAtPositionFromEndRadio"_qs, u"removeRangeStartAtCharacterRadio"_qs};
const QStringList kRangeEnd{u"removeRangeEndAtLastRadio"_qs, u"removeRangeEndAtPositionFromStartRadio"_qs,
                            u"removeRangeEndAtPositionFromEndRadio"_qs, u"removeRangeEndAtCharacterRadio"_qs};
// With three buttons, index 2 is also the last one, so the {0, 2} radio case clicks a button that
// is already set.
const QStringList kStripWhere{u"stripCharactersOccurencesBeginningRadio"_qs, u"stripCharactersOccurencesEndRadio"_qs,
                              u"stripCharactersOccurencesEverywhereRadio"_qs};
const QStringList kSequencePlace{u"addSequencePlaceItAtStartRadio"_qs, u"addSequencePlaceItAtEndRadio"_qs,
                                 u"addSequencePlaceItAtPositionFromStartRadio"_qs,
                                 u"addSequencePlaceItAtPositionFromEndRadio"_qs,
                                 u"addSequencePlaceItAtCharTextRadio"_qs};

// How a case drives its control, as a user would.
enum class Act {
    // Clicks 6 px from the left edge, where the indicator is.
    Click,      // a check box or radio button
    TypeNumber, // select the field's text, type, Return
    TypeText,   // select the line's text, type, Return
    NextItem,   // the Down key on a pop-up
    TypeAtEnd,  // one character at the end of a text view
};

// One row of the table: a control, how it is driven, and what the rule should hold afterwards.
struct ControlCase
{
    QString kind;
    QString control; // its objectName, the option it writes
    Act act;
    QString input;
    // The variant's type picks the comparison in holds: Bool as a flag, LongLong as an integer,
    // anything else as text.
    QVariant expected; // the option afterwards; a radio's own flag is YES
    // Empty for everything but radios. A radio expects 1 + group.size() notifications instead of
    // one.
    QStringList group = {}; // a radio's group: one notification per button plus one
};

// Wraps the value as qint64 so the QVariant's type is LongLong, which sends holds down its integer
// branch. A plain int would fall through to the text comparison.
QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

// The expected format after typing "x" at the end. The case assumes a fresh format of one
// attachment character followed by ". ", as the token test also shows.
QString defaultFormatPlusX()
{
    return QString(QChar(AttributedString::kAttachmentCharacter)) + u". x"_qs;
}

// Every control of the four editors, each with a change a user makes.
const QList<ControlCase> &controlCases()
{
    // Built once, on the first call, by an immediately invoked lambda. Both tests read the same
    // list.
    static const QList<ControlCase> cases = [] {
        QList<ControlCase> c;
        for (const QString &radio : kRangeStart)
            c.append({kRemoveRange, radio, Act::Click, {}, true, kRangeStart});
        for (const QString &radio : kRangeEnd)
            c.append({kRemoveRange, radio, Act::Click, {}, true, kRangeEnd});
        // The start and end halves of the range editor use the same option names apart from
        // Start/End, so this loop adds six rows per side. For example,
        // removeRangeStartPositionFromStart.
        for (const char *side : {"Start", "End"}) {
            const QString s = QString::fromLatin1(side);
            c.append({kRemoveRange, u"removeRange%1PositionFromStart"_qs.arg(s), Act::TypeNumber, u"4"_qs, integer(4)});
            c.append({kRemoveRange, u"removeRange%1PositionFromEnd"_qs.arg(s), Act::TypeNumber, u"12"_qs, integer(12)});
            c.append({kRemoveRange, u"removeRange%1Character"_qs.arg(s), Act::TypeText, u"_x"_qs, u"_x"_qs});
            // The Down key moves one item on from the initial selection, which the case expects to
            // read "End".
            c.append({kRemoveRange, u"removeRange%1CharacterFrom"_qs.arg(s), Act::NextItem, {}, u"End"_qs});
            c.append({kRemoveRange, u"removeRange%1CharacterOccurence"_qs.arg(s), Act::TypeNumber, u"3"_qs, integer(3)});
            c.append({kRemoveRange, u"removeRange%1CharacterShift"_qs.arg(s), Act::TypeNumber, u"-2"_qs, integer(-2)});
        }
        // One click is expected to leave false, so this row relies on the box starting checked.
        // The six strip boxes below rely on starting unchecked.
        c.append({kRemoveRange, u"removeRangeIgnoreFileExtensionCheckBox"_qs, Act::Click, {}, false});

        for (const QString &radio : kStripWhere)
            c.append({kStripCharacters, radio, Act::Click, {}, true, kStripWhere});
        for (const char *box : {"Letters", "Digits", "Special", "Brackets", "Custom", "CaseSensitive"})
            c.append({kStripCharacters, u"stripCharacters%1CheckBox"_qs.arg(QLatin1String(box)), Act::Click, {}, true});
        c.append({kStripCharacters, u"stripCharactersIgnoreFileExtensionCheckBox"_qs, Act::Click, {}, false});
        c.append({kStripCharacters, u"stripCharactersCustomText"_qs, Act::TypeText, u"x,y"_qs, u"x,y"_qs});

        c.append({kAddSequence, u"addSequenceFormat"_qs, Act::TypeAtEnd, u"x"_qs, defaultFormatPlusX()});
        c.append({kAddSequence, u"addSequenceType"_qs, Act::NextItem, {}, u"Alphabetic"_qs});
        c.append({kAddSequence, u"addSequenceIndexStartAt"_qs, Act::TypeNumber, u"-5"_qs, integer(-5)});
        c.append({kAddSequence, u"addSequenceIndexStep"_qs, Act::TypeNumber, u"10"_qs, integer(10)});
        c.append({kAddSequence, u"addSequencePadWithZerosCheckBox"_qs, Act::Click, {}, true});
        c.append({kAddSequence, u"addSequenceIndexPadWithZeros"_qs, Act::TypeNumber, u"4"_qs, integer(4)});
        c.append({kAddSequence, u"addSequenceRestartCountingAfterCheckBox"_qs, Act::Click, {}, true});
        c.append({kAddSequence, u"addSequenceRestartCountingAfterIndex"_qs, Act::TypeNumber, u"3"_qs, integer(3)});
        c.append({kAddSequence, u"addSequenceRestartCountingOnNewFolderCheckBox"_qs, Act::Click, {}, true});
        for (const QString &radio : kSequencePlace)
            c.append({kAddSequence, radio, Act::Click, {}, true, kSequencePlace});
        c.append({kAddSequence, u"addSequencePlacePositionFromStart"_qs, Act::TypeNumber, u"2"_qs, integer(2)});
        c.append({kAddSequence, u"addSequencePlacePositionFromEnd"_qs, Act::TypeNumber, u"6"_qs, integer(6)});
        c.append({kAddSequence, u"addSequencePlaceCharacter"_qs, Act::TypeText, u" - "_qs, u" - "_qs});
        c.append({kAddSequence, u"addSequencePlaceCharacterFrom"_qs, Act::NextItem, {}, u"End"_qs});
        c.append({kAddSequence, u"addSequencePlaceCharacterOccurence"_qs, Act::TypeNumber, u"2"_qs, integer(2)});
        c.append({kAddSequence, u"addSequencePlaceCharacterShift"_qs, Act::TypeNumber, u"1"_qs, integer(1)});
        c.append({kAddSequence, u"addSequenceIgnoreFileExtensionCheckBox"_qs, Act::Click, {}, false});

        // The script view starts with the rule's default code, and the typed character lands after
        // it.
        c.append({kAppleScript, u"appleScriptCode"_qs, Act::TypeAtEnd, u"x"_qs,
                  RenamingRuleAppleScript::defaultCode() + u'x'});
        return c;
    }();
    return cases;
}

// The control's value the way the case compares it.
bool holds(const RenamingRule &rule, const ControlCase &c)
{
    // An absent option comes back as an invalid QVariant, which the Bool branch treats as a
    // failure.
    const QVariant stored = rule.option(c.control);
    switch (c.expected.typeId()) {
    case QMetaType::Bool:
        // The isValid check stops an absent option from matching an expected false.
        return RenamingRule::flagValue(stored) == c.expected.toBool() && stored.isValid();
    case QMetaType::LongLong:
        return RenamingRule::integerValue(stored) == c.expected.toLongLong();
    default:
        // The format is stored as attributed text. Its plain string keeps one attachment character
        // per token, which is how defaultFormatPlusX is written.
        if (c.control == u"addSequenceFormat"_qs)
            return RenamingRule::attributedTextValue(stored).string() == c.expected.toString();
        return RenamingRule::textValue(stored) == c.expected.toString();
    }
}

// Selects the field's text, types the input and presses Return.
template <typename Field>
void typeAndReturn(QWidget *control, const QString &input)
{
    // ASSERT_NE in a void helper returns only from this helper. The caller goes on, but the test
    // is already marked failed.
    auto *field = qobject_cast<Field *>(control);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Selecting first makes the input replace the shown value instead of being inserted beside it.
    field->selectAll();
    QTest::keyClicks(field, input);
    // Return ends editing. Number fields write only at that point, as the bad-entry test checks.
    QTest::keyClick(field, Qt::Key_Return);
}

void drive(EditorUnderTest &e, const ControlCase &c)
{
    // Controls are found by objectName, which is the same string as the option name.
    QWidget *control = e.control<QWidget>(c.control.toLatin1().constData());
    ASSERT_NE(control, nullptr);
    // Every row assumes its control is visible in a freshly built editor, with no other option set
    // first.
    ASSERT_TRUE(control->isVisible());
    switch (c.act) {
    case Act::Click:
        // On the indicator: a stretched check box takes clicks on its label only.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
        break;
    case Act::TypeNumber:
        typeAndReturn<QSpinBox>(control, c.input);
        break;
    case Act::TypeText:
        typeAndReturn<QLineEdit>(control, c.input);
        break;
    case Act::NextItem:
        ASSERT_NE(qobject_cast<QComboBox *>(control), nullptr);
        control->setFocus();
        // On a focused pop-up, Down changes the current item by one without opening the list.
        QTest::keyClick(control, Qt::Key_Down);
        break;
    case Act::TypeAtEnd:
        control->setFocus();
        // The format field is a JNTextView and the script is a QPlainTextEdit. Moving to End makes
        // the typed text append, which the expected values depend on.
        if (auto *code = qobject_cast<QPlainTextEdit *>(control))
            code->moveCursor(QTextCursor::End);
        else if (auto *text = qobject_cast<JNTextView *>(control))
            text->moveCursor(QTextCursor::End);
        else
            FAIL() << "no text view";
        QTest::keyClicks(control, c.input);
        break;
    }
}

TEST(NumberRuleEditors, EveryControlWritesItsOwnOptionAndNotifiesOnce)
{
    for (const ControlCase &c : controlCases()) {
        SCOPED_TRACE(c.control.toStdString());
        // A fresh editor and rule per case, so one row's change cannot affect the next.
        EditorUnderTest e(c.kind);
        // A snapshot of every option; changedOptions lists the names whose values differ
        // afterwards.
        const QHash<QString, QVariant> before = optionValues(*e.rule);
        drive(e, c);
        const QStringList changed = changedOptions(before, optionValues(*e.rule));
        // Prints the stored value when the comparison fails.
        EXPECT_TRUE(holds(*e.rule, c)) << e.rule->option(c.control).toString().toStdString();
        if (c.group.isEmpty()) {
            // A plain control must change its own option only, with exactly one notification.
            EXPECT_EQ(changed, QStringList{c.control});
            EXPECT_EQ(e.delegate.changes, 1);
        } else {
            // The clicked flag, then every flag of its group: exactly one YES.
            for (const QString &name : changed)
                EXPECT_TRUE(c.group.contains(name)) << name.toStdString();
            for (const QString &flag : c.group)
                EXPECT_EQ(RenamingRule::flagValue(e.rule->option(flag)), flag == c.control) << flag.toStdString();
            EXPECT_EQ(e.delegate.changes, 1 + c.group.size());
        }
    }
}

// Checks the table against the rule and the editor from both sides. An option or named control
// missing from the table, or a row with no option, fails here.
TEST(NumberRuleEditors, TheTableCoversEveryControlAndEveryStoredOption)
{
    for (const QString &kind : kNumberKinds) {
        SCOPED_TRACE(kind.toStdString());
        EditorUnderTest e(kind);
        std::set<QString> inTable;
        for (const ControlCase &c : controlCases()) {
            if (c.kind == kind)
                inTable.insert(c.control);
        }
        const QStringList archived = e.rule->archivedOptionNames();
        // The table's controls for a kind must equal its archived option names exactly, with no
        // extras and no gaps.
        EXPECT_EQ(inTable, std::set<QString>(archived.begin(), archived.end()));

        // Every input control of the editor is named after an option.
        std::set<QString> controls;
        for (QWidget *w : e.view->editorArea()->findChildren<QWidget *>()) {
            // These widget types count as inputs; labels and plain containers do not.
            const bool input = qobject_cast<QAbstractButton *>(w) || qobject_cast<QSpinBox *>(w)
                               || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                               || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
            // Skips widgets whose parent is a spin box or pop-up, such as a spin box's inner line
            // edit, so each field counts once.
            const bool inner = qobject_cast<QSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget());
            // Only widgets named after a real option count, so helper buttons such as the token
            // button are left out.
            if (input && !inner && e.rule->optionIndex(w->objectName()) >= 0)
                controls.insert(w->objectName());
        }
        EXPECT_EQ(controls, inTable);
    }
}

// A radio group to load and click, plus the editor's other group, which must stay untouched.
struct RadioGroupCase
{
    QString kind;
    QStringList group;
    QStringList other; // the editor's other group, left alone by a click
};

TEST(NumberRuleEditors, StoredRadioStatesShowAsStoredAndAClickLeavesOneFlag)
{
    const QList<RadioGroupCase> cases{
        {kRemoveRange, kRangeStart, kRangeEnd},
        {kRemoveRange, kRangeEnd, kRangeStart},
        {kStripCharacters, kStripWhere, {}},
        {kAddSequence, kSequencePlace, {}},
    };
    for (const RadioGroupCase &c : cases) {
        // As an archive may bring them: two flags set, or none.
        for (const QList<int> &set : {QList<int>{0, 2}, QList<int>{}}) {
            SCOPED_TRACE(c.group.first().toStdString() + " with " + std::to_string(set.size()) + " set");
            const RenamingRulePtr rule = RuleRegistry::shared().create(c.kind);
            for (int i = 0; i < c.group.size(); ++i)
                rule->setOption(c.group[i], set.contains(i) ? QVariant(true) : QVariant());
            EditorUnderTest e(c.kind, rule);
            for (int i = 0; i < c.group.size(); ++i) {
                // The editor must show the stored flags as they are, two checked or none, without
                // picking one.
                EXPECT_EQ(e.control<QAbstractButton>(c.group[i].toLatin1().constData())->isChecked(), set.contains(i))
                    << i;
            }
            const QHash<QString, QVariant> loaded = optionValues(*rule);
            // Setting the same rule again and refreshing must neither write nor notify. This is
            // checked against the loaded snapshot.
            e.view->setObjectValue(rule);
            e.view->refreshFromRule();
            EXPECT_EQ(e.delegate.changes, 0);
            EXPECT_EQ(optionValues(*rule), loaded);

            QList<QVariant> otherBefore;
            for (const QString &flag : c.other)
                otherBefore.append(rule->option(flag));
            QAbstractButton *last = e.control<QAbstractButton>(c.group.last().toLatin1().constData());
            // Clicking the last button writes every flag of its group, including when that button
            // was already set in the {0, 2} case.
            QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(6, last->height() / 2));
            for (const QString &flag : c.group)
                EXPECT_EQ(RenamingRule::flagValue(rule->option(flag)), flag == c.group.last()) << flag.toStdString();
            // Clicking a start radio must not touch the end group, and the reverse.
            for (int i = 0; i < c.other.size(); ++i)
                EXPECT_EQ(rule->option(c.other[i]), otherBefore[i]) << c.other[i].toStdString();
            EXPECT_EQ(e.delegate.changes, 1 + c.group.size());
        }
    }
}

TEST(NumberRuleEditors, NumberFieldsKeepTheStoredValueOnABadEntry)
{
    EditorUnderTest e(kAddSequence);
    e.view->activateWindow();
    // The final entry ends its edit by moving focus away. The window has to be active for those
    // focus changes to take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.view.get(), 30000));
    auto *start = e.control<QSpinBox>("addSequenceIndexStartAt");
    auto *step = e.control<QSpinBox>("addSequenceIndexStep");
    e.rule->setOption(u"addSequenceIndexStartAt"_qs, integer(40));
    e.view->refreshFromRule();
    ASSERT_EQ(start->value(), 40);
    // Resets the counter so only the entries below are counted.
    e.delegate.changes = 0;

    struct Entry
    {
        const char *typed;
        bool thenReturn;
    };
    // Letters are refused as typed; an empty or sign-only field goes back to
    // the last good value when editing ends; neither writes a zero.
    for (const Entry &entry : {Entry{"abc", true}, Entry{"", true}, Entry{"-", true}, Entry{"", false}}) {
        SCOPED_TRACE(entry.typed);
        start->setFocus();
        start->selectAll();
        // Backspace clears the selection, so the "" entries leave the field empty before editing
        // ends.
        QTest::keyClick(start, Qt::Key_Backspace);
        QTest::keyClicks(start, QString::fromLatin1(entry.typed));
        if (entry.thenReturn)
            QTest::keyClick(start, Qt::Key_Return);
        else
            step->setFocus(); // editing ends as the focus leaves
        // After each bad entry, the shown value, the text and the stored option all stay 40.
        EXPECT_EQ(start->value(), 40);
        EXPECT_EQ(start->text(), u"40"_qs);
        EXPECT_EQ(e.rule->option(u"addSequenceIndexStartAt"_qs), integer(40));
    }
    EXPECT_EQ(e.delegate.changes, 0);

    // A stored value beyond the field's limits shows clamped and stays stored.
    e.rule->setOption(u"addSequenceIndexPadWithZeros"_qs, integer(100000));
    e.view->refreshFromRule();
    EXPECT_EQ(e.control<QSpinBox>("addSequenceIndexPadWithZeros")->value(), 255);
    // Refreshing must not write the clamped 255 back into the rule.
    EXPECT_EQ(e.rule->option(u"addSequenceIndexPadWithZeros"_qs), integer(100000));
    e.delegate.changes = 0;

    // Typed digits write only when editing ends: one pass, not one per digit.
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, u"123"_qs);
    // No notification while typing: the three digits have not written yet.
    EXPECT_EQ(e.delegate.changes, 0);
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(e.delegate.changes, 1);
    EXPECT_EQ(e.rule->option(u"addSequenceIndexStartAt"_qs), integer(123));
}

// The wheel must ignore an unfocused field so that scrolling over the list passes through the
// editor.
TEST(NumberRuleEditors, TheWheelChangesOnlyAFieldThatIsBeingEdited)
{
    EditorUnderTest e(kRemoveRange);
    e.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.view.get(), 30000));
    auto *shift = e.control<QSpinBox>("removeRangeStartCharacterShift");
    auto *from = e.control<QComboBox>("removeRangeEndCharacterFrom");
    auto *anchor = e.control<QLineEdit>("removeRangeStartCharacter");
    // Focus is parked on the line edit, so neither the spin box nor the pop-up has focus.
    anchor->setFocus();
    const auto wheel = [](QWidget *target) {
        // An angle delta of (0, -120) is one notch downward, which lowers the spin box by one
        // step.
        QWheelEvent event(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        // Returns whether the target took the event. An event that is not accepted goes on to the
        // parent, the list.
        return event.isAccepted();
    };
    // Scrolling the list past the editor: the event is left for the list.
    EXPECT_FALSE(wheel(shift));
    EXPECT_FALSE(wheel(from));
    EXPECT_EQ(shift->value(), 0);
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_EQ(e.delegate.changes, 0);

    // With focus, one notch takes the shift from 0 to -1 and writes it at once, without waiting
    // for Return.
    shift->setFocus();
    ASSERT_TRUE(shift->hasFocus());
    EXPECT_TRUE(wheel(shift));
    EXPECT_EQ(shift->value(), -1);
    EXPECT_EQ(e.rule->option(u"removeRangeStartCharacterShift"_qs), integer(-1));
}

TEST(NumberRuleEditors, SequenceTokenMenuStartsWithTheIndexAndInsertsAtTheCursor)
{
    EditorUnderTest e(kAddSequence);
    auto *editor = dynamic_cast<AddSequenceRuleTableCellView *>(e.view.get());
    ASSERT_NE(editor, nullptr);
    JNTextView *format = editor->formatTextView();
    EXPECT_EQ(format, e.control<JNTextView>("addSequenceFormat"));
    EXPECT_EQ(format->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    // Because the button takes no focus, clicking it leaves the format view focused with its
    // cursor at the end, where tokens are inserted.
    EXPECT_EQ(editor->addTokenBtn()->focusPolicy(), Qt::NoFocus);

    format->setFocus();
    format->moveCursor(QTextCursor::End);
    // Each round opens the menu and inserts the first item, so two tokens are appended.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(editor->addTokenBtn(), Qt::LeftButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QList<QAction *> top = menu->actions();
        ASSERT_GE(top.size(), 3);
        // The menu must open with the sequence index token, then a separator, then the "Common"
        // group.
        EXPECT_EQ(MetaTokenMenu::itemForAction(top[0]),
                  (MetaMenuItem{u"Sequence Index"_qs, MetaMenuItem::SequenceToken}));
        EXPECT_TRUE(top[1]->isSeparator());
        EXPECT_EQ(top[2]->text(), u"Common"_qs);
        top[0]->trigger();
        // Closes the popup so the next round can open a fresh one.
        menu->close();
    }
    // One notification per inserted token.
    EXPECT_EQ(e.delegate.changes, 2);
    const AttributedString stored = RenamingRule::attributedTextValue(e.rule->option(u"addSequenceFormat"_qs));
    const QString token = QChar(AttributedString::kAttachmentCharacter);
    // The default format (token and ". ") plus two tokens gives five characters. The attachments
    // sit at 0, 3 and 4, as checked below.
    EXPECT_EQ(stored.string(), token + u". "_qs + token + token);
    for (qsizetype at : {0, 3, 4})
        EXPECT_EQ(tokens::tokenKey(stored.attachmentAt(at)), u"Sequence Index"_qs) << at;
}

TEST(NumberRuleEditors, PadControlsFollowTheStylesThatPad)
{
    EditorUnderTest e(kAddSequence);
    auto *type = e.control<QComboBox>("addSequenceType");
    const QList<QWidget *> pad{e.control<QWidget>("addSequencePadWithZerosCheckBox"),
                               e.control<QWidget>("addSequenceIndexPadWithZeros")};
    struct Style
    {
        QString type;
        bool pads;
    };
    // Lowercase "numeric" is expected not to pad, so matching the style is case-sensitive.
    // findText on its own matches case-sensitively as well.
    const QList<Style> styles{{u"Numeric"_qs, true}, {u"Alphabetic"_qs, true}, {u"Roman"_qs, false},
                              {u"Spell out"_qs, false}, {u"numeric"_qs, false}};
    for (const Style &style : styles) {
        SCOPED_TRACE(style.type.toStdString());
        // As loaded...
        e.rule->setOption(u"addSequenceType"_qs, style.type);
        e.view->refreshFromRule();
        for (QWidget *control : pad)
            EXPECT_EQ(control->isEnabled(), style.pads) << control->objectName().toStdString();
        // ...and as chosen in the pop-up.
        const int index = type->findText(style.type);
        // Styles the pop-up does not list are tested only as loaded.
        if (index < 0)
            continue;
        // Starts from Roman, which does not pad, so each choice really changes the enabled state.
        e.rule->setOption(u"addSequenceType"_qs, u"Roman"_qs);
        e.view->refreshFromRule();
        type->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to act like a
        // choice from the pop-up.
        Q_EMIT type->activated(index);
        // Choosing from the pop-up writes the item's text as the stored style.
        EXPECT_EQ(e.rule->option(u"addSequenceType"_qs), QVariant(style.type));
        for (QWidget *control : pad)
            EXPECT_EQ(control->isEnabled(), style.pads) << control->objectName().toStdString();
    }
    // A rule without a style shows none and offers no pad.
    e.rule->setOption(u"addSequenceType"_qs, QVariant());
    e.view->refreshFromRule();
    EXPECT_EQ(type->currentIndex(), -1);
    EXPECT_FALSE(pad[0]->isEnabled());
}

} // namespace
