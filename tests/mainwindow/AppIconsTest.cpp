/*
 * Checks that AppIcons gives every rule kind the palette offers its own visible image, and that it
 * gives each of the three toolbar items an image with or without an icon theme. It also checks
 * that the main window's toolbar actions carry those images. Ids outside the palette and the
 * add-mode pop-up must get a null icon.
 */
#include "mainwindow/AppIcons.h"

#include "MainWindowFixture.h"
#include "engine/RuleRegistry.h"
#include "mainwindow/ToolbarController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

using namespace quillon;

namespace {

// Whether the icon draws something at this size.
bool draws(const QIcon &icon, int size)
{
    // A null image means the icon gives nothing at this size, so it counts as not drawing.
    const QImage image = icon.pixmap(size, size).toImage();
    if (image.isNull())
        return false;
    // Any pixel with non-zero alpha counts, so a pixmap of the right size that is fully
    // transparent still fails.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// The kinds the palette offers: every registered kind but the one only a preset brings.
QStringList paletteRepoIds()
{
    QStringList ids;
    // Each class name loses its "RenamingRule" prefix by length, so "RenamingRuleX" becomes "X";
    // the preset-only kind is skipped before that.
    for (const QString &className : RuleRegistry::shared().classNames()) {
        if (className != u"RenamingRuleUserDlgInput"_qs)
            ids.append(className.mid(QStringLiteral("RenamingRule").size()));
    }
    return ids;
}

TEST(AppIcons, EveryPaletteKindHasItsOwnImage)
{
    const QStringList ids = paletteRepoIds();
    // The count pins the registry: a new kind means raising this number and giving the kind an
    // image.
    ASSERT_EQ(ids.size(), 12);
    QList<QImage> images;
    for (const QString &id : ids) {
        const QIcon icon = AppIcons::ruleKindIcon(id);
        EXPECT_TRUE(draws(icon, 16)) << id.toStdString();
        EXPECT_TRUE(draws(icon, 32)) << id.toStdString();
        const QImage image = icon.pixmap(32, 32).toImage();
        // QImage equality compares pixels, so two kinds drawn alike at 32 pixels fail here even if
        // their icons are distinct objects.
        EXPECT_FALSE(images.contains(image)) << id.toStdString() << " looks like another kind";
        images.append(image);
    }
    // A wrong case, an empty id, the preset-only kind, a path-like id and an unknown id must all
    // give a null icon.
    for (const QString &id : {u"addText"_qs, u""_qs, u"UserDlgInput"_qs, u"../toolbar/AddFiles"_qs, u"Unknown"_qs})
        EXPECT_TRUE(AppIcons::ruleKindIcon(id).isNull()) << id.toStdString();
}

TEST(AppIcons, ToolbarItemsHaveAnImageWithOrWithoutATheme)
{
    const QString theme = QIcon::themeName();
    // First the current theme, then a theme that does not exist, so each toolbar image must draw
    // even when no themed icon can be found.
    for (const QString &name : {theme, u"no-such-theme"_qs}) {
        QIcon::setThemeName(name);
        for (const char *identifier : {ToolbarController::kAddFilesItemIdentifier,
                                       ToolbarController::kAddFolderItemIdentifier,
                                       ToolbarController::kRenameItemIdentifier})
            EXPECT_TRUE(draws(AppIcons::toolbarItemIcon(QString::fromLatin1(identifier)), 24))
                << identifier << " with theme " << name.toStdString();
    }
    // Restores the theme so that later tests see it unchanged.
    QIcon::setThemeName(theme);
    EXPECT_TRUE(AppIcons::toolbarItemIcon(u"ToolbarAddModePopUp"_qs).isNull());
}

using AppIconsWindowTest = quillon::testing::MainWindowTest;

TEST_F(AppIconsWindowTest, ToolbarShowsTheImages)
{
    ToolbarController *toolbar = window->toolbarController();
    for (const char *identifier : {ToolbarController::kAddFilesItemIdentifier,
                                   ToolbarController::kAddFolderItemIdentifier,
                                   ToolbarController::kRenameItemIdentifier}) {
        // Each identifier must name an existing action, and that action's icon must draw at
        // toolbar size.
        QAction *item = toolbar->itemWithIdentifier(QString::fromLatin1(identifier));
        ASSERT_NE(item, nullptr) << identifier;
        EXPECT_TRUE(draws(item->icon(), 24)) << identifier;
    }
}

} // namespace
