/*
 * Finds the application menu as the first menu in the main window's bar and inserts items into it.
 * Also builds menus from folder trees, recursing through enumerateDirectory. Each file item stores
 * its full path and the caller's tag as dynamic properties, which representedObject and tag read
 * back. On trigger, the item runs the caller's ItemAction with itself.
 */
#include "util/widgets/KVMenuUtil.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "util/FileTree.h"
#include "util/widgets/KVWindowUtil.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <sys/stat.h>

namespace quillon {

namespace {

// The property names are shared by the setters and getters below.
constexpr char kRepresentedObjectProperty[] = "representedObject";
constexpr char kTagProperty[] = "tag";

} // namespace

QMenuBar *KVMenuUtil::mainMenu()
{
    QMainWindow *window = KVWindowUtil::appWindow();
    return window ? window->menuBar() : nullptr;
}

QMenu *KVMenuUtil::appMenu()
{
    QMenuBar *bar = mainMenu();
    if (!bar)
        return nullptr;
    const QList<QAction *> actions = bar->actions();
    for (QAction *action : actions) {
        // Plain actions in the bar are skipped; the first one that carries a menu wins.
        if (QMenu *menu = action->menu())
            return menu;
    }
    return nullptr;
}

QAction *KVMenuUtil::addMenuItemToAppMenu(const QString &title, QObject *target, std::function<void()> action,
                                          int index)
{
    QMenu *menu = appMenu();
    if (!menu)
        return nullptr;
    auto *item = new QAction(title, menu);
    // The target, or else the item itself, is the connection's context, so the connection ends
    // when that object is destroyed. An empty function does nothing.
    QObject::connect(item, &QAction::triggered, target ? target : item, [action = std::move(action)] {
        if (action)
            action();
    });
    const QList<QAction *> actions = menu->actions();
    // A negative index or one past the end gives null, which appends. For example, with 3 items
    // both index 3 and index 5 append.
    QAction *before = index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
    menu->insertAction(before, item);
    return item;
}

QMenu *KVMenuUtil::menuFromDirectory(const QUrl &folder, const QString &extension, bool recursive,
                                     const ItemAction &action, QObject *target, int tag)
{
    // The menu has no parent; the caller owns it.
    auto *menu = new QMenu;
    enumerateDirectory(folder, QStringList{extension}, recursive, action, target, tag, menu);
    return menu;
}

void KVMenuUtil::enumerateDirectory(const QUrl &folder, const std::optional<QStringList> &extensions,
                                    bool recursive, const ItemAction &action, QObject *target, int tag,
                                    QMenu *parentMenu)
{
    // Non-local URLs and a null menu leave nothing added.
    if (!folder.isLocalFile() || !parentMenu)
        return;
    const QString folderPath = pathOfFileUrl(folder);
    // In the order the folder hands its entries out, not sorted.
    filetree::forEachVisibleEntry(folderPath, [&](const QString &entryName, const QString &entryPath,
                                                  const struct stat &st) {
        if (S_ISDIR(st.st_mode)) {
            auto *submenu = new QMenu(fileNameForDisplay(entryName), parentMenu);
            // Folders get a submenu even when not recursive or when nothing inside matches, which
            // leaves it empty.
            parentMenu->addMenu(submenu);
            if (recursive)
                enumerateDirectory(fileUrlForPath(entryPath), extensions, recursive, action, target, tag, submenu);
            return;
        }
        // QStringList::contains compares case-sensitively, so "TXT" does not match "txt".
        if (extensions && !extensions->contains(path::pathExtension(entryName)))
            return;
        auto *item = new QAction(fileNameForDisplay(path::deletingPathExtension(entryName)), parentMenu);
        setRepresentedObject(item, entryPath);
        setTag(item, tag);
        // Each item holds its own copy of the action and calls it with itself.
        QObject::connect(item, &QAction::triggered, target ? target : item, [item, action] {
            if (action)
                action(item);
        });
        parentMenu->addAction(item);
    });
}

QVariant KVMenuUtil::representedObject(const QAction *item)
{
    return item ? item->property(kRepresentedObjectProperty) : QVariant();
}

int KVMenuUtil::tag(const QAction *item)
{
    // A null item, or an item whose tag was never set, gives 0.
    return item ? item->property(kTagProperty).toInt() : 0;
}

void KVMenuUtil::setRepresentedObject(QAction *item, const QVariant &object)
{
    if (item)
        item->setProperty(kRepresentedObjectProperty, object);
}

void KVMenuUtil::setTag(QAction *item, int tag)
{
    if (item)
        item->setProperty(kTagProperty, tag);
}

} // namespace quillon
