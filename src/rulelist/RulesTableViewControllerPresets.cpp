// The rules controller's presets: the preset items of the presets menu,
// loading a preset, saving the rule list as a new preset, and the manager.
#include "rulelist/RulesTableViewController.h"

#include "presets/PresetStore.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerWindowController.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVMenuUtil.h"

#include <QAction>
#include <QMenu>

namespace quillon {

// Parent for the modal editors opened below; when no table view is attached it is null, so the
// modal then has no parent window.
QWidget *RulesTableViewController::windowForModals() const
{
    return tableView_ ? tableView_->window() : nullptr;
}

// Adds one action per preset file, tagged with kPresetMenuItemTag so that clearPresetsMenuItems
// can find it again, and carrying the file's URL, which loadPresetMenuItemClicked reads back. The
// method does not clear old items first, so callers that rebuild the menu call
// clearPresetsMenuItems before it.
void RulesTableViewController::addPresetsToPresetsMenu()
{
    QMenu *menu = presetsMenu_;
    if (!menu)
        return;
    // In the folder's order, above the items already there.
    const QList<QAction *> actions = menu->actions();
    // The insert point is taken once. Inserting every new item before that same action keeps the
    // folder's order: presets A and B above an existing entry give A, B, then the entry. On an
    // empty menu the null point makes insertAction append.
    QAction *before = actions.isEmpty() ? nullptr : actions.first();
    for (const QUrl &file : PresetStore::presetFiles()) {
        auto *item = new QAction(PresetStore::presetName(file), menu);
        KVMenuUtil::setTag(item, kPresetMenuItemTag);
        KVMenuUtil::setRepresentedObject(item, file);
        connect(item, &QAction::triggered, this, [this, item] { loadPresetMenuItemClicked(item); });
        menu->insertAction(before, item);
    }
}

void RulesTableViewController::clearPresetsMenuItems()
{
    QMenu *menu = presetsMenu_;
    if (!menu)
        return;
    const QList<QAction *> actions = menu->actions();
    // This walks a copy of the action list, so removing actions from the menu does not disturb the
    // loop. Only tagged items are removed; every other menu entry stays.
    for (QAction *item : actions) {
        if (KVMenuUtil::tag(item) == kPresetMenuItemTag) {
            menu->removeAction(item);
            delete item;
        }
    }
}

void RulesTableViewController::loadPresetMenuItemClicked(QAction *item)
{
    const QUrl file = KVMenuUtil::representedObject(item).toUrl();
    // The old rules are dropped without a question; each one's teardown runs a pass.
    setRules(PresetStore::rulesFromFile(file));
    // The new rules get this controller as their delegate so their later changes reach it. The
    // change is then reported once for the whole new list.
    for (const RenamingRulePtr &rule : std::as_const(rules_))
        rule->setDelegate(this);
    didChangeRuleSettings();
}

void RulesTableViewController::newPresetWithCurrentRulesMenuItemClicked()
{
    // An empty list cannot become a preset, so the editor is never opened for it.
    if (rules_.isEmpty()) {
        KVAlert::showError(tr("No rules for new preset"),
                           tr("Please add at least one rule before trying to create a new preset."));
        return;
    }
    AddNewPresetWindowController *editor = AddNewPresetWindowController::initAsAddPreset(windowForModals());
    // The member lets the delegate callbacks shouldAddNewPreset and shouldCancelNewPreset dismiss
    // or release the editor while runModal is still running.
    addNewPresetWindowController_ = editor;
    editor->setDelegate(this);
    editor->runModal();
    // After the modal run, the editor is released here only when the member still holds this
    // editor.
    if (addNewPresetWindowController_ == editor)
        AddNewPresetWindowController::release(addNewPresetWindowController_);
}

void RulesTableViewController::shouldAddNewPreset(const QString &name, const QString &comments)
{
    switch (PresetStore::addNewPreset(name, rules_, comments)) {
    case PresetStore::AddResult::AlreadyExists:
        KVAlert::showError(tr("Can't add new preset"),
                           tr("Preset '%1' already exists, please try a different name.").arg(name));
        return;
    case PresetStore::AddResult::WriteFailed:
        // Nothing was saved; the editor stays open with what was typed.
        KVAlert::showError(tr("Can't add new preset"),
                           tr("Preset '%1' could not be written to the Presets folder.").arg(name));
        return;
    case PresetStore::AddResult::Added:
        break;
    }
    // The preset items are rebuilt only on success, so the new file shows up in the menu. On both
    // error paths the editor stays open.
    clearPresetsMenuItems();
    addPresetsToPresetsMenu();
    AddNewPresetWindowController::dismiss(addNewPresetWindowController_);
}

void RulesTableViewController::shouldCancelNewPreset()
{
    AddNewPresetWindowController::release(addNewPresetWindowController_);
}

void RulesTableViewController::presetsManagerMenuItemClicked()
{
    // The manager lives on the stack for the modal run only. When it closes,
    // didClosePresetsManager rebuilds the preset items from the folder.
    PresetsManagerWindowController manager(windowForModals());
    manager.setDelegate(this);
    manager.runModal();
}

void RulesTableViewController::didClosePresetsManager()
{
    clearPresetsMenuItems();
    addPresetsToPresetsMenu();
}

} // namespace quillon
