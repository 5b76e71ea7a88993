#pragma once

#include "rulelist/MetaMenuItem.h"
#include "rulelist/PopMetaMenuMode.h"

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace quillon {

// The token menu of the rule editors, built afresh from the token catalogue
// every time: the mode's own entries, then one submenu per catalogue
// category with its token names, in catalogue order.
class MetaTokenMenu
{
public:
    static QMenu *build(quint32 mode, QWidget *parent = nullptr);
    // The item an action of such a menu stands for; absent for the
    // submenu and separator actions.
    static std::optional<MetaMenuItem> itemForAction(const QAction *action);
};

} // namespace quillon
