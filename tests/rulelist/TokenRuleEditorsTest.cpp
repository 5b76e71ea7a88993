/*
 * Tests the move-text, convert-case and user-input rule editors. Each editor is built through
 * EditorUnderTest, its controls are driven with clicks and typed text, and snapshots of the rule's
 * options are compared with the change notifications the counting delegate received. ActiveEditor
 * activates the editor's window so key clicks reach its fields, and typeInto commits text the way
 * a user does, by replacing it and pressing Return. Further tests cover the range text built from
 * the move-text controls, English ordinals, how range tokens are styled and filtered, bad or empty
 * number entries, range tokens on the clipboard, and whether the controls fit the expanded row.
 */
#include "rulelist/editors/ConvertCaseRuleTableCellView.h"
#include "rulelist/editors/MoveTextRuleTableCellView.h"

#include "rulelist/EditorTestSupport.h"
#include "rulelist/RulesTableViewController.h"
#include "rulelist/TokenField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

using namespace quillon;
using quillon::testing::changedOptions;
using quillon::testing::CountingDelegate;
using quillon::testing::EditorUnderTest;
using quillon::testing::optionValues;

namespace {

// These rule class names are passed both to EditorUnderTest and to RuleRegistry::shared().create.
const QString kMoveText = QStringLiteral("RenamingRuleMoveText");
const QString kConvertCase = QStringLiteral("RenamingRuleConvertCase");
const QString kUserDlgInput = QStringLiteral("RenamingRuleUserDlgInput");

// Object names of each radio group, in group order. They are also the names of the flag options
// the radios write, and Side::radios indexes into them.
const QStringList kStartGroup{u"moveTextStartAtFirstRadio"_qs, u"moveTextStartAtPositionFromStartRadio"_qs,
                              u"moveTextStartAtPositionFromEndRadio"_qs, u"moveTextStartAtCharacterRadio"_qs};
const QStringList kEndGroup{u"moveTextEndAtLastRadio"_qs, u"moveTextEndAtPositionFromStartRadio"_qs,
                            u"moveTextEndAtPositionFromEndRadio"_qs, u"moveTextEndAtCharacterRadio"_qs};
const QStringList kCaseGroup{u"convertCaseCamelCaseRadio"_qs, u"convertCaseUppercaseRadio"_qs,
                             u"convertCaseLowercaseRadio"_qs, u"convertCaseMixedCaseRadio"_qs,
                             u"convertCaseCapitalizeOnlyFirstLetterRadio"_qs};

// An editor whose window is active, so typing reaches its fields.
struct ActiveEditor : EditorUnderTest {
    // Waits up to 30 seconds for activation; a timeout is recorded without stopping construction.
    explicit ActiveEditor(const QString &className, RenamingRulePtr withRule = {})
        : EditorUnderTest(className, std::move(withRule))
    {
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get(), 30000));
    }

    // Replaces a line edit's text as a user does, then presses Return.
    void typeInto(QLineEdit *edit, const QString &text) const
    {
        // keyClicks with an empty string sends no key, so for empty text the Backspace is what
        // clears the selected old text before Return commits.
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void typeInto(const char *name, const QString &text) const { typeInto(control<QLineEdit>(name), text); }

    TokenField *tokenField(const char *name) const { return control<TokenField>(name); }
};

// A check box or radio takes clicks on its indicator, at its left.
void clickToggle(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Toggle and Radio are clicked on their indicator and Push is clicked normally. Type goes into a
// line edit, ComboText into a combo box's line edit, and TypeToken into a token field's line edit.
enum class Drive { Toggle, Radio, Type, ComboText, TypeToken, Push };

struct ControlCase {
    QString className;
    const char *control;
    Drive drive;
    QString input;
    // The options that change; for a radio, its group (every flag written).
    QStringList options;
};

// Every control of every editor of the group: what it writes, and that it
// notifies once (a radio once per button of its group plus once).
TEST(TokenRuleEditorsTest, everyControlWritesExactlyItsOption)
{
    // In each move-text group, the radio left out is the one already on in a new rule, as the
    // default range "{first --> 1st '-' from beginning}" shows, so clicking it would change no
    // flag. The Push case is the Add button, which writes moveTextToken.
    const QList<ControlCase> cases = {
        {kMoveText, "moveTextToken", Drive::TypeToken, u"{2 chars after start --> last}"_qs, {u"moveTextToken"_qs}},
        {kMoveText, "moveTextAddTextRangeToTokenField", Drive::Push, {}, {u"moveTextToken"_qs}},
        {kMoveText, "moveTextIgnoreFileExtensionCheckBox", Drive::Toggle, {},
         {u"moveTextIgnoreFileExtensionCheckBox"_qs}},
        {kMoveText, "moveTextStartAtPositionFromStartRadio", Drive::Radio, {}, kStartGroup},
        {kMoveText, "moveTextStartAtPositionFromEndRadio", Drive::Radio, {}, kStartGroup},
        {kMoveText, "moveTextStartAtCharacterRadio", Drive::Radio, {}, kStartGroup},
        {kMoveText, "moveTextEndAtLastRadio", Drive::Radio, {}, kEndGroup},
        {kMoveText, "moveTextEndAtPositionFromStartRadio", Drive::Radio, {}, kEndGroup},
        {kMoveText, "moveTextEndAtPositionFromEndRadio", Drive::Radio, {}, kEndGroup},
        {kMoveText, "moveTextStartPositionFromStart", Drive::Type, u"4"_qs, {u"moveTextStartPositionFromStart"_qs}},
        {kMoveText, "moveTextStartPositionFromEnd", Drive::Type, u"5"_qs, {u"moveTextStartPositionFromEnd"_qs}},
        {kMoveText, "moveTextStartCharacter", Drive::Type, u"_"_qs, {u"moveTextStartCharacter"_qs}},
        {kMoveText, "moveTextStartCharacterFrom", Drive::ComboText, u"End"_qs, {u"moveTextStartCharacterFrom"_qs}},
        {kMoveText, "moveTextStartCharacterOccurence", Drive::Type, u"2"_qs, {u"moveTextStartCharacterOccurence"_qs}},
        {kMoveText, "moveTextStartCharacterShift", Drive::Type, u"-3"_qs, {u"moveTextStartCharacterShift"_qs}},
        {kMoveText, "moveTextEndPositionFromStart", Drive::Type, u"6"_qs, {u"moveTextEndPositionFromStart"_qs}},
        {kMoveText, "moveTextEndPositionFromEnd", Drive::Type, u"7"_qs, {u"moveTextEndPositionFromEnd"_qs}},
        {kMoveText, "moveTextEndCharacter", Drive::Type, u","_qs, {u"moveTextEndCharacter"_qs}},
        {kMoveText, "moveTextEndCharacterFrom", Drive::ComboText, u"End"_qs, {u"moveTextEndCharacterFrom"_qs}},
        {kMoveText, "moveTextEndCharacterOccurence", Drive::Type, u"3"_qs, {u"moveTextEndCharacterOccurence"_qs}},
        {kMoveText, "moveTextEndCharacterShift", Drive::Type, u"+2"_qs, {u"moveTextEndCharacterShift"_qs}},
        {kConvertCase, "convertCaseChangeCaseCheckBox", Drive::Toggle, {}, {u"convertCaseChangeCaseCheckBox"_qs}},
        {kConvertCase, "convertCaseUppercaseRadio", Drive::Radio, {}, kCaseGroup},
        {kConvertCase, "convertCaseLowercaseRadio", Drive::Radio, {}, kCaseGroup},
        {kConvertCase, "convertCaseMixedCaseRadio", Drive::Radio, {}, kCaseGroup},
        {kConvertCase, "convertCaseCapitalizeOnlyFirstLetterRadio", Drive::Radio, {}, kCaseGroup},
        {kConvertCase, "convertCasePreserveCasesCheckBox", Drive::Toggle, {}, {u"convertCasePreserveCasesCheckBox"_qs}},
        {kConvertCase, "convertPreserveWordsTokens", Drive::TypeToken, u"PDF"_qs, {u"convertPreserveWordsTokens"_qs}},
        {kConvertCase, "convertCaseIgnoreFileExtensionCheckBox", Drive::Toggle, {},
         {u"convertCaseIgnoreFileExtensionCheckBox"_qs}},
        {kUserDlgInput, "userDlgInputTitle", Drive::Type, u"Hello"_qs, {u"userDlgInputTitle"_qs}},
        {kUserDlgInput, "userDlgInputEditModeCheckBox", Drive::Toggle, {}, {u"userDlgInputEditModeCheckBox"_qs}},
        {kUserDlgInput, "userDlgInputEditModeValue", Drive::Type, u"x"_qs, {u"userDlgInputEditModeValue"_qs}},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.control);
        // Each case gets a fresh editor, so both the snapshot and the delegate's count start from
        // a new rule.
        ActiveEditor editor(c.className);
        const auto before = optionValues(*editor.rule);
        switch (c.drive) {
        case Drive::Toggle:
        case Drive::Radio:
            clickToggle(editor.control<QAbstractButton>(c.control));
            break;
        case Drive::Push:
            QTest::mouseClick(editor.control<QPushButton>(c.control), Qt::LeftButton);
            break;
        case Drive::Type:
            editor.typeInto(c.control, c.input);
            break;
        case Drive::ComboText:
            editor.typeInto(editor.control<QComboBox>(c.control)->lineEdit(), c.input);
            break;
        case Drive::TypeToken:
            editor.typeInto(editor.tokenField(c.control)->lineEdit(), c.input);
            break;
        }
        const QStringList changed = changedOptions(before, optionValues(*editor.rule));
        // A radio click writes every flag of its group, 1 for the clicked radio and 0 for the
        // rest. changed only has to include the clicked flag and stay within the group.
        // Notifications number one per flag plus one, so the four start radios give 5.
        if (c.drive == Drive::Radio) {
            EXPECT_TRUE(changed.contains(QString::fromLatin1(c.control))) << changed.join(u' ').toStdString();
            for (const QString &name : changed)
                EXPECT_TRUE(c.options.contains(name)) << name.toStdString();
            for (const QString &flag : c.options)
                EXPECT_EQ(editor.rule->option(flag).toInt(), flag == QString::fromLatin1(c.control) ? 1 : 0)
                    << flag.toStdString();
            EXPECT_EQ(editor.delegate.changes, c.options.size() + 1);
        } else {
            // Any other control changes exactly its own option, with one notification.
            EXPECT_EQ(changed, c.options);
            EXPECT_EQ(editor.delegate.changes, 1);
        }
    }
}

TEST(TokenRuleEditorsTest, typedValuesReachTheOptions)
{
    ActiveEditor move(kMoveText);
    // The spaces around " -3 " are trimmed and the value is stored as a qint64, while the combo's
    // text is stored as a string.
    move.typeInto("moveTextStartCharacterShift", u" -3 "_qs);
    move.typeInto(move.control<QComboBox>("moveTextEndCharacterFrom")->lineEdit(), u"End"_qs);
    EXPECT_EQ(move.rule->option(u"moveTextStartCharacterShift"_qs), QVariant::fromValue<qint64>(-3));
    EXPECT_EQ(move.rule->option(u"moveTextEndCharacterFrom"_qs).toString(), u"End"_qs);

    ActiveEditor words(kConvertCase);
    words.typeInto(words.tokenField("convertPreserveWordsTokens")->lineEdit(), u"PDF, USB"_qs);
    // A new convert-case rule already holds (C), TM and iPhone. The typed text is split at its
    // comma, and PDF and USB are appended.
    EXPECT_EQ(RenamingRule::textListValue(words.rule->option(u"convertPreserveWordsTokens"_qs)),
              (QStringList{u"(C)"_qs, u"TM"_qs, u"iPhone"_qs, u"PDF"_qs, u"USB"_qs}));
}

// Flags as an archive may hold them: several or none of a group set.
TEST(TokenRuleEditorsTest, storedRadioStatesShowAsStoredWithoutWriting)
{
    struct Case {
        QString className;
        QHash<QString, QVariant> flags;
        QStringList group;
        const char *clicked;
    };
    // An invalid QVariant, written so that the option has no value, as if the archive lacked it.
    const QVariant absent;
    // In the first case, two start flags are on, stored as true and as 1, and the end character
    // flag is absent. In the second, the camel-case flag is absent. In the third, two case flags
    // are on and the first is explicitly off.
    const QList<Case> cases = {
        {kMoveText,
         {{kStartGroup[0], true}, {kStartGroup[2], 1}, {kEndGroup[3], absent}},
         kEndGroup,
         "moveTextEndAtPositionFromEndRadio"},
        {kConvertCase, {{kCaseGroup[0], absent}}, kCaseGroup, "convertCaseMixedCaseRadio"},
        {kConvertCase, {{kCaseGroup[0], false}, {kCaseGroup[1], true}, {kCaseGroup[2], true}}, kCaseGroup,
         "convertCaseCapitalizeOnlyFirstLetterRadio"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicked);
        RenamingRulePtr rule = RuleRegistry::shared().create(c.className);
        for (auto it = c.flags.begin(); it != c.flags.end(); ++it)
            rule->setOption(it.key(), it.value());
        CountingDelegate loading;
        // The delegate is attached before the editor is built, so any write made while the editor
        // loads would show in loading.changes.
        rule->setDelegate(&loading);
        rule->setDisclosureBtnMode(true);
        const auto stored = optionValues(*rule);
        // Zero loading writes and an unchanged snapshot mean the editor only reflects the stored
        // flags, even when several flags of a group, or none, are on.
        EditorUnderTest editor(c.className, rule);
        EXPECT_EQ(loading.changes, 0);
        EXPECT_TRUE(changedOptions(stored, optionValues(*rule)).isEmpty());
        for (const RenamingRule::OptionSpec &spec : rule->optionSpecs()) {
            if (!spec.name.endsWith(u"Radio"_qs))
                continue;
            // Each radio's checked state must equal flagValue of its option, so both true and 1
            // read as on and an absent value reads as off.
            EXPECT_EQ(editor.control<QAbstractButton>(spec.name.toLatin1().constData())->isChecked(),
                      RenamingRule::flagValue(rule->option(spec.name)))
                << spec.name.toStdString();
        }

        // The first click leaves exactly one flag of its group YES.
        clickToggle(editor.control<QAbstractButton>(c.clicked));
        for (const QString &flag : c.group)
            EXPECT_EQ(RenamingRule::flagValue(rule->option(flag)), flag == QString::fromLatin1(c.clicked))
                << flag.toStdString();
        // One notification per flag of the group plus one, as in the per-control test.
        EXPECT_EQ(editor.delegate.changes, c.group.size() + 1);
    }
}

// One side of the builder: which radios are on (in group order) and the
// texts of its fields as typed.
struct Side {
    // Indexes into the side's radio group; several or none may be on.
    QList<int> radios;
    // Field texts are applied verbatim. The defaults make a character side read "1st '-' from
    // beginning" with no shift.
    QString fromStart = u"0"_qs;
    QString fromEnd = u"0"_qs;
    QString text = u"-"_qs;
    QString from = u"Beginning"_qs;
    QString occurence = u"1"_qs;
    QString shift = u"0"_qs;
};

// Radios are set with setChecked and fields with setText and setEditText. These programmatic
// changes commit nothing, which is why the builder test ends with no notifications. Field names
// are the prefix plus a suffix, e.g. "moveTextStart" + "PositionFromStart".
void applySide(const EditorUnderTest &editor, const char *prefix, const QStringList &group, const Side &side)
{
    for (int i = 0; i < group.size(); ++i)
        editor.control<QAbstractButton>(group[i].toLatin1().constData())->setChecked(side.radios.contains(i));
    const auto field = [&](const char *name) {
        return editor.control<QLineEdit>((QByteArray(prefix) + name).constData());
    };
    field("PositionFromStart")->setText(side.fromStart);
    field("PositionFromEnd")->setText(side.fromEnd);
    field("Character")->setText(side.text);
    field("CharacterOccurence")->setText(side.occurence);
    field("CharacterShift")->setText(side.shift);
    editor.control<QComboBox>((QByteArray(prefix) + "CharacterFrom").constData())->setEditText(side.from);
}

Side startAt(int radio)
{
    Side s;
    s.radios = {radio};
    return s;
}

// Index 3 is the character radio in either group; the other fields keep their Side defaults.
Side occurrence(const QString &occurence, const QString &from, const QString &text, const QString &shift)
{
    Side s;
    s.radios = {3};
    s.occurence = occurence;
    s.from = from;
    s.text = text;
    s.shift = shift;
    return s;
}

TEST(TokenRuleEditorsTest, rangeBuilderWritesTheControlsAsTyped)
{
    struct Case {
        Side start;
        Side end;
        QString expected;
    };
    Side fromEnd3 = startAt(2);
    fromEnd3.fromEnd = u"3"_qs;
    Side fromStartLetters = startAt(1);
    fromStartLetters.fromStart = u"abc"_qs;
    Side several;
    several.radios = {2, 3};
    several.fromEnd = u"4"_qs;
    const Side first = startAt(0);
    const Side last = startAt(0);
    // The builder reads the controls as typed. For the shift, "2", "+2" and "2x" appear after
    // "plus" as typed, "-1" and "-2x" give "minus" followed by the number's digits, and "abc" or
    // empty drops the shift clause. For the occurrence, empty or "abc" reads as 0th, "2x" as 2nd,
    // "+3" as 3rd and "-1" as -1st. The From text is lower-cased. A side with no radio on gives
    // empty text, and with radios 2 and 3 both on, radio 2 (from end) is used.
    const Case cases[] = {
        {first, occurrence(u"1"_qs, u"Beginning"_qs, u"-"_qs, u"0"_qs), u"{first --> 1st '-' from beginning}"_qs},
        {fromEnd3, last, u"{3 chars before end --> last}"_qs},
        {first, occurrence(u"2"_qs, u"End"_qs, u"_"_qs, u"-1"_qs), u"{first --> 2nd '_' from end minus 1 chars}"_qs},
        {first, occurrence(u"2"_qs, u"End"_qs, u"_"_qs, u"2"_qs), u"{first --> 2nd '_' from end plus 2 chars}"_qs},
        {first, occurrence(u"2"_qs, u"End"_qs, u"_"_qs, u"+2"_qs), u"{first --> 2nd '_' from end plus +2 chars}"_qs},
        {first, occurrence(u"1"_qs, u"End"_qs, u"_"_qs, u"2x"_qs), u"{first --> 1st '_' from end plus 2x chars}"_qs},
        {first, occurrence(u"1"_qs, u"End"_qs, u"_"_qs, u" 3"_qs), u"{first --> 1st '_' from end plus  3 chars}"_qs},
        {first, occurrence(u"1"_qs, u"End"_qs, u"_"_qs, u"-2x"_qs), u"{first --> 1st '_' from end minus 2 chars}"_qs},
        {first, occurrence(u"1"_qs, u"End"_qs, u"_"_qs, u"abc"_qs), u"{first --> 1st '_' from end}"_qs},
        {first, occurrence(u"1"_qs, u"End"_qs, u"_"_qs, u""_qs), u"{first --> 1st '_' from end}"_qs},
        {occurrence(u"11"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{11th 'a' from beginning --> last}"_qs},
        {occurrence(u"12"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{12th 'a' from beginning --> last}"_qs},
        {occurrence(u"13"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{13th 'a' from beginning --> last}"_qs},
        {occurrence(u"21"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{21st 'a' from beginning --> last}"_qs},
        {occurrence(u""_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{0th 'a' from beginning --> last}"_qs},
        {occurrence(u"abc"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{0th 'a' from beginning --> last}"_qs},
        {occurrence(u"2x"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{2nd 'a' from beginning --> last}"_qs},
        {occurrence(u"+3"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{3rd 'a' from beginning --> last}"_qs},
        {occurrence(u"-1"_qs, u"Beginning"_qs, u"a"_qs, u"0"_qs), last, u"{-1st 'a' from beginning --> last}"_qs},
        {occurrence(u"1"_qs, u"BEGINNING"_qs, u","_qs, u"0"_qs), last, u"{1st ',' from beginning --> last}"_qs},
        {occurrence(u"1"_qs, u"Middle"_qs, u" --> "_qs, u"0"_qs), last, u"{1st ' --> ' from middle --> last}"_qs},
        {fromStartLetters, last, u"{abc chars after start --> last}"_qs},
        {Side{}, last, u"{ --> last}"_qs},
        {Side{}, Side{}, u"{ --> }"_qs},
        {several, last, u"{4 chars before end --> last}"_qs},
    };
    // One editor serves every case; applySide overwrites every radio and field of both sides each
    // time.
    EditorUnderTest editor(kMoveText);
    auto *view = static_cast<MoveTextRuleTableCellView *>(editor.view.get());
    for (const Case &c : cases) {
        applySide(editor, "moveTextStart", kStartGroup, c.start);
        applySide(editor, "moveTextEnd", kEndGroup, c.end);
        EXPECT_EQ(view->stringForActiveSettings(), c.expected);
    }
    // The programmatic settings made no writes.
    EXPECT_EQ(editor.delegate.changes, 0);
}

TEST(TokenRuleEditorsTest, ordinalsAreEnglishWhateverTheNumber)
{
    // The suffix follows the last two digits: 11, 12 and 13 take th, and otherwise a final 1, 2 or
    // 3 gives st, nd or rd. A minus sign is kept and the suffix comes from the magnitude, so -23
    // gives -23rd. The minimum qint64 has no positive qint64 counterpart, yet it still comes out
    // with all its digits and th for its final 8.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},       {4, "4th"},     {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},     {101, "101st"}, {111, "111th"},
        {112, "112th"}, {-1, "-1st"},   {-12, "-12th"}, {-23, "-23rd"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808th"},
    };
    for (const auto &[number, text] : cases)
        EXPECT_EQ(MoveTextRuleTableCellView::getOrdinalTextFor(number), QString::fromLatin1(text)) << number;
}

TEST(TokenRuleEditorsTest, addOnANewRuleAppendsTheDefaultRange)
{
    ActiveEditor editor(kMoveText);
    TokenField *field = editor.tokenField("moveTextToken");
    // A new move-text rule starts with this one range token.
    ASSERT_EQ(field->tokens(), QStringList{u"{first --> last}"_qs});
    auto *view = static_cast<MoveTextRuleTableCellView *>(editor.view.get());
    // A braced range is drawn Rounded and shown without its braces.
    EXPECT_EQ(view->styleForRepresentedObject(field->tokens()[0]), TokenStyle::Rounded);
    EXPECT_EQ(view->displayStringForRepresentedObject(field->tokens()[0]), u"first --> last"_qs);

    // Add appends the text the builder makes from the current controls, with one write covering
    // the field and the option together.
    QTest::mouseClick(editor.control<QPushButton>("moveTextAddTextRangeToTokenField"), Qt::LeftButton);
    const QStringList expected{u"{first --> last}"_qs, u"{first --> 1st '-' from beginning}"_qs};
    EXPECT_EQ(field->tokens(), expected);
    EXPECT_EQ(RenamingRule::textListValue(editor.rule->option(u"moveTextToken"_qs)), expected);
    EXPECT_EQ(editor.delegate.changes, 1);

    // An anchor with a percent sign goes in whole: Add does not tokenize.
    editor.typeInto("moveTextEndCharacter", u"%"_qs);
    QTest::mouseClick(editor.control<QPushButton>("moveTextAddTextRangeToTokenField"), Qt::LeftButton);
    EXPECT_EQ(RenamingRule::textListValue(editor.rule->option(u"moveTextToken"_qs)).last(),
              u"{first --> 1st '%' from beginning}"_qs);
}

TEST(TokenRuleEditorsTest, rangeTokensLookAndFilterAsTheirTextSays)
{
    EditorUnderTest editor(kMoveText);
    auto *view = static_cast<MoveTextRuleTableCellView *>(editor.view.get());
    // The style is Rounded only for tokens that start with '{'. A complete range is shown without
    // its braces, while "{a --> b" shows "a --> ". Only a token that both opens and closes with a
    // brace passes shouldAddObjects.
    const struct {
        QString token;
        TokenStyle style;
        QString shown;
        bool added;
    } cases[] = {
        {u"{a --> b}"_qs, TokenStyle::Rounded, u"a --> b"_qs, true},
        {u"{"_qs, TokenStyle::Rounded, u"{"_qs, false},
        {u"{a --> b"_qs, TokenStyle::Rounded, u"a --> "_qs, false},
        {u"a --> b}"_qs, TokenStyle::PlainText, u"a --> b}"_qs, false},
        {u"abc"_qs, TokenStyle::PlainText, u"abc"_qs, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(view->styleForRepresentedObject(c.token), c.style) << c.token.toStdString();
        EXPECT_EQ(view->displayStringForRepresentedObject(c.token), c.shown) << c.token.toStdString();
        EXPECT_EQ(view->shouldAddObjects({c.token}, 0).size(), c.added ? 1 : 0) << c.token.toStdString();
    }

    ActiveEditor typing(kMoveText);
    // Typed text that the delegate rejects leaves only the default token and writes nothing.
    typing.typeInto(typing.tokenField("moveTextToken")->lineEdit(), u"abc"_qs);
    EXPECT_EQ(typing.tokenField("moveTextToken")->tokens().size(), 1);
    EXPECT_EQ(typing.delegate.changes, 0);
}

TEST(TokenRuleEditorsTest, numberFieldsKeepTheStoredValueOnABadEntry)
{
    RenamingRulePtr rule = RuleRegistry::shared().create(kMoveText);
    // The end position-from-end option is stored with no value.
    rule->setOption(u"moveTextEndPositionFromEnd"_qs, QVariant());
    ActiveEditor editor(kMoveText, rule);
    auto *view = static_cast<MoveTextRuleTableCellView *>(editor.view.get());
    QLineEdit *occurence = editor.control<QLineEdit>("moveTextEndCharacterOccurence");
    QLineEdit *shift = editor.control<QLineEdit>("moveTextEndCharacterShift");
    // An absent number shows as an empty field.
    EXPECT_TRUE(editor.control<QLineEdit>("moveTextEndPositionFromEnd")->text().isEmpty());

    // Letters, trailing letters and a number too large for qint64 are all refused. The stored
    // occurrence stays 1, the field keeps the bad text, and nothing is written.
    for (const QString &bad : {u"abc"_qs, u"2x"_qs, u"99999999999999999999"_qs}) {
        editor.typeInto(occurence, bad);
        EXPECT_EQ(editor.rule->option(u"moveTextEndCharacterOccurence"_qs), QVariant::fromValue<qint64>(1))
            << bad.toStdString();
        EXPECT_EQ(occurence->text(), bad);
    }
    EXPECT_EQ(editor.delegate.changes, 0);
    // The builder reads the field as typed.
    editor.typeInto(occurence, u"abc"_qs);
    // The builder reads "abc" from the field rather than the stored 1, and so gives 0th.
    EXPECT_EQ(view->stringForActiveSettings(), u"{first --> 0th '-' from beginning}"_qs);

    // "+2" is stored as 2 and stays as typed, for the builder.
    editor.typeInto(shift, u"+2"_qs);
    EXPECT_EQ(editor.rule->option(u"moveTextEndCharacterShift"_qs), QVariant::fromValue<qint64>(2));
    EXPECT_EQ(shift->text(), u"+2"_qs);
    EXPECT_EQ(editor.delegate.changes, 1);

    // Once another control writes, the bad entry gives way to the stored value.
    clickToggle(editor.control<QAbstractButton>("moveTextIgnoreFileExtensionCheckBox"));
    // The refresh replaces the bad occurrence text with the stored 1, while the shift field keeps
    // "+2", so the builder shows "plus +2".
    EXPECT_EQ(occurence->text(), u"1"_qs);
    EXPECT_EQ(shift->text(), u"+2"_qs);
    EXPECT_EQ(view->stringForActiveSettings(), u"{first --> 1st '-' from beginning plus +2 chars}"_qs);
}

// An emptied number field stays empty (the option absent, read as 0), so
// the builder can give 0th.
TEST(TokenRuleEditorsTest, anEmptiedNumberFieldStaysEmpty)
{
    ActiveEditor editor(kMoveText);
    auto *view = static_cast<MoveTextRuleTableCellView *>(editor.view.get());
    QLineEdit *occurence = editor.control<QLineEdit>("moveTextEndCharacterOccurence");
    QLineEdit *shift = editor.control<QLineEdit>("moveTextEndCharacterShift");
    // An empty entry and an all-space entry both count as empty.
    for (const QString &blank : {u""_qs, u"  "_qs}) {
        SCOPED_TRACE(blank.size());
        editor.typeInto(occurence, u"2"_qs);
        // Storing 2 first makes the blank below remove a real value; resetting the count then
        // measures only that removal.
        editor.delegate.changes = 0;
        occurence->setFocus();
        // setText alone commits nothing. Leaving the field with Tab does commit, removing the
        // option with one write.
        occurence->setText(blank);
        // Leaving the field, then another control's write, keep it empty.
        QTest::keyClick(occurence, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), occurence);
        EXPECT_FALSE(editor.rule->option(u"moveTextEndCharacterOccurence"_qs).isValid());
        EXPECT_EQ(editor.delegate.changes, 1);
        editor.typeInto(shift, u"1"_qs);
        EXPECT_EQ(occurence->text(), blank);
        // An absent occurrence reads as 0 in the builder, and another control's write does not
        // refill the blank field.
        EXPECT_EQ(view->stringForActiveSettings(), u"{first --> 0th '-' from beginning plus 1 chars}"_qs);
        editor.typeInto(shift, u"0"_qs);
        // A shift of 0 drops the shift clause, so Add appends a plain 0th range.
        QTest::mouseClick(editor.control<QPushButton>("moveTextAddTextRangeToTokenField"), Qt::LeftButton);
        EXPECT_EQ(RenamingRule::textListValue(editor.rule->option(u"moveTextToken"_qs)).last(),
                  u"{first --> 0th '-' from beginning}"_qs);
        EXPECT_EQ(occurence->text(), blank);
    }
    // Emptying a field whose option is already absent writes nothing.
    editor.delegate.changes = 0;
    editor.typeInto(occurence, u""_qs);
    EXPECT_EQ(editor.delegate.changes, 0);
}

TEST(TokenRuleEditorsTest, rangeTokensTravelBetweenRowsOverTheClipboard)
{
    const QString percent = u"{1st '%' from beginning --> last}"_qs;
    const QString comma = u"{1st ',' from end --> last}"_qs;
    RenamingRulePtr rule = RuleRegistry::shared().create(kMoveText);
    rule->setOption(u"moveTextToken"_qs, QStringList{u"{first --> last}"_qs, percent, comma});
    ActiveEditor source(kMoveText, rule);
    TokenField *from = source.tokenField("moveTextToken");

    // Copying writes the plain "%%" form beside our own type, and the list
    // once more through the binding.
    from->setSelectedIndexes({1, 2});
    from->lineEdit()->setFocus();
    QTest::keyClick(from->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Each selected token is wrapped in "%%" on both sides, so the text between them is "%%%%",
    // which yields only empty pieces when split at '%'.
    EXPECT_EQ(copied->text(), u"%%"_qs + percent + u"%%%%"_qs + comma + u"%%"_qs);
    EXPECT_EQ(source.delegate.changes, 1);
    EXPECT_EQ(from->tokens().size(), 3);

    ActiveEditor target(kMoveText);
    TokenField *to = target.tokenField("moveTextToken");
    to->lineEdit()->setFocus();
    // The new target rule already holds {first --> last}. The two ranges arrive whole through the
    // field's own type and are appended with one write.
    QTest::keyClick(to->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    const QStringList pasted{u"{first --> last}"_qs, percent, comma};
    EXPECT_EQ(to->tokens(), pasted);
    EXPECT_EQ(RenamingRule::textListValue(target.rule->option(u"moveTextToken"_qs)), pasted);
    EXPECT_EQ(target.delegate.changes, 1);

    // Cut takes the tokens out of the source's rule with one write.
    source.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(source.view.get(), 30000));
    from->setSelectedIndexes({1, 2});
    from->lineEdit()->setFocus();
    QTest::keyClick(from->lineEdit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(RenamingRule::textListValue(source.rule->option(u"moveTextToken"_qs)),
              QStringList{u"{first --> last}"_qs});
    EXPECT_EQ(source.delegate.changes, 2);

    // The plain form alone, as another program hands it back: the range with a
    // percent sign falls apart and its pieces are dropped; the other survives.
    auto *plain = new QMimeData;
    plain->setText(u"%%"_qs + percent + u"%%%%"_qs + comma + u"%%"_qs);
    QGuiApplication::clipboard()->setMimeData(plain);
    // Split at each '%', the percent range breaks into pieces that lack a brace at one end, and
    // the editor's delegate drops them. The comma range arrives whole and is appended to the one
    // token left after the cut.
    from->paste();
    EXPECT_EQ(from->tokens(), (QStringList{u"{first --> last}"_qs, comma}));
}

// Each editor's controls lie inside its row at the kind's expanded height,
// as wide as the rule list of a 1400-point window.
TEST(TokenRuleEditorsTest, controlsFitTheExpandedRow)
{
    RulesTableViewController controller;
    for (const QString &className : {kMoveText, kConvertCase, kUserDlgInput}) {
        SCOPED_TRACE(className.toStdString());
        EditorUnderTest editor(className);
        // extendedHeightForRows maps each class name to its expanded row height; a missing entry
        // reads as 0 and fails the next check.
        const int height = controller.extendedHeightForRows().value(className);
        ASSERT_GT(height, 0);
        editor.view->setExpandedHeight(height);
        // The row is 440 wide. processEvents lets the layout run before any geometry is read.
        editor.view->resize(440, height);
        QApplication::processEvents();
        const QRect row = editor.view->rect();
        for (QWidget *child : editor.view->editorArea()->findChildren<QWidget *>()) {
            // Only visible children with an object name are checked.
            if (!child->isVisibleTo(editor.view.get()) || child->objectName().isEmpty())
                continue;
            // Each child's rectangle, in the view's coordinates, must lie inside the row. Its
            // height must reach at least the smaller of its size hint and its minimum size hint.
            const QRect box(child->mapTo(editor.view.get(), QPoint(0, 0)), child->size());
            EXPECT_TRUE(row.contains(box)) << child->objectName().toStdString();
            EXPECT_GE(child->height(), std::min(child->sizeHint().height(), child->minimumSizeHint().height()))
                << child->objectName().toStdString();
        }
    }
}

} // namespace
