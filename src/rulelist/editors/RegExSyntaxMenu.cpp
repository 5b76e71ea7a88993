/*
 * Supplies the fixed list of regular-expression snippets for the RegEx editor's menu and turns it
 * into a QMenu. build walks entries() in order, labels each action with titleOf and stores the
 * bare syntax in the action's data, so a handler of a triggered action gets the syntax, not the
 * label.
 */
#include "rulelist/editors/RegExSyntaxMenu.h"

#include <QAction>
#include <QMenu>

namespace quillon {

const QList<RegExSyntaxMenu::Entry> &RegExSyntaxMenu::entries()
{
    // Built on the first call and shared by every later call. The order here is the menu order.
    static const QList<Entry> list = {
        {QStringLiteral("."), QStringLiteral("Any character")},
        {QStringLiteral("[A-Za-z]"), QStringLiteral("Alphabetic character")},
        {QStringLiteral("[0-9]"), QStringLiteral("numeric character")},
        {QStringLiteral("\\s"), QStringLiteral("space character")},
        {QStringLiteral("[^0-9]"), QStringLiteral("not a numeric character")},
        {QStringLiteral("[A|B]"), QStringLiteral("character A or character B")},
        {QStringLiteral("*"), QStringLiteral("0 or more repititions")},
        {QStringLiteral("+"), QStringLiteral("1 or more repititions")},
        {QStringLiteral("{3}"), QStringLiteral("exactly 3 repititions")},
        {QStringLiteral("^"), QStringLiteral("Beginning of line")},
        {QStringLiteral("$"), QStringLiteral("End of line")},
        {QStringLiteral("([0-9]+)"), QStringLiteral("Save number as numeric token for replacing")},
    };
    return list;
}

QString RegExSyntaxMenu::titleOf(const Entry &entry)
{
    // For example, the entry {"[0-9]", "numeric character"} gives "[0-9] (numeric character)".
    return QStringLiteral("%1 (%2)").arg(entry.syntax, entry.description);
}

QMenu *RegExSyntaxMenu::build(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const Entry &entry : entries()) {
        QAction *action = menu->addAction(titleOf(entry));
        action->setData(entry.syntax);
    }
    return menu;
}

} // namespace quillon
