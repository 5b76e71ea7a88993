/*
 * Tests RuleOptionBinder, which ties editor widgets in a RuleTableCellView to named options of the
 * rule set as the view's object value. Controls show the stored values without writing them. A
 * user edit writes its option and notifies the rule's delegate, which CountingDelegate counts.
 * Nothing is written once the rule is gone. AllControlsEditor and RadioEditor build the editor
 * views the tests share, and BindingPropagation pushes values through an existing binding.
 */
#include "engine/RuleRegistry.h"
#include "mainwindow/JNTextView.h"
#include "rulelist/BindingPropagation.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/TokenFieldToStringValueTransformer.h"
#include "support/AllOptionsRule.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quillon;
using quillon::testing::AllOptionsRule;
using quillon::testing::CountingDelegate;

namespace {

// An editor view over the test rule with one control of each kind.
struct AllControlsEditor {
    // The stored starting values are: flag false, 42, "abc", "xyz" and [p, q]. The delegate is
    // attached only after these are stored, so setup writes are not counted, and the tab test
    // expects zero changes.
    AllControlsEditor()
    {
        rule = std::make_shared<AllOptionsRule>();
        rule->setOption(u"allFlagCheckBox"_qs, false);
        rule->setOption(u"allInteger"_qs, QVariant::fromValue<qint64>(42));
        rule->setOption(u"allText"_qs, u"abc"_qs);
        rule->setOption(u"allAttributedText"_qs, QVariant::fromValue(AttributedString(u"xyz"_qs)));
        rule->setOption(u"allTokens"_qs, QStringList{u"p"_qs, u"q"_qs});
        rule->setDelegate(&delegate);

        view.setExpandedHeight(300);
        auto *layout = new QVBoxLayout(view.editorArea());
        layout->addWidget(box = new QCheckBox);
        layout->addWidget(spin = new QSpinBox);
        layout->addWidget(edit = new QLineEdit);
        layout->addWidget(textView = new JNTextView);
        layout->addWidget(after = new QLineEdit);
        // A range of -100 to 100 is why a stored 1000 later shows clamped at 100.
        spin->setRange(-100, 100);
        RuleOptionBinder &binder = view.binder();
        binder.bindFlag(box, u"allFlagCheckBox"_qs);
        binder.bindInteger(spin, u"allInteger"_qs);
        binder.bindText(edit, u"allText"_qs);
        binder.bindAttributedText(textView, u"allAttributedText"_qs);
        // The token field is a plain QObject. The binding reads and writes through the two lambdas
        // over tokenList. The returned binding lets a test call writeCurrent.
        tokens = binder.bindTextList(
            &tokenField, u"allTokens"_qs, [this] { return tokenList; },
            [this](const QStringList &list) { tokenList = list; });
        rule->setDisclosureBtnMode(true);
        view.setObjectValue(rule);
        view.resize(400, 300);
    }

    void showActive()
    {
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 30000));
    }

    CountingDelegate delegate;
    std::shared_ptr<AllOptionsRule> rule;
    RuleTableCellView view;
    QCheckBox *box = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *edit = nullptr;
    JNTextView *textView = nullptr;
    // A focus target that sits after the text view. It is used to end editing and to check the Tab
    // order.
    QLineEdit *after = nullptr;
    QObject tokenField;
    QStringList tokenList;
    OptionBinding *tokens = nullptr;
};

TEST(RuleOptionBinder, ShowsStoredValuesWithoutWriting)
{
    AllControlsEditor e;
    EXPECT_FALSE(e.box->isChecked());
    EXPECT_EQ(e.spin->value(), 42);
    EXPECT_EQ(e.edit->text(), u"abc"_qs);
    EXPECT_EQ(e.textView->attributedString().string(), u"xyz"_qs);
    EXPECT_EQ(e.tokenList, (QStringList{u"p"_qs, u"q"_qs}));

    // A value beyond the box's range shows clamped and stays as stored.
    e.rule->setOption(u"allInteger"_qs, QVariant::fromValue<qint64>(1000));
    e.rule->setOption(u"allText"_qs, QVariant()); // absent shows empty
    const int before = e.delegate.changes;
    // Neither refreshing nor setting the rule again writes anything, so the change count stays
    // where it was.
    e.view.refreshFromRule();
    e.view.setObjectValue(e.rule);
    EXPECT_EQ(e.spin->value(), 100);
    EXPECT_EQ(e.edit->text(), u""_qs);
    EXPECT_EQ(e.delegate.changes, before);
    EXPECT_EQ(e.rule->option(u"allInteger"_qs).toLongLong(), 1000);
    EXPECT_FALSE(e.rule->option(u"allText"_qs).isValid());
}

TEST(RuleOptionBinder, EachUserChangeWritesItsOptionAndNotifies)
{
    AllControlsEditor e;
    e.showActive();

    QTest::mouseClick(e.box, Qt::LeftButton, {}, QPoint(6, e.box->height() / 2)); // on the indicator
    EXPECT_EQ(e.delegate.changes, 1);
    EXPECT_EQ(e.rule->option(u"allFlagCheckBox"_qs), QVariant(true));

    e.spin->stepUp();
    EXPECT_EQ(e.delegate.changes, 2);
    EXPECT_EQ(e.rule->option(u"allInteger"_qs), QVariant::fromValue<qint64>(43));

    // A line edit writes when editing ends, and only a changed text.
    e.edit->setFocus();
    // Moves the cursor to the end so that "d" appends, giving "abcd".
    e.edit->end(false);
    QTest::keyClicks(e.edit, u"d"_qs);
    EXPECT_EQ(e.delegate.changes, 2);
    QTest::keyClick(e.edit, Qt::Key_Return);
    EXPECT_EQ(e.delegate.changes, 3);
    EXPECT_EQ(e.rule->option(u"allText"_qs), QVariant(u"abcd"_qs));
    // A second Return with unchanged text, followed by losing focus, writes nothing more.
    QTest::keyClick(e.edit, Qt::Key_Return);
    e.after->setFocus();
    EXPECT_EQ(e.delegate.changes, 3);

    // The token text view writes on every edit...
    e.textView->setFocus();
    e.textView->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.textView, u"w"_qs);
    EXPECT_EQ(e.delegate.changes, 4);
    EXPECT_EQ(RenamingRule::attributedTextValue(e.rule->option(u"allAttributedText"_qs)).string(), u"xyzw"_qs);
    // ...and when editing ends only if its text differs from the stored one.
    Q_EMIT e.textView->editingFinished();
    EXPECT_EQ(e.delegate.changes, 4);
    {
        const QSignalBlocker quiet(e.textView);
        e.textView->setAttributedString(AttributedString(u"other"_qs));
    }
    EXPECT_EQ(e.delegate.changes, 4); // a set with the view's signals blocked writes nothing
    Q_EMIT e.textView->editingFinished();
    EXPECT_EQ(e.delegate.changes, 5);
    EXPECT_EQ(RenamingRule::attributedTextValue(e.rule->option(u"allAttributedText"_qs)).string(), u"other"_qs);

    e.tokenList = QStringList{u"r"_qs};
    // Pushes the getter's list into the option and reports success.
    EXPECT_TRUE(e.tokens->writeCurrent());
    EXPECT_EQ(e.delegate.changes, 6);
    EXPECT_EQ(e.rule->option(u"allTokens"_qs).toStringList(), QStringList{u"r"_qs});
}

TEST(RuleOptionBinder, TabInATextViewMovesTheFocus)
{
    AllControlsEditor e;
    e.textView->setTabChangesFocus(false); // the binding turns it on again
    e.view.binder().bindAttributedText(e.textView, u"allAttributedText"_qs);
    e.showActive();
    e.textView->setFocus();
    QTest::keyClick(e.textView, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e.after);
    // Backtab returns focus to the text view, and neither move changes its text or writes.
    QTest::keyClick(e.after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), e.textView);
    EXPECT_EQ(e.textView->attributedString().string(), u"xyz"_qs);
    EXPECT_EQ(e.delegate.changes, 0);
}

TEST(RuleOptionBinder, PopUpsShowTheirItemAndWriteTheChosenOne)
{
    CountingDelegate delegate;
    const RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRuleRemoveRange"_qs);
    rule->setDelegate(&delegate);
    RuleTableCellView view;
    QComboBox from(view.editorArea());
    from.addItem(u"from the beginning"_qs, u"Beginning"_qs);
    from.addItem(u"from the end"_qs, u"End"_qs);
    QComboBox occurrence(view.editorArea());
    occurrence.addItems({u"0"_qs, u"1"_qs, u"2"_qs});
    // Text binding matches the stored value against item data. Index binding uses the stored
    // integer as the index. The rule's stored values show as item 0 and index 1.
    view.binder().bindComboText(&from, u"removeRangeStartCharacterFrom"_qs);
    view.binder().bindComboIndex(&occurrence, u"removeRangeStartCharacterOccurence"_qs);
    view.setObjectValue(rule);
    EXPECT_EQ(from.currentIndex(), 0);
    EXPECT_EQ(occurrence.currentIndex(), 1);

    rule->setOption(u"removeRangeStartCharacterFrom"_qs, u"Middle"_qs); // not an item
    rule->setOption(u"removeRangeStartCharacterOccurence"_qs, QVariant::fromValue<qint64>(9));
    delegate.changes = 0;
    view.refreshFromRule();
    // A value that is not an item, or an index out of range (9 with three items), shows no
    // selection (-1) and leaves the stored value as it was.
    EXPECT_EQ(from.currentIndex(), -1);
    EXPECT_EQ(occurrence.currentIndex(), -1);
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_EQ(rule->option(u"removeRangeStartCharacterFrom"_qs), QVariant(u"Middle"_qs));

    from.setCurrentIndex(1);
    // setCurrentIndex alone writes nothing. The activated signal stands in for the user's choice
    // and writes the item data "End" and the index 2 as a qint64.
    Q_EMIT from.activated(1);
    occurrence.setCurrentIndex(2);
    Q_EMIT occurrence.activated(2);
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_EQ(rule->option(u"removeRangeStartCharacterFrom"_qs), QVariant(u"End"_qs));
    EXPECT_EQ(rule->option(u"removeRangeStartCharacterOccurence"_qs), QVariant::fromValue<qint64>(2));
}

// The two radio groups of Remove Range, all eight buttons under one parent.
struct RadioEditor {
    // The button order in each list is the order the tests index the start and end lists by.
    static inline const QStringList kStart{u"removeRangeStartAtFirstRadio"_qs,
                                           u"removeRangeStartAtPositionFromStartRadio"_qs,
                                           u"removeRangeStartAtPositionFromEndRadio"_qs,
                                           u"removeRangeStartAtCharacterRadio"_qs};
    static inline const QStringList kEnd{u"removeRangeEndAtLastRadio"_qs,
                                         u"removeRangeEndAtPositionFromStartRadio"_qs,
                                         u"removeRangeEndAtPositionFromEndRadio"_qs,
                                         u"removeRangeEndAtCharacterRadio"_qs};

    RadioEditor()
    {
        rule = RuleRegistry::shared().create(u"RenamingRuleRemoveRange"_qs);
        view.setExpandedHeight(300);
        auto *layout = new QVBoxLayout(view.editorArea());
        for (const QString &option : kStart + kEnd) {
            auto *radio = new QRadioButton(option);
            layout->addWidget(radio);
            (kStart.contains(option) ? start : end).append(radio);
            // Every button is bound to its own flag option, with "start" or "end" as the group.
            view.binder().bindRadio(radio, option, kStart.contains(option) ? u"start"_qs : u"end"_qs);
        }
        rule->setDisclosureBtnMode(true);
        view.resize(400, 300);
    }

    QList<QVariant> values(const QStringList &options) const
    {
        QList<QVariant> out;
        for (const QString &option : options)
            out.append(rule->option(option));
        return out;
    }

    static QList<bool> shown(const QList<QRadioButton *> &radios)
    {
        QList<bool> out;
        for (const QRadioButton *radio : radios)
            out.append(radio->isChecked());
        return out;
    }

    CountingDelegate delegate;
    RenamingRulePtr rule;
    RuleTableCellView view;
    QList<QRadioButton *> start;
    QList<QRadioButton *> end;
};

TEST(RuleOptionBinder, RadioGroupsShowWhatIsStoredAndOnlyAClickWrites)
{
    RadioEditor e;
    // As an archive may bring them: two start flags set, no end flag.
    e.rule->setOption(RadioEditor::kStart[0], true);
    e.rule->setOption(RadioEditor::kStart[2], true);
    for (const QString &option : RadioEditor::kEnd)
        e.rule->setOption(option, QVariant());
    e.rule->setDelegate(&e.delegate);
    e.view.setObjectValue(e.rule);
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view, 30000));

    EXPECT_EQ(RadioEditor::shown(e.start), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(RadioEditor::shown(e.end), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(e.delegate.changes, 0);
    // Automatic exclusivity is off, so two checked buttons in one group can be shown just as they
    // are stored.
    EXPECT_FALSE(e.start[0]->autoExclusive());

    // A click on a radio that is already on: it stays on, and the clicked
    // flag plus every flag of its group are written, one notification each.
    const QList<QVariant> endBefore = e.values(RadioEditor::kEnd);
    QTest::mouseClick(e.start[2], Qt::LeftButton);
    // 1 + 4: the clicked flag plus each of the four flags in its group, one notification per
    // write.
    EXPECT_EQ(e.delegate.changes, 1 + 4);
    EXPECT_EQ(RadioEditor::shown(e.start), (QList<bool>{false, false, true, false}));
    EXPECT_EQ(e.values(RadioEditor::kStart), (QList<QVariant>{0, 0, 1, 0}));
    EXPECT_EQ(e.values(RadioEditor::kEnd), endBefore);

    const QList<QVariant> startBefore = e.values(RadioEditor::kStart);
    QTest::mouseClick(e.end[3], Qt::LeftButton);
    // The count is cumulative: the second click adds another five, for a total of 10.
    EXPECT_EQ(e.delegate.changes, 2 * (1 + 4));
    EXPECT_EQ(e.values(RadioEditor::kEnd), (QList<QVariant>{0, 0, 0, 1}));
    EXPECT_EQ(RadioEditor::shown(e.end), (QList<bool>{false, false, false, true}));
    EXPECT_EQ(e.values(RadioEditor::kStart), startBefore);
}

TEST(RuleOptionBinder, PropagationGoesOnlyThroughAnExistingBinding)
{
    CountingDelegate delegate;
    const RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRuleStripCharacters"_qs);
    // The transformer splits "a%%b" into [a, b] for the list field, and joins [x, y] back into
    // "x%%y".
    rule->setOption(u"stripCharactersCustomText"_qs, u"a%%b"_qs);
    rule->setDelegate(&delegate);
    RuleTableCellView view;
    QCheckBox unbound(view.editorArea());
    QCheckBox letters(view.editorArea());
    QObject field;
    QStringList pieces;
    view.binder().bindFlag(&letters, u"stripCharactersLettersCheckBox"_qs);
    RuleOptionBinder::Options words;
    words.transformer = ValueTransformer::of<TokenFieldToStringValueTransformer>();
    view.binder().bindTextList(
        &field, u"stripCharactersCustomText"_qs, [&] { return pieces; },
        [&](const QStringList &list) { pieces = list; }, words);
    view.setObjectValue(rule);
    EXPECT_EQ(pieces, (QStringList{u"a"_qs, u"b"_qs}));

    const bool lettersBefore = RenamingRule::flagValue(rule->option(u"stripCharactersLettersCheckBox"_qs));
    // Both fail and write nothing: the first widget has no binding, and the second names a binding
    // the box does not have.
    EXPECT_FALSE(BindingPropagation::propagateValue(&unbound, !lettersBefore, OptionBinding::kValueBinding));
    EXPECT_FALSE(BindingPropagation::propagateValue(&letters, !lettersBefore, OptionBinding::kStateBinding));
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_EQ(RenamingRule::flagValue(rule->option(u"stripCharactersLettersCheckBox"_qs)), lettersBefore);

    // Through the transformer in reverse: the list is joined into the text.
    EXPECT_TRUE(BindingPropagation::propagateValue(&field, QStringList{u"x"_qs, u"y"_qs},
                                                   OptionBinding::kValueBinding));
    EXPECT_EQ(rule->option(u"stripCharactersCustomText"_qs), QVariant(u"x%%y"_qs));
    EXPECT_EQ(delegate.changes, 1);
}

TEST(RuleOptionBinder, WritesAfterTheRuleIsGoneDoNothing)
{
    auto e = std::make_unique<AllControlsEditor>();
    e->showActive();
    e->edit->setFocus();
    QTest::keyClicks(e->edit, u"zz"_qs);
    const OptionBinding *flag = OptionBinding::find(e->box, OptionBinding::kValueBinding);
    ASSERT_NE(flag, nullptr);

    // After the reset the view's object value is null, so the view does not keep the rule alive.
    e->rule.reset(); // the rule list dropped it: its teardown notifies once
    EXPECT_EQ(e->delegate.changes, 1);
    EXPECT_EQ(e->view.objectValue(), nullptr);

    // The focused line edit ends its editing as its row goes away.
    e->view.hide();
    e->after->setFocus();
    // The click toggles the widget, but neither it nor the direct propagation writes anything.
    QTest::mouseClick(e->box, Qt::LeftButton, {}, QPoint(6, e->box->height() / 2));
    EXPECT_FALSE(BindingPropagation::propagateValue(e->box, true, OptionBinding::kValueBinding));
    e->view.refreshFromRule();
    EXPECT_EQ(e->delegate.changes, 1);
}

TEST(RuleOptionBinder, DestroyingAnEditorWithAFocusedEditIsSafe)
{
    auto e = std::make_unique<AllControlsEditor>();
    e->showActive();
    e->textView->setFocus();
    QTest::keyClicks(e->textView, u"q"_qs);
    e->edit->setFocus();
    QTest::keyClicks(e->edit, u"zz"_qs);
    // This copy keeps the rule alive for the second view after the first editor's edits.
    const std::shared_ptr<AllOptionsRule> rule = e->rule;
    // Taken after the text view's edit has written, so only writes made during the view's deletion
    // would change it.
    const int before = e->delegate.changes;
    auto *view = new RuleTableCellView;
    auto *edit = new QLineEdit(view->editorArea());
    view->binder().bindText(edit, u"allText"_qs);
    view->setObjectValue(rule);
    view->setExpandedHeight(100);
    view->show();
    edit->setFocus();
    QTest::keyClicks(edit, u"y"_qs);
    // Deleting the view while its edit is modified and focused writes nothing, so the count stays
    // at before.
    delete view; // destroyed with a modified, focused edit
    EXPECT_EQ(e->delegate.changes, before);
    e.reset();
}

} // namespace
