#pragma once

#include "EditorTestSupport.h"

#include "mainwindow/JNTextView.h"
#include "rulelist/MetaTokenMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTextCursor>

namespace quillon::testing {

// The class name of a kind ("AddText" or "RenamingRuleAddText"), with the
// text editors registered (again, should a test have replaced one).
inline QString textKindClassName(const QString &kind)
{
    registerTextRuleEditors();
    return kind.startsWith(u"RenamingRule"_qs) ? kind : u"RenamingRule"_qs + kind;
}

struct TextEditorUnderTest : EditorUnderTest
{
    explicit TextEditorUnderTest(const QString &kind, RenamingRulePtr withRule = {})
        : EditorUnderTest(textKindClassName(kind), std::move(withRule))
    {
    }
};

// Keyboard focus and focus changes need the active window.
inline void activate(EditorUnderTest &e)
{
    e.view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(e.view.get(), 30000));
}

// A click on a check box's or radio button's indicator.
inline void clickIndicator(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
}

inline void selectRange(QTextEdit *view, int from, int to)
{
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

// The action of a token menu (or a submenu) that stands for this key.
inline QAction *findMenuAction(QMenu *menu, const QString &key)
{
    for (QAction *action : menu->findChildren<QAction *>()) {
        const std::optional<MetaMenuItem> item = MetaTokenMenu::itemForAction(action);
        if (item && item->key == key)
            return action;
    }
    return nullptr;
}

} // namespace quillon::testing
