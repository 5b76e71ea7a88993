/*
 * Tests the token popup menu that rule editors open from their token button. The first test builds
 * the menu in each mode through MetaTokenMenu::build and checks its top-level layout, and checks
 * that every token action carries a MetaMenuItem (key and tag) that itemForAction can read back.
 * The other tests choose items from a real row's popup and read the result back from the rule
 * option it is bound to. outline and expectCategories compare a built menu against the shared
 * metadata catalogue. TokenEditor assembles a RuleTableCellView whose text view is bound to the
 * rule's insert-text option.
 */
#include "TextRuleEditorsTestSupport.h"

#include "engine/RuleRegistry.h"
#include "engine/Tokens.h"
#include "engine/metadata/MetadataManager.h"
#include "mainwindow/JNTextView.h"
#include "rulelist/MetaTokenMenu.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/RuleTableCellView.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace quillon;
using quillon::testing::CountingDelegate;
using quillon::testing::findMenuAction;
using quillon::testing::selectRange;

namespace {

// The menu's top-level entries as "title" for items, "-" for separators and
// "title>" for submenus.
QStringList outline(const QMenu *menu)
{
    QStringList out;
    // Separators are checked before submenus, so a separator action is never listed with a ">"
    // suffix.
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            out.append(u"-"_qs);
        else if (action->menu())
            out.append(action->text() + u">"_qs);
        else
            out.append(action->text());
    }
    return out;
}

// Checks that, from index first onward, the menu holds exactly five submenu entries. Each entry
// must carry the catalogue's category title at that position and have no item data of its own.
// Each submenu's token keys must equal, in order, the catalogue's array for that category index.
// first counts the entries in front of the categories: 0 in metadata mode, and 2 where a leading
// entry and a separator come first.
void expectCategories(const QMenu *menu, qsizetype first)
{
    const MetadataManager &catalogue = MetadataManager::sharedManager();
    const QList<QAction *> actions = menu->actions();
    // A failed size check returns from this helper before actions[first + c] could read past the
    // end of the list.
    ASSERT_EQ(actions.size(), first + 5);
    for (int c = 0; c < 5; ++c) {
        const QMenu *category = actions[first + c]->menu();
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(actions[first + c]->text(), catalogue.metaCategories()[c]);
        // Only the leaf token actions carry item data; the submenu entry that holds them must not.
        EXPECT_FALSE(MetaTokenMenu::itemForAction(actions[first + c]).has_value());
        QStringList keys;
        for (const QAction *token : category->actions()) {
            const std::optional<MetaMenuItem> item = MetaTokenMenu::itemForAction(token);
            ASSERT_TRUE(item.has_value());
            EXPECT_EQ(item->tag, MetaMenuItem::MetadataToken);
            keys.append(item->key);
        }
        // The keys are compared in menu order, so a reordered submenu fails here even if it holds
        // the same keys.
        EXPECT_EQ(keys, catalogue.arrayForCategory(quint32(c)));
    }
}

TEST(MetaTokenMenu, ModesInTheirOrderWithKeysAndTagsInData)
{
    const QStringList categories{u"Common>"_qs, u"Image>"_qs, u"Audio>"_qs, u"Video>"_qs, u"File>"_qs};
    {
        std::unique_ptr<QMenu> menu(MetaTokenMenu::build(PopMetaMenuModeMetadata));
        EXPECT_EQ(outline(menu.get()), categories);
        expectCategories(menu.get(), 0);
    }
    {
        std::unique_ptr<QMenu> menu(MetaTokenMenu::build(PopMetaMenuModeSequence));
        // In sequence mode one "Sequence Index" item and a separator come first, so the categories
        // start at index 2.
        EXPECT_EQ(outline(menu.get()), (QStringList{u"Sequence Index"_qs, u"-"_qs} + categories));
        EXPECT_EQ(MetaTokenMenu::itemForAction(menu->actions()[0]),
                  (MetaMenuItem{u"Sequence Index"_qs, MetaMenuItem::SequenceToken}));
        expectCategories(menu.get(), 2);
    }
    {
        std::unique_ptr<QMenu> menu(MetaTokenMenu::build(PopMetaMenuModeRegEx));
        EXPECT_EQ(outline(menu.get()), (QStringList{u"RegEx tokens>"_qs, u"-"_qs} + categories));
        QList<MetaMenuItem> groups;
        // value_or turns an action without item data into a default MetaMenuItem, so the failure
        // shows as an unequal list instead of an exception.
        for (const QAction *action : menu->actions()[0]->menu()->actions())
            groups.append(MetaTokenMenu::itemForAction(action).value_or(MetaMenuItem{}));
        EXPECT_EQ(groups, (QList<MetaMenuItem>{{u"$1"_qs, 2}, {u"$2"_qs, 2}, {u"$3"_qs, 2}, {u"$4"_qs, 2},
                                               {u"$5"_qs, 2}}));
        expectCategories(menu.get(), 2);
    }
    {
        std::unique_ptr<QMenu> menu(MetaTokenMenu::build(7)); // unknown mode behaves as 0
        EXPECT_EQ(outline(menu.get()), categories);
    }
}

// An editor like the kinds build: a token text view bound to a rule text,
// a line edit, and a token button.
struct TokenEditor {
    // The rule gets the counting delegate before anything can write to it, so every write is
    // counted. setObjectValue comes last, after the text view is bound to "addTextInsertText", so
    // the binding is in place when the row takes the rule.
    TokenEditor()
    {
        rule = RuleRegistry::shared().create(u"RenamingRuleAddText"_qs);
        rule->setDelegate(&delegate);
        view.setExpandedHeight(200);
        auto *layout = new QVBoxLayout(view.editorArea());
        textView = new JNTextView;
        other = new QLineEdit;
        tokenBtn = new QToolButton;
        layout->addWidget(textView);
        layout->addWidget(other);
        layout->addWidget(tokenBtn);
        // The test below checks that a click on this prepared button leaves the focus in the text
        // view.
        RuleTableCellView::prepareTokenButton(tokenBtn);
        view.binder().bindAttributedText(textView, u"addTextInsertText"_qs);
        rule->setDisclosureBtnMode(true);
        view.setObjectValue(rule);
        view.resize(400, 200);
    }

    // Opens the row's popup for the token button in the given mode and returns the menu, so a test
    // can trigger an action directly. The callback inserts the chosen item into the bound text
    // view at its cursor, replacing any selection.
    QMenu *pop(quint32 mode)
    {
        return view.popMetaContextMenuForButton(
            tokenBtn, [this](const MetaMenuItem &item) { RuleTableCellView::insertMetaMenuItem(textView, item); },
            mode);
    }

    AttributedString stored() const
    {
        // Reads the value written into the rule's option, not what the text view shows, so a test
        // can see whether the edit reached the rule.
        return RenamingRule::attributedTextValue(rule->option(u"addTextInsertText"_qs));
    }

    // Counts the rule's change notifications; the tests compare the count before and after an
    // action.
    CountingDelegate delegate;
    RenamingRulePtr rule;
    RuleTableCellView view;
    JNTextView *textView = nullptr;
    QLineEdit *other = nullptr;
    QToolButton *tokenBtn = nullptr;
};

TEST(MetaTokenMenu, ChosenTokenReplacesTheSelectionAndIsWrittenAtOnce)
{
    TokenEditor editor;
    editor.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor.view, 30000));
    editor.textView->setFocus();
    QTest::keyClicks(editor.textView, u"abcdef"_qs);
    // Baseline after typing: at least six writes, because the typing of each character is expected
    // to write.
    const int typed = editor.delegate.changes;
    EXPECT_GE(typed, 6);

    // Selects positions 2 to 4, so the token must replace "cd".
    selectRange(editor.textView, 2, 4); // "cd"

    // A click on the token button leaves the focus where it was.
    QTest::mouseClick(editor.tokenBtn, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), editor.textView);

    QMenu *menu = editor.pop(PopMetaMenuModeSequence);
    QAction *title = findMenuAction(menu, u"Title"_qs);
    ASSERT_NE(title, nullptr);
    title->setText(u"&Title"_qs); // a theme's accelerator does not change the key
    title->trigger();
    menu->close();

    // The count has grown without any further typing, so choosing the token wrote to the rule at
    // once.
    EXPECT_GT(editor.delegate.changes, typed);
    // What the text view makes of a token at that place, with "cd" gone.
    JNTextView reference;
    reference.setAttributedString(AttributedString(u"abef"_qs));
    QTextCursor at = reference.textCursor();
    at.setPosition(2);
    reference.setTextCursor(at);
    reference.insertToken(u"Title"_qs);
    const AttributedString expected = reference.attributedString();
    const AttributedString stored = editor.stored();
    EXPECT_EQ(stored.string(), expected.string());
    // The string alone cannot tell a token from plain text, so the token key of the attachment at
    // each index is compared as well.
    for (qsizetype i = 0; i < expected.length(); ++i)
        EXPECT_EQ(tokens::tokenKey(stored.attachmentAt(i)), tokens::tokenKey(expected.attachmentAt(i))) << i;
    // The editor's own view must show the same text that the rule stored.
    EXPECT_EQ(editor.textView->attributedString().string(), stored.string());
}

// In RegEx mode a group reference such as "$3" goes into the rule as plain characters.
TEST(MetaTokenMenu, GroupReferencesGoInAsPlainText)
{
    TokenEditor editor;
    QMenu *menu = editor.pop(PopMetaMenuModeRegEx);
    QAction *third = findMenuAction(menu, u"$3"_qs);
    ASSERT_NE(third, nullptr);
    third->trigger();
    menu->close();
    EXPECT_EQ(editor.stored().string(), u"$3"_qs);
    // No attachment at index 0 shows that "$3" went in as plain text and not as a token.
    EXPECT_EQ(editor.stored().attachmentAt(0), nullptr);
}

} // namespace
