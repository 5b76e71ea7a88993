#pragma once

#include <QIcon>
#include <QString>

namespace quillon {

// The images of the rule kinds and the toolbar. Rule kinds have images of
// our own, named like their repoId; a toolbar item takes the desktop
// theme's icon where the theme has a fitting one, and ours otherwise.
class AppIcons
{
public:
    AppIcons() = delete;

    // The image of a kind by its repoId (exact, letter case counts); null
    // for a name that has none.
    static QIcon ruleKindIcon(const QString &repoId);
    // The image of a toolbar item by its identifier; null for an unknown one.
    static QIcon toolbarItemIcon(const QString &identifier);
};

} // namespace quillon
