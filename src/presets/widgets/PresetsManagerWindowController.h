#pragma once

#include "presets/widgets/AddNewPresetDelegate.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace Ui {
class PresetsManager;
}

namespace quillon {

class AddNewPresetWindowController;
class PresetsManagerDelegate;

// The presets manager ("PresetsManager"): an application-modal window that
// lists the saved presets, edits a preset's name and comment, deletes
// presets, and exports and imports preset packs. Made anew for every opening.
class PresetsManagerWindowController : public QDialog, public AddNewPresetDelegate
{
    Q_OBJECT

public:
    static constexpr char kColumnIdentifier[] = "PresetNameCell";

    explicit PresetsManagerWindowController(QWidget *parent = nullptr);
    ~PresetsManagerWindowController() override;

    PresetsManagerDelegate *delegate() const { return delegate_; }
    void setDelegate(PresetsManagerDelegate *delegate) { delegate_ = delegate; }

    QTableView *tableView() const;
    QPushButton *editBtn() const;
    QPushButton *deleteBtn() const;
    QPushButton *importBtn() const;
    QPushButton *exportBtn() const;
    QPushButton *doneBtn() const;
    const QStringList &presets() const { return presets_; }
    AddNewPresetWindowController *editPresetWindowController() const { return editPresetWindowController_; }

    int runModal();
    void loadList();
    // The selected row, or -1.
    int selectedRow() const;

    void editBtnClicked();
    void deleteBtnClicked();
    // Open a panel as a sheet on this window; its confirmation continues
    // with importPackAtPath() or exportPackToPath().
    void importBtnClicked();
    void exportBtnClicked();
    void importPackAtPath(const QString &path);
    void exportPackToPath(const QString &path);

    // AddNewPresetDelegate
    void shouldCancelNewPreset() override;
    void shouldEditPreset(const QString &oldName, const QString &newName, const QString &comments) override;

    // Every way of closing the window ends here: the loop ends and the
    // delegate is told.
    void done(int result) override;

private:
    void selectionDidChange();

    std::unique_ptr<Ui::PresetsManager> ui_;
    QStandardItemModel *model_ = nullptr;
    PresetsManagerDelegate *delegate_ = nullptr;
    QStringList presets_;
    QPointer<AddNewPresetWindowController> editPresetWindowController_;
    bool closed_ = false;
};

} // namespace quillon
