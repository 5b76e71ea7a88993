/*
 * Builds the token pop-up menu of the rule editors and reads back what a chosen action stands for.
 * build() fills a fresh menu in which every token action carries a MetaMenuItem in its data.
 * itemForAction() recovers that item from the data rather than from the title, so escaped or
 * theme-added ampersands never affect the key that comes back.
 */
#include "rulelist/MetaTokenMenu.h"

#include "engine/Tokens.h"
#include "engine/metadata/MetadataManager.h"

#include <QAction>
#include <QMenu>

namespace quillon {

namespace {

QAction *addItem(QMenu *menu, const QString &key, int tag)
{
    // The title shows the key literally; '&' would mark a mnemonic.
    QAction *action = menu->addAction(QString(key).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The unescaped key is stored, so the key read back matches the catalogue name and not the
    // doubled-ampersand title.
    action->setData(QVariant::fromValue(MetaMenuItem{key, tag}));
    return action;
}

} // namespace

QMenu *MetaTokenMenu::build(quint32 mode, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (mode == PopMetaMenuModeRegEx) {
        QMenu *groups = menu->addMenu(QStringLiteral("RegEx tokens"));
        for (int group = 1; group <= 5; ++group)
            addItem(groups, QStringLiteral("$%1").arg(group), MetaMenuItem::RegExGroup);
        menu->addSeparator();
    } else if (mode == PopMetaMenuModeSequence) {
        addItem(menu, tokens::kSequenceIndexKey, MetaMenuItem::SequenceToken);
        menu->addSeparator();
    }
    // Submenus follow the order of metaCategories(), and each category's position in that list is
    // the index passed to arrayForCategory().
    const MetadataManager &catalogue = MetadataManager::sharedManager();
    const QStringList &categories = catalogue.metaCategories();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        QMenu *category = menu->addMenu(categories[i]);
        for (const QString &key : catalogue.arrayForCategory(quint32(i)))
            addItem(category, key, MetaMenuItem::MetadataToken);
    }
    return menu;
}

std::optional<MetaMenuItem> MetaTokenMenu::itemForAction(const QAction *action)
{
    // The exact metatype is checked, so an action holding data of some other type never converts
    // into an item.
    if (!action || action->data().metaType() != QMetaType::fromType<MetaMenuItem>())
        return std::nullopt;
    return action->data().value<MetaMenuItem>();
}

} // namespace quillon
