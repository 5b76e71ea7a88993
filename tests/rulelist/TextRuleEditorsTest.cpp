/*
 * Checks the text rule editors for AddText, ReplaceText, RemoveText, FixSpaces, Translit and RegEx
 * against their rules' options. A table of ControlCase entries names one control per option, and
 * radioCases expands each radio group into one case per flag. A parameterized test works each
 * control as a user would through drive, then checks that only its option changed and how many
 * notifications went out. Other tests check several things: the table covers every option spec
 * with a named widget, radio groups show stored flags until clicked, and token menus insert into
 * their own text view. They also check that number fields keep the last good value, and they cover
 * the AddText counting side, the Translit captions and Tab handling.
 */
#include "TextRuleEditorsTestSupport.h"

#include "engine/Tokens.h"
#include "rulelist/MetaTokenMenu.h"
#include "rulelist/editors/AddTextRuleTableCellView.h"
#include "rulelist/editors/RemoveTextRuleTableCellView.h"
#include "rulelist/editors/ReplaceTextRuleTableCellView.h"
#include "rulelist/editors/TranslitRuleTableCellView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

namespace quillon::testing {
namespace {

// How a control is driven as a user would.
enum class Drive { Check, Radio, Number, Line, Combo, Text };

// One control of one editor kind, and the way the test drives it.
struct ControlCase
{
    // The kind as TextEditorUnderTest accepts it, with or without the RenamingRule prefix.
    const char *kind;
    const char *control; // its objectName, the option it writes
    Drive drive;
    // Radios: every flag of the group. A click writes each of them once and
    // the clicked one once more, so it notifies group size + 1 times.
    QStringList group = {};
};

// Lets the test framework print a case as kind.control in failure messages.
void PrintTo(const ControlCase &c, std::ostream *os)
{
    *os << c.kind << "." << c.control;
}

// The flags of each radio group. Each list is both the set of cases and the group every case
// checks against.
const QStringList kAddTextPlaces = {u"addTextPlaceItAtStartRadio"_qs, u"addTextPlaceItAtEndRadio"_qs,
                                    u"addTextPlaceItAtPositionFromStartRadio"_qs,
                                    u"addTextPlaceItAtPositionFromEndRadio"_qs, u"addTextPlaceItAtCharTextRadio"_qs};
const QStringList kReplaceOccurences = {u"replaceTextOccurencesFirstRadio"_qs, u"replaceTextOccurencesLastRadio"_qs,
                                        u"replaceTextOccurencesAllRadio"_qs};
const QStringList kRemoveOccurences = {u"removeTextOccurencesFirstRadio"_qs, u"removeTextOccurencesLastRadio"_qs,
                                       u"removeTextOccurencesAllRadio"_qs};
const QStringList kTranslitDirections = {u"translitDirectionXToEnglishRadio"_qs,
                                         u"translitDirectionEnglishToXRadio"_qs};

// Builds one Radio case per flag, and each case carries the whole group.
QList<ControlCase> radioCases(const char *kind, const QStringList &group)
{
    // The names outlive the cases: they are static lists.
    static QList<QByteArray> names;
    QList<ControlCase> cases;
    for (const QString &flag : group) {
        names.append(flag.toLatin1());
        // The case keeps a pointer into names, which is static and so outlives every case.
        cases.append({kind, names.last().constData(), Drive::Radio, group});
    }
    return cases;
}

// One entry per non-radio option of each kind, followed by the radio flags.
QList<ControlCase> allCases()
{
    QList<ControlCase> cases = {
        {"AddText", "addTextInsertText", Drive::Text},
        {"AddText", "addTextPlacePositionFromStart", Drive::Number},
        {"AddText", "addTextPlacePositionFromEnd", Drive::Number},
        {"AddText", "addTextPlaceCharacter", Drive::Line},
        {"AddText", "addTextPlaceCharacterFrom", Drive::Combo},
        {"AddText", "addTextPlaceCharacterOccurence", Drive::Number},
        {"AddText", "addTextPlaceCharacterShift", Drive::Number},
        {"AddText", "addTextIgnoreFileExtensionCheckBox", Drive::Check},
        {"ReplaceText", "replaceTextReplacedText", Drive::Text},
        {"ReplaceText", "replaceTextNewText", Drive::Text},
        {"ReplaceText", "replaceTextCaseSensitiveCheckBox", Drive::Check},
        {"ReplaceText", "replaceTextIgnoreFileExtensionCheckBox", Drive::Check},
        {"RemoveText", "removeTextCurrentFilenameCheckBox", Drive::Check},
        {"RemoveText", "removeTextRemovedText", Drive::Text},
        {"RemoveText", "removeTextCaseSensitiveCheckBox", Drive::Check},
        {"RemoveText", "removeTextIgnoreFileExtensionCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesReplaceUnderscoreCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesReplaceDashCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesReplaceCommaCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesReplaceDotCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesReplaceUrlEncodingCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesRemoveExtraSpacesCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesAddSpaceInFrontOfCapitalsCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesRemoveLeadingOrTrailingSpacesCheckBox", Drive::Check},
        {"FixSpaces", "fixSpacesIgnoreFileExtensionCheckBox", Drive::Check},
        {"Translit", "translitLanguage", Drive::Combo},
        {"Translit", "translitStripAccentsAndDiacriticsCheckBox", Drive::Check},
        {"Translit", "translitIgnoreFileExtensionCheckBox", Drive::Check},
        {"RegEx", "regExCustomReplaceText", Drive::Text},
        {"RegEx", "regExCustomWithText", Drive::Text},
        {"RegEx", "regExDescription", Drive::Text},
        {"RegEx", "regExCaseSensitiveCheckBox", Drive::Check},
        {"RegEx", "regExIgnoreFileExtensionCheckBox", Drive::Check},
    };
    cases += radioCases("AddText", kAddTextPlaces);
    cases += radioCases("ReplaceText", kReplaceOccurences);
    cases += radioCases("RemoveText", kRemoveOccurences);
    cases += radioCases("Translit", kTranslitDirections);
    return cases;
}

// The fixture adds nothing; it only carries the ControlCase parameter.
class TextRuleEditorControl : public ::testing::TestWithParam<ControlCase>
{
};

// Drives the control and answers the value the option should then hold.
QVariant drive(TextEditorUnderTest &e, const ControlCase &c)
{
    // The value held before driving decides what to expect for check boxes and number fields.
    const QString name = QString::fromLatin1(c.control);
    const QVariant before = e.rule->option(name);
    switch (c.drive) {
    case Drive::Check:
    case Drive::Radio: {
        auto *button = e.control<QAbstractButton>(c.control);
        clickIndicator(button);
        // A clicked radio must end up true. A check box must end up as the opposite of its old
        // flag.
        return c.drive == Drive::Radio ? QVariant(true) : QVariant(!RenamingRule::flagValue(before));
    }
    case Drive::Number: {
        auto *box = e.control<QSpinBox>(c.control);
        // Picks 7, or 8 if the value is already 7, so the value always changes. For example, a
        // stored 0 expects 7.
        const qint64 next = RenamingRule::integerValue(before) == 7 ? 8 : 7;
        box->setFocus();
        // Selecting all makes the typed number replace the old one. Tab then ends the editing.
        box->selectAll();
        QTest::keyClicks(box, QString::number(next)); // written as typed
        QTest::keyClick(box, Qt::Key_Tab);
        return QVariant::fromValue(next);
    }
    case Drive::Line: {
        auto *edit = e.control<QLineEdit>(c.control);
        edit->setFocus();
        // Return commits the line, and "x" replaces the whole old content.
        edit->selectAll();
        QTest::keyClicks(edit, u"x"_qs);
        QTest::keyClick(edit, Qt::Key_Return);
        return u"x"_qs;
    }
    case Drive::Combo: {
        auto *box = e.control<QComboBox>(c.control);
        box->setFocus();
        // Down moves to the next item. The expected value is whatever item becomes current, read
        // after the key press.
        QTest::keyClick(box, Qt::Key_Down);
        return box->currentText();
    }
    case Drive::Text: {
        auto *text = e.control<QTextEdit>(c.control);
        text->setFocus();
        QTest::keyClicks(text, u"q"_qs);
        // Expects the "q" ahead of the old text, at the cursor's starting position.
        return u"q"_qs + RenamingRule::textValue(before);
    }
    }
    // Reached only for a Drive value that the switch does not list.
    return {};
}

TEST_P(TextRuleEditorControl, WritesExactlyItsOptionAndNotifies)
{
    const ControlCase &c = GetParam();
    // Each case gets a fresh editor of its kind, so earlier cases leave no state behind.
    TextEditorUnderTest e(QString::fromLatin1(c.kind));
    ASSERT_TRUE(e.view);
    activate(e);
    const QString name = QString::fromLatin1(c.control);
    // A snapshot of every option, so any side writes show up as changes.
    const QHash<QString, QVariant> before = optionValues(*e.rule);

    const QVariant expected = drive(e, c);
    // Lets queued events finish writing before the options are compared.
    QApplication::processEvents();

    const QStringList changed = changedOptions(before, optionValues(*e.rule));
    // For a radio, exactly the clicked flag is set, only flags of its group changed, and the
    // notification count follows the rule given in ControlCase.
    if (c.drive == Drive::Radio) {
        for (const QString &flag : c.group)
            EXPECT_EQ(RenamingRule::flagValue(e.rule->option(flag)), flag == name) << flag.toStdString();
        for (const QString &option : changed)
            EXPECT_TRUE(c.group.contains(option)) << option.toStdString();
        // The clicked flag may already have been true, in which case its value does not change.
        EXPECT_TRUE(changed.contains(name) || RenamingRule::flagValue(before.value(name)));
        // For example, a click in the five-flag AddText group notifies six times.
        EXPECT_EQ(e.delegate.changes, c.group.size() + 1);
        return;
    }
    // Joining the changed names must give exactly this option's name: one change, and the right
    // one.
    EXPECT_EQ(changed.join(u' ').toStdString(), name.toStdString());
    const QVariant stored = e.rule->option(name);
    // Attributed texts compare by their plain string, and numbers by integer value whatever the
    // variant type. Everything else compares as stored.
    if (stored.metaType() == QMetaType::fromType<AttributedString>())
        EXPECT_EQ(RenamingRule::textValue(stored), expected.toString());
    else if (c.drive == Drive::Number)
        EXPECT_EQ(RenamingRule::integerValue(stored), expected.toLongLong());
    else
        EXPECT_EQ(stored, expected);
    // Every other control notifies exactly once.
    EXPECT_EQ(e.delegate.changes, 1);
}

// Names each instance after its case, for example "AddText_addTextInsertText".
INSTANTIATE_TEST_SUITE_P(EveryControl, TextRuleEditorControl, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<ControlCase> &info) {
                             return std::string(info.param.kind) + "_" + info.param.control;
                         });

// The table above names a control for every option of every kind.
TEST(TextRuleEditors, EveryOptionHasItsControl)
{
    registerTextRuleEditors();
    QHash<QString, QStringList> controls;
    // Groups the table's control names by kind.
    for (const ControlCase &c : allCases())
        controls[QString::fromLatin1(c.kind)].append(QString::fromLatin1(c.control));
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        TextEditorUnderTest e(it.key());
        ASSERT_TRUE(e.view);
        QStringList options;
        // The option names the rule itself declares.
        for (const RenamingRule::OptionSpec &spec : e.rule->optionSpecs())
            options.append(spec.name);
        // Both lists are sorted, so table order does not matter; only the sets must match.
        options.sort();
        it.value().sort();
        EXPECT_EQ(it.value(), options) << it.key().toStdString();
        // Every option must have a child widget whose objectName is that option.
        for (const QString &option : options)
            EXPECT_NE(e.view->findChild<QWidget *>(option), nullptr) << option.toStdString();
    }
}

// A kind and its radio flags, for the stored-state test below.
struct RadioGroupCase
{
    const char *kind;
    QStringList group;
};

// Several flags or none, as an archive may hold them, are shown as stored
// and nothing is written until a click; the click leaves exactly one.
TEST(TextRuleEditors, RadioGroupsShowStoredFlagsUntilAClick)
{
    const QList<RadioGroupCase> groups = {{"AddText", kAddTextPlaces},
                                          {"ReplaceText", kReplaceOccurences},
                                          {"RemoveText", kRemoveOccurences},
                                          {"Translit", kTranslitDirections}};
    for (const RadioGroupCase &g : groups) {
        SCOPED_TRACE(g.kind);
        const QString className = u"RenamingRule"_qs + QString::fromLatin1(g.kind);
        // Three starting states: every flag true, every flag absent, and every flag false.
        const std::vector<QList<QVariant>> states = {
            QList<QVariant>(g.group.size(), true),         // every flag
            QList<QVariant>(g.group.size(), QVariant()),   // none: absent
            QList<QVariant>(g.group.size(), false),        // none: NO
        };
        for (const QList<QVariant> &state : states) {
            // A fresh rule for each state, preset before the editor sees it.
            RenamingRulePtr rule = RuleRegistry::shared().create(className);
            for (int i = 0; i < g.group.size(); ++i)
                rule->setOption(g.group[i], state[i]);
            TextEditorUnderTest e(className, rule);
            ASSERT_TRUE(e.view);
            const QHash<QString, QVariant> stored = optionValues(*rule);
            // Each button shows its stored flag, even when several are set or none are.
            for (int i = 0; i < g.group.size(); ++i)
                EXPECT_EQ(e.control<QAbstractButton>(g.group[i].toLatin1().constData())->isChecked(),
                          RenamingRule::flagValue(state[i]));
            e.view->setObjectValue(rule); // a second load writes nothing either
            EXPECT_EQ(e.delegate.changes, 0);
            // Showing the rule changed no option.
            EXPECT_TRUE(changedOptions(stored, optionValues(*rule)).isEmpty());

            activate(e);
            const QString last = g.group.last();
            // A click on the last flag leaves only that flag set, both in the rule and on screen.
            clickIndicator(e.control<QAbstractButton>(last.toLatin1().constData()));
            for (const QString &flag : g.group) {
                EXPECT_EQ(RenamingRule::flagValue(rule->option(flag)), flag == last);
                EXPECT_EQ(e.control<QAbstractButton>(flag.toLatin1().constData())->isChecked(), flag == last);
            }
        }
    }
}

// A chosen token goes into the menu's own text view at its insertion point,
// replacing the selection, and nowhere else.
TEST(TextRuleEditors, TokenMenusInsertIntoTheirOwnTextView)
{
    // One token button, the text view it targets and, optionally, another text view that must stay
    // untouched.
    struct MenuCase
    {
        const char *kind;
        const char *button;
        const char *target;
        const char *other; // another text view of the editor, or null
        // Calls the view's click handler for the button and returns the menu it pops.
        std::function<QMenu *(RuleTableCellView *)> pop;
    };
    // ReplaceText has two token buttons, and each targets only its own view.
    const QList<MenuCase> cases = {
        {"AddText", "addTokenBtn", "addTextInsertText", nullptr,
         [](RuleTableCellView *v) { return static_cast<AddTextRuleTableCellView *>(v)->addTokenBtnClicked(); }},
        {"RemoveText", "addTokenBtn", "removeTextRemovedText", nullptr,
         [](RuleTableCellView *v) { return static_cast<RemoveTextRuleTableCellView *>(v)->addTokenBtnClicked(); }},
        {"ReplaceText", "addTokenReplaceTextBtn", "replaceTextReplacedText", "replaceTextNewText",
         [](RuleTableCellView *v) {
             return static_cast<ReplaceTextRuleTableCellView *>(v)->addTokenReplaceTextBtnClicked();
         }},
        {"ReplaceText", "addTokenReplaceWithBtn", "replaceTextNewText", "replaceTextReplacedText",
         [](RuleTableCellView *v) {
             return static_cast<ReplaceTextRuleTableCellView *>(v)->addTokenReplaceWithBtnClicked();
         }},
    };
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.target);
        TextEditorUnderTest e(QString::fromLatin1(c.kind));
        ASSERT_TRUE(e.view);
        activate(e);
        auto *target = e.control<JNTextView>(c.target);
        target->setFocus();
        QTest::keyClicks(target, u"abcdef"_qs);
        selectRange(target, 2, 4); // "cd"
        // Typing into the other view moves the focus away, so the insertion must not follow the
        // focus.
        if (c.other) {
            auto *other = e.control<JNTextView>(c.other);
            other->setFocus();
            QTest::keyClicks(other, u"zz"_qs);
        }
        // The button leaves the focus where it is and pops up metadata tokens only.
        auto *button = e.control<QAbstractButton>(c.button);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        QMenu *menu = c.pop(e.view.get());
        ASSERT_NE(menu, nullptr);
        // The menu starts with its "Common" group, not the RegEx entries.
        EXPECT_EQ(menu->actions().first()->text(), u"Common"_qs);
        QAction *title = findMenuAction(menu, u"Title"_qs);
        ASSERT_NE(title, nullptr);
        title->trigger();
        menu->close();

        const AttributedString stored = RenamingRule::attributedTextValue(e.rule->option(QString::fromLatin1(c.target)));
        // "cd" is replaced by one token, which gives "ab", the object replacement character, then
        // "ef".
        EXPECT_EQ(stored.string(), u"ab\uFFFCef"_qs);
        EXPECT_EQ(tokens::tokenKey(stored.attachmentAt(2)), u"Title"_qs);
        if (c.other) {
            // The other view keeps its "zz".
            EXPECT_EQ(RenamingRule::textValue(e.rule->option(QString::fromLatin1(c.other))), u"zz"_qs);
        }
    }
}

// Bad entries in a number field leave the last good value shown and stored.
TEST(TextRuleEditors, NumberFieldsKeepTheLastGoodValue)
{
    TextEditorUnderTest e(u"AddText"_qs);
    ASSERT_TRUE(e.view);
    activate(e);
    auto *box = e.control<QSpinBox>("addTextPlaceCharacterShift");
    box->setFocus();
    box->selectAll();
    // The typed value is written straight away, so the stored value is -3 before any focus change.
    QTest::keyClicks(box, u"-3"_qs);
    ASSERT_EQ(RenamingRule::integerValue(e.rule->option(u"addTextPlaceCharacterShift"_qs)), -3);
    // The baseline count, so later entries must add no notification.
    const int changes = e.delegate.changes;

    struct Entry
    {
        QString typed;
        bool clearFirst;
    };
    // Cleared then "abc", cleared then "-", cleared and left empty, and "x" typed after "-3"
    // without clearing.
    for (const Entry &entry : {Entry{u"abc"_qs, true}, Entry{u"-"_qs, true}, Entry{u""_qs, true},
                               Entry{u"x"_qs, false}}) {
        SCOPED_TRACE(entry.typed.toStdString());
        box->setFocus();
        if (entry.clearFirst) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
        }
        QTest::keyClicks(box, entry.typed);
        // Moving the focus to another control ends editing of the spin box.
        e.control<QLineEdit>("addTextPlaceCharacter")->setFocus(); // editing ends
        QApplication::processEvents();
        // Value, shown text and stored option all stay -3.
        EXPECT_EQ(box->value(), -3);
        EXPECT_EQ(box->text(), u"-3"_qs);
        EXPECT_EQ(RenamingRule::integerValue(e.rule->option(u"addTextPlaceCharacterShift"_qs)), -3);
        EXPECT_EQ(e.delegate.changes, changes);
    }
}

// "Beginning" counts from the start; the rule reads every other value as
// from the end, and the pop-up shows it so.
TEST(TextRuleEditors, AddTextCountingSideShowsWhatTheRuleReads)
{
    // Only the exact "Beginning" shows as Beginning. Lower case, other words and an absent value
    // all show as End.
    const QList<std::pair<QVariant, QString>> cases = {
        {u"Beginning"_qs, u"Beginning"_qs}, {u"End"_qs, u"End"_qs}, {u"beginning"_qs, u"End"_qs},
        {u"Ending"_qs, u"End"_qs},          {QVariant(), u"End"_qs},
    };
    for (const auto &[stored, shown] : cases) {
        RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRuleAddText"_qs);
        rule->setOption(u"addTextPlaceCharacterFrom"_qs, stored);
        TextEditorUnderTest e(u"RenamingRuleAddText"_qs, rule);
        ASSERT_TRUE(e.view);
        EXPECT_EQ(e.control<QComboBox>("addTextPlaceCharacterFrom")->currentText(), shown) << shown.toStdString();
        // Showing the pop-up does not rewrite the stored option.
        EXPECT_EQ(rule->option(u"addTextPlaceCharacterFrom"_qs), stored);
    }
}

// The direction captions follow the chosen language. An unlisted or absent language is shown
// without being written.
TEST(TextRuleEditors, TranslitCaptionsFollowTheLanguage)
{
    TextEditorUnderTest e(u"Translit"_qs);
    ASSERT_TRUE(e.view);
    auto *view = static_cast<TranslitRuleTableCellView *>(e.view.get());
    QComboBox *language = view->languagePopUp();
    QStringList names;
    for (int i = 0; i < language->count(); ++i)
        names.append(language->itemText(i));
    EXPECT_EQ(names, (QStringList{u"Katakana"_qs, u"Hiragana"_qs, u"Hangul"_qs, u"Arabic"_qs, u"Hebrew"_qs,
                                  u"Thai"_qs, u"Cyrillic"_qs, u"Greek"_qs}));
    // A new rule starts on Arabic.
    EXPECT_EQ(language->currentText(), u"Arabic"_qs);
    EXPECT_EQ(view->directionXToEnglishRadioBtn()->text(), u"Arabic To English"_qs);
    EXPECT_EQ(view->directionEnglishToXRadioBtn()->text(), u"English To Arabic"_qs);

    language->setCurrentIndex(language->findText(u"Cyrillic"_qs));
    // Emitted by hand because setCurrentIndex alone does not emit activated.
    Q_EMIT language->activated(language->currentIndex());
    EXPECT_EQ(e.rule->option(u"translitLanguage"_qs), QVariant(u"Cyrillic"_qs));
    EXPECT_EQ(view->directionXToEnglishRadioBtn()->text(), u"Cyrillic To English"_qs);
    EXPECT_EQ(view->directionEnglishToXRadioBtn()->text(), u"English To Cyrillic"_qs);
    // Choosing a language writes once.
    EXPECT_EQ(e.delegate.changes, 1);

    // A language the pop-up does not list (restored from an archive) is
    // shown as stored; an absent one gives empty captions.
    for (const QVariant &stored : {QVariant(u"Klingon & Co"_qs), QVariant()}) {
        RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRuleTranslit"_qs);
        rule->setOption(u"translitLanguage"_qs, stored);
        TextEditorUnderTest other(u"RenamingRuleTranslit"_qs, rule);
        auto *otherView = static_cast<TranslitRuleTableCellView *>(other.view.get());
        // Nothing in the list is selected for these values.
        EXPECT_EQ(otherView->languagePopUp()->currentIndex(), -1);
        const QString language = stored.toString();
        // Button text doubles "&" to show it literally, so it is undone before comparing.
        EXPECT_EQ(otherView->directionXToEnglishRadioBtn()->text().replace(u"&&"_qs, u"&"_qs),
                  stored.isValid() ? language + u" To English"_qs : QString());
        EXPECT_EQ(otherView->directionEnglishToXRadioBtn()->text().replace(u"&&"_qs, u"&"_qs),
                  stored.isValid() ? u"English To "_qs + language : QString());
        // The stored language stays as it was.
        EXPECT_EQ(rule->option(u"translitLanguage"_qs), stored);
        EXPECT_EQ(other.delegate.changes, 0);
    }
}

// Tab and Shift-Tab in a rule text move the focus and put no tab in the text.
TEST(TextRuleEditors, TabInATextViewMovesTheFocus)
{
    // A ReplaceText editor, with its two text views as the Tab order pair.
    TextEditorUnderTest e(u"ReplaceText"_qs);
    ASSERT_TRUE(e.view);
    activate(e);
    auto *search = e.control<JNTextView>("replaceTextReplacedText");
    auto *replacement = e.control<JNTextView>("replaceTextNewText");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), replacement);
    // Shift-Tab goes back to the search text.
    QTest::keyClick(replacement, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), search);
    // Both texts stay empty and no change is reported.
    EXPECT_EQ(RenamingRule::textValue(e.rule->option(u"replaceTextReplacedText"_qs)), u""_qs);
    EXPECT_EQ(RenamingRule::textValue(e.rule->option(u"replaceTextNewText"_qs)), u""_qs);
    EXPECT_EQ(e.delegate.changes, 0);
}

} // namespace
} // namespace quillon::testing
