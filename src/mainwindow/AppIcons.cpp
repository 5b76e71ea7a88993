/*
 * Looks up icons among the program's SVG resources, stored as ":/icons/<folder>/<name>.svg".
 * Rule-kind icons come from the "rules" folder by repoId, only for plain names whose resource
 * exists. Toolbar icons come from a fixed table that pairs each item identifier with a
 * desktop-theme name and one of our own SVGs to fall back on.
 */
#include "mainwindow/AppIcons.h"

#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/ToolbarController.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace quillon {

namespace {

QString ownIconPath(const QString &folder, const QString &name)
{
    return u":/icons/"_qs + folder + u'/' + name + u".svg"_qs;
}

// Only a non-empty run of ASCII letters and digits passes, so a repoId can never put a slash, dot
// or other character into the resource path. For example, "Date2" passes, while "../x", "a b" and
// "é" fail.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar ch) {
        return ch.unicode() < 0x80 && ch.isLetterOrNumber();
    });
}

struct ToolbarImage
{
    const char *identifier;
    const char *themeName; // a standard icon name of the desktop theme
    const char *ownName;
};

constexpr std::array kToolbarImages{
    ToolbarImage{ToolbarController::kAddFilesItemIdentifier, "document-open", "AddFiles"},
    ToolbarImage{ToolbarController::kAddFolderItemIdentifier, "folder-open", "AddFolder"},
    ToolbarImage{ToolbarController::kRenameItemIdentifier, "edit-rename", "Rename"},
};

} // namespace

QIcon AppIcons::ruleKindIcon(const QString &repoId)
{
    if (!isPlainName(repoId))
        return {};
    const QString path = ownIconPath(u"rules"_qs, repoId);
    // The existence check comes first, so a kind without its own SVG gets a null QIcon.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon AppIcons::toolbarItemIcon(const QString &identifier)
{
    for (const ToolbarImage &image : kToolbarImages) {
        // This is a linear scan over the three entries. The theme icon wins when the theme has
        // that name; otherwise our SVG from the "toolbar" folder is used.
        if (identifier == QLatin1String(image.identifier))
            return QIcon::fromTheme(QString::fromLatin1(image.themeName),
                                    QIcon(ownIconPath(u"toolbar"_qs, QString::fromLatin1(image.ownName))));
    }
    return {};
}

} // namespace quillon
