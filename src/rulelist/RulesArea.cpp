/*
 * Builds the main window's rule area: the rule table on the left and a fixed-width palette column
 * (title, rule repository table, footnotes) on the right, added as one row to the window's rules
 * container. It then creates both controllers and gives each its table. The rules controller is
 * also linked to the window's files, toolbar and metadata controllers and to menu items found by
 * object name. awakeFromNib is called on each controller only after its links are set.
 */
#include "rulelist/RulesArea.h"

#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/MainWindow.h"
#include "rulelist/RepoTableView.h"
#include "rulelist/RepoTableViewController.h"
#include "rulelist/ResponsiveNSStepperTableView.h"
#include "rulelist/RulesTableViewController.h"

#include <QBoxLayout>
#include <QLabel>
#include <QAction>
#include <QMenu>

namespace quillon {

RulesArea *RulesArea::install(MainWindow *window)
{
    // Only direct children count, so a second call returns the area built before instead of adding
    // another row of tables.
    if (auto *existing = window->findChild<RulesArea *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new RulesArea(window);
}

RulesArea::RulesArea(MainWindow *window) : QObject(window)
{
    QWidget *container = window->rulesContainer();
    // An existing box layout of the container is reused and the row is appended to it; otherwise a
    // margin-free vertical layout is created.
    auto *layout = qobject_cast<QBoxLayout *>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    rulesTable_ = new ResponsiveNSStepperTableView(container);
    rulesTable_->setObjectName(QStringLiteral("rulesTableView"));
    // The rule table never narrows below 280 and, with stretch 1, takes all the spare width of the
    // row.
    rulesTable_->setMinimumWidth(280);
    row->addWidget(rulesTable_, 1);

    auto *palette = new QVBoxLayout;
    auto *title = new QLabel(tr("Rules"), container);
    title->setObjectName(QStringLiteral("repoTitleLabel"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    palette->addWidget(title);
    repoTable_ = new RepoTableView(container);
    repoTable_->setObjectName(QStringLiteral("repoTableView"));
    // The title, repository table and notes share the palette column, whose width the 170 of the
    // table and notes sets.
    repoTable_->setFixedWidth(170);
    palette->addWidget(repoTable_, 1);
    auto *notes = new QLabel(tr("Drag a rule into the list on the left.\n"
                                "(*) Regular expressions in ICU syntax; $1 to $9 insert the groups.\n"
                                "(**) Scripts in a subset of AppleScript that works on text."),
                             container);
    notes->setObjectName(QStringLiteral("repoFootnotesLabel"));
    notes->setWordWrap(true);
    notes->setFixedWidth(170);
    QFont small = notes->font();
    // The notes are drawn at 85% of the label's point size; 13 pt, for example, becomes 11.05 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    notes->setFont(small);
    palette->addWidget(notes);
    row->addLayout(palette);
    layout->addLayout(row);

    repoController_ = new RepoTableViewController(this);
    repoController_->setTableView(repoTable_);
    // awakeFromNib follows setTableView, in the same order used for the rules controller below.
    repoController_->awakeFromNib();

    rulesController_ = new RulesTableViewController(this);
    rulesController_->setTableView(rulesTable_);
    rulesController_->setFilesTableViewController(window->filesTableViewController());
    rulesController_->setToolbarController(window->toolbarController());
    rulesController_->setMetaDataTableViewController(window->metaDataTableViewController());
    // Menus and items are looked up anywhere under the window by object name; any that is not
    // found stays nullptr and is passed on as nullptr to setMenuItems.
    auto *fileMenu = window->findChild<QMenu *>(QStringLiteral("fileMenu"));
    auto *presetsMenu = window->findChild<QMenu *>(QStringLiteral("presetsMenu"));
    auto *undoManagerItem = window->findChild<QAction *>(QStringLiteral("undoManagerMenuItem"));
    auto *preferencesItem = window->findChild<QAction *>(QStringLiteral("preferencesMenuItem"));
    rulesController_->setMenuItems(fileMenu ? fileMenu->menuAction() : nullptr, undoManagerItem, preferencesItem,
                                   presetsMenu ? presetsMenu->menuAction() : nullptr);
    rulesController_->setPresetsMenu(presetsMenu);
    // Connects a found item's trigger to a slot of the rules controller; a missing item is skipped
    // without error.
    const auto connectItem = [this](QAction *item, void (RulesTableViewController::*clicked)()) {
        if (item)
            connect(item, &QAction::triggered, rulesController_, clicked);
    };
    connectItem(window->findChild<QAction *>(QStringLiteral("newPresetWithCurrentRulesMenuItem")),
                &RulesTableViewController::newPresetWithCurrentRulesMenuItemClicked);
    connectItem(window->findChild<QAction *>(QStringLiteral("presetsManagerMenuItem")),
                &RulesTableViewController::presetsManagerMenuItemClicked);
    connectItem(preferencesItem, &RulesTableViewController::preferencesMenuItemClicked);
    connectItem(undoManagerItem, &RulesTableViewController::undoManagerMenuItemClicked);
    // Called last, once every controller link and menu item has been handed to the rules
    // controller.
    rulesController_->awakeFromNib();
}

} // namespace quillon
