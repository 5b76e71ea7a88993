/*
 * Runs the presets manager window. It lists PresetStore's names in a one-column table and keeps
 * presets_ in the same order as the model rows, so every action works on the selected row index.
 * Editing opens an AddNewPresetWindowController in a nested modal loop, with this window as its
 * delegate. The editor is held in a QPointer and released by this window's delegate methods or
 * after its loop returns. Import and export use a window-modal file panel whose choice is handled
 * on a later turn of the event loop. done() is the one exit that tells the PresetsManagerDelegate,
 * once per opening.
 */
#include "presets/widgets/PresetsManagerWindowController.h"

#include "ui_PresetsManager.h"

#include "presets/Preset.h"
#include "presets/PresetPack.h"
#include "presets/PresetStore.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerDelegate.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVTableViewUtil.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStandardItemModel>

namespace quillon {

namespace {

// Both cases of the extension are listed for file systems that match patterns case-sensitively.
const QString kPackFilter = QStringLiteral("Quillon Presets pack (*.qupack *.QUPACK)");

// A pack panel to open as a sheet on the manager. The path chosen goes to
// `handler` once the panel has gone, so the work may show alerts of its own.
QFileDialog *packPanel(PresetsManagerWindowController *manager, const QString &objectName,
                       QFileDialog::AcceptMode mode, const QString &acceptLabel,
                       void (PresetsManagerWindowController::*handler)(const QString &))
{
    // Parented to the manager, so it shows over the manager and is destroyed with it.
    auto *panel = new QFileDialog(manager);
    panel->setObjectName(objectName);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(mode);
    // Opening must pick an existing pack; saving may name a new file.
    panel->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    panel->setNameFilter(kPackFilter);
    panel->setLabelText(QFileDialog::Accept, acceptLabel);
    // With the manager as context, the connection drops if the manager is destroyed before the
    // panel finishes.
    QObject::connect(panel, &QDialog::finished, manager, [manager, panel, handler](int result) {
        // The selection is read before deleteLater, which only takes effect back in the event
        // loop.
        const QStringList chosen = panel->selectedFiles();
        panel->deleteLater();
        // The call is queued so the handler runs after finished() has returned and the panel is
        // gone; an alert shown from here would appear over the still-open panel. Cancel or an
        // empty selection calls nothing.
        if (result == QDialog::Accepted && !chosen.isEmpty())
            QMetaObject::invokeMethod(
                manager, [manager, handler, path = chosen.first()] { (manager->*handler)(path); },
                Qt::QueuedConnection);
    });
    return panel;
}

} // namespace

PresetsManagerWindowController::PresetsManagerWindowController(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::PresetsManager>())
{
    ui_->setupUi(this);
    setWindowModality(Qt::ApplicationModal);

    // windowDidLoad
    model_ = new QStandardItemModel(0, 1, this);
    auto *header = new QStandardItem(tr("Presets"));
    header->setData(QString::fromLatin1(kColumnIdentifier), Qt::UserRole);
    model_->setHorizontalHeaderItem(0, header);
    ui_->tableView->setModel(model_);
    KVTableViewUtil::autoResizeColumnsEqually(ui_->tableView);
    // Edit and Delete follow whether any row is selected.
    connect(ui_->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PresetsManagerWindowController::selectionDidChange);
    connect(ui_->editBtn, &QPushButton::clicked, this, &PresetsManagerWindowController::editBtnClicked);
    connect(ui_->deleteBtn, &QPushButton::clicked, this, &PresetsManagerWindowController::deleteBtnClicked);
    connect(ui_->importBtn, &QPushButton::clicked, this, &PresetsManagerWindowController::importBtnClicked);
    connect(ui_->exportBtn, &QPushButton::clicked, this, &PresetsManagerWindowController::exportBtnClicked);
    connect(ui_->doneBtn, &QPushButton::clicked, this, &QDialog::accept);
    loadList();
}

PresetsManagerWindowController::~PresetsManagerWindowController()
{
    if (editPresetWindowController_)
        editPresetWindowController_->setDelegate(nullptr);
}

QTableView *PresetsManagerWindowController::tableView() const
{
    return ui_->tableView;
}

QPushButton *PresetsManagerWindowController::editBtn() const
{
    return ui_->editBtn;
}

QPushButton *PresetsManagerWindowController::deleteBtn() const
{
    return ui_->deleteBtn;
}

QPushButton *PresetsManagerWindowController::importBtn() const
{
    return ui_->importBtn;
}

QPushButton *PresetsManagerWindowController::exportBtn() const
{
    return ui_->exportBtn;
}

QPushButton *PresetsManagerWindowController::doneBtn() const
{
    return ui_->doneBtn;
}

int PresetsManagerWindowController::runModal()
{
    // Reset so this opening tells the delegate again; done() sets it.
    closed_ = false;
    return exec();
}

void PresetsManagerWindowController::loadList()
{
    // presets_ and the model are rebuilt together, so a table row index is also an index into
    // presets_.
    presets_ = PresetStore::presetNames();
    model_->removeRows(0, model_->rowCount());
    for (const QString &name : std::as_const(presets_)) {
        auto *item = new QStandardItem(name);
        item->setEditable(false);
        model_->appendRow(item);
    }
    // An empty list leaves nothing to export.
    ui_->exportBtn->setEnabled(!presets_.isEmpty());
}

int PresetsManagerWindowController::selectedRow() const
{
    // With several rows selected, only the first counts.
    const QModelIndexList rows = ui_->tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const int row = rows.first().row();
    // A row past the end of presets_ gives -1, so callers can index presets_ once they have
    // checked for -1.
    return row < presets_.size() ? row : -1;
}

void PresetsManagerWindowController::selectionDidChange()
{
    const bool selected = ui_->tableView->selectionModel()->hasSelection();
    ui_->editBtn->setEnabled(selected);
    ui_->deleteBtn->setEnabled(selected);
}

void PresetsManagerWindowController::editBtnClicked()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString name = presets_[row];
    // An unreadable file still opens the editor, with an empty comment.
    const PresetPtr preset = Preset::initFromFile(PresetStore::pathForPresetName(name));
    auto *editor = AddNewPresetWindowController::initAsEditPreset(name, preset ? preset->comments() : QString(), this);
    // Stored before runModal because the delegate calls made during the nested loop release the
    // editor through this field.
    editPresetWindowController_ = editor;
    editor->setDelegate(this);
    // Nested loop: shouldEditPreset or shouldCancelNewPreset may run inside it and clear
    // editPresetWindowController_.
    editor->runModal();
    // If a delegate call has already released the editor, the field is null and nothing runs
    // twice; otherwise the loop ended without one, and the editor is let go here.
    if (editPresetWindowController_ == editor)
        AddNewPresetWindowController::release(editPresetWindowController_);
}

void PresetsManagerWindowController::shouldCancelNewPreset()
{
    // The cancel path has already ended the loop, so only the editor is let go here; runModal then
    // returns in editBtnClicked.
    AddNewPresetWindowController::release(editPresetWindowController_);
}

void PresetsManagerWindowController::shouldEditPreset(const QString &oldName, const QString &newName,
                                                      const QString &comments)
{
    // AlreadyExists and WriteFailed return and leave the editor open for another name. Unreadable
    // shows an alert and still closes it. Edited closes it without an alert.
    switch (PresetStore::editPreset(oldName, newName, comments)) {
    case PresetStore::EditResult::AlreadyExists:
        KVAlert::showError(tr("Can't edit preset"),
                           tr("Preset '%1' already exists, please try a different name.").arg(newName));
        return;
    case PresetStore::EditResult::WriteFailed:
        // The old preset is as it was; the editor stays open for another try.
        KVAlert::showError(tr("Can't edit preset"), tr("Preset '%1' could not be written.").arg(newName));
        return;
    case PresetStore::EditResult::Unreadable:
        KVAlert::showError(tr("Can't edit preset"), tr("Preset '%1' could not be read.").arg(oldName));
        break;
    case PresetStore::EditResult::Edited:
        break;
    }
    // The editor is deleted later, not now, because this call comes from its own okBtnClicked.
    AddNewPresetWindowController::dismiss(editPresetWindowController_);
    // Reloaded so a renamed preset shows its new name; the selection goes with the old rows.
    loadList();
}

void PresetsManagerWindowController::deleteBtnClicked()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString name = presets_[row];
    // On failure, both presets_ and the model stay as they were.
    if (!PresetStore::deletePreset(name)) {
        KVAlert::showError(tr("Can't delete preset"), tr("Preset '%1' could not be deleted.").arg(name));
        return;
    }
    // The same index is removed from both, which keeps them aligned without a full reload.
    presets_.removeAt(row);
    model_->removeRow(row);
    if (presets_.isEmpty())
        ui_->exportBtn->setEnabled(false);
}

void PresetsManagerWindowController::importBtnClicked()
{
    // open() returns at once; the import runs later from the queued handler.
    packPanel(this, QStringLiteral("importPanel"), QFileDialog::AcceptOpen, tr("Import"),
              &PresetsManagerWindowController::importPackAtPath)
        ->open();
}

void PresetsManagerWindowController::importPackAtPath(const QString &path)
{
    // The three alerts are independent, so one import can show all of them in turn; the list is
    // reloaded whatever the report says.
    const PresetPack::ImportReport report = PresetPack::importPack(path);
    if (!report.extracted) {
        KVAlert::showError(tr("Import failed"),
                           tr("Could not import file: %1, please make sure it is a valid Quillon Presets pack.")
                               .arg(path));
    }
    if (!report.newer.isEmpty()) {
        KVAlert::showError(tr("Newer Presets found"),
                           tr("Some Presets could not be imported since they were created by a newer version of "
                              "Quillon, please upgrade your version and try again."));
    }
    if (!report.notImported.isEmpty()) {
        KVAlert::showError(tr("Some Presets were not imported"),
                           tr("These files of the pack could not be read as Presets or could not be copied into "
                              "the Presets folder: %1")
                               .arg(report.notImported.join(QStringLiteral(", "))));
    }
    loadList();
}

void PresetsManagerWindowController::exportBtnClicked()
{
    QFileDialog *panel = packPanel(this, QStringLiteral("exportPanel"), QFileDialog::AcceptSave, tr("Export"),
                                   &PresetsManagerWindowController::exportPackToPath);
    // A name typed without an extension gets the pack extension.
    panel->setDefaultSuffix(QString::fromLatin1(PresetPack::kExtension));
    panel->selectFile(PresetPack::proposedExportName());
    panel->open();
}

void PresetsManagerWindowController::exportPackToPath(const QString &path)
{
    // Only WriteFailed gets an alert.
    if (PresetPack::exportPresets(path) == PresetPack::ExportResult::WriteFailed)
        KVAlert::showError(tr("Export failed"), tr("Could not write the Presets pack %1.").arg(path));
}

void PresetsManagerWindowController::done(int result)
{
    // The base call ends exec() and hides the window before the delegate is told.
    QDialog::done(result);
    // Any further done() before the next runModal only repeats the base call, so the delegate is
    // told once per opening.
    if (closed_)
        return;
    closed_ = true;
    if (delegate_)
        delegate_->didClosePresetsManager();
}

} // namespace quillon
