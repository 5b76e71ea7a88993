#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace quillon {

// Menus: the application menu (the first menu of the main window's menu bar)
// and menus built from folder trees. Main thread only.
class KVMenuUtil
{
public:
    using ItemAction = std::function<void(QAction *item)>;

    KVMenuUtil() = delete;

    // The main window's menu bar; null without a main window.
    static QMenuBar *mainMenu();
    // The first menu of the menu bar; null when there is none.
    static QMenu *appMenu();
    // A new item with the title, no shortcut, calling the action (within the
    // target's lifetime), inserted into the application menu at the index
    // (appended past the end). Null when there is no application menu.
    static QAction *addMenuItemToAppMenu(const QString &title, QObject *target, std::function<void()> action,
                                         int index);

    // A new menu (owned by the caller) of the folder's items: a submenu per
    // folder, an item per file with the extension, titled without it.
    static QMenu *menuFromDirectory(const QUrl &folder, const QString &extension, bool recursive,
                                    const ItemAction &action, QObject *target, int tag);
    // Fills the menu from one folder level: items in the listing's order
    // (unsorted), hidden items skipped, links taken as files; folders always
    // show (their submenu is filled when recursive). Extensions compare
    // exactly; no list means every file.
    static void enumerateDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                   bool recursive, const ItemAction &action, QObject *target, int tag,
                                   QMenu *parentMenu);

    // What a file item carries: its full path and the caller's tag. The
    // setters give any item the same properties; nothing for a null item.
    static QVariant representedObject(const QAction *item);
    static int tag(const QAction *item);
    static void setRepresentedObject(QAction *item, const QVariant &object);
    static void setTag(QAction *item, int tag);
};

} // namespace quillon
