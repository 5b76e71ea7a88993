#pragma once

#include "engine/RenamingRule.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/FilesTableViewControllerDelegate.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/MyCustomTableView.h"
#include "mainwindow/RowDrag.h"
#include "mainwindow/ToolbarController.h"
#include "platform/widgets/ProgressOverlay.h"
#include "presets/widgets/AddNewPresetDelegate.h"
#include "presets/widgets/AddNewPresetWindowController.h"
#include "presets/widgets/PresetsManagerDelegate.h"
#include "rulelist/ResponsiveNSStepperTableView.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;

namespace quillon {

class PreferencesWindowController;
class RuleTableCellView;
class RuleProfile;
class RulesTableModel;

// Owns the rule list and runs the live preview: rules added from the
// palette, reordered, enabled, disabled, renamed and deleted in the rule
// table; every change recomputes each listed item's new name and state and
// shows the results in the window.
class RulesTableViewController : public QObject,
                                 public RenamingRuleDelegate,
                                 public FilesTableViewControllerDelegate,
                                 public TableDragDropHandler,
                                 public AddNewPresetDelegate,
                                 public PresetsManagerDelegate,
                                 public ProgressOverlayDelegate
{
    Q_OBJECT

public:
    static constexpr char kRowType[] = "public.row";
    static constexpr int kCollapsedRowHeight = 25;
    // Sets the preset items of the presets menu apart from its fixed items.
    static constexpr int kPresetMenuItemTag = 8151;

    explicit RulesTableViewController(QObject *parent = nullptr);
    ~RulesTableViewController() override;

    // Outlets, set once by the window.
    void setTableView(ResponsiveNSStepperTableView *tableView);
    ResponsiveNSStepperTableView *tableView() const { return tableView_; }
    void setFilesTableViewController(FilesTableViewController *controller);
    FilesTableViewController *filesTableViewController() const { return filesTableViewController_; }
    void setToolbarController(ToolbarController *controller) { toolbarController_ = controller; }
    void setMetaDataTableViewController(MetaDataTableViewController *controller)
    {
        metaDataTableViewController_ = controller;
    }
    // The menu items switched with the interface; any may be null.
    void setMenuItems(QAction *fileMenuItem, QAction *undoManagerMenuItem, QAction *preferencesMenuItem,
                      QAction *presetsMenuItem);
    // The presets submenu; its fixed items stay below the preset items.
    void setPresetsMenu(QMenu *menu) { presetsMenu_ = menu; }
    QMenu *presetsMenu() const { return presetsMenu_; }
    void awakeFromNib();

    const RuleList &rules() const { return rules_; }
    // Replaces the whole list (the old rules are torn down) and refreshes the table.
    void setRules(RuleList rules);

    qint64 totalRenamingErrors() const { return totalRenamingErrors_; }
    void setTotalRenamingErrors(qint64 errors) { totalRenamingErrors_ = errors; }
    bool dragListener() const { return dragListener_; }
    const QHash<QString, int> &extendedHeightForRows() const { return extendedHeightForRows_; }
    int heightOfRow(int row) const;
    // The editor view of a row, when the table has made one.
    RuleTableCellView *viewAtRow(int row) const;
    int rowOfView(const RuleTableCellView *view) const;
    // The row whose editor view holds the widget (a row button); -1 when
    // it lies in no row.
    int rowForView(const QWidget *view) const;

    // The preview.
    void updateFilenames();
    void renameButtonEnabled(bool enabled);
    void updateRuleLabelsForFile(const File &file);
    void didAddOrReorderedRule();
    // RenamingRuleDelegate
    void didChangeRuleSettings() override;
    // FilesTableViewControllerDelegate
    void didUpdateFilesList() override;
    void didSelectFile(const FilePtr &file) override;
    // A change arrived while a worker owned the file list; one pass follows
    // its release.
    bool isPassHeldBack() const { return passHeldBack_; }
    // Once a pass has taken at least this long (16 ms by default), the
    // passes of edits in the rule editors are gathered: they run as one,
    // after the input already queued has been handled and the window
    // repainted. Quicker passes run within each edit. 0 gathers always.
    void setGatheredPassThreshold(std::chrono::nanoseconds threshold) { gatheredPassThreshold_ = threshold; }
    // Once a pass has taken at least `slowPass` (50 ms by default), a
    // gathered pass also waits until the edits have paused for `pause`
    // (100 ms by default).
    void setTypingPause(std::chrono::milliseconds pause, std::chrono::nanoseconds slowPass)
    {
        typingPause_ = pause;
        slowPassThreshold_ = slowPass;
    }
    // Edits wait for their gathered pass.
    bool isPassGathering() const { return passGathering_; }
    // Runs the gathered pass now, for what reads the last pass's results.
    void flushGatheredPass();
    // FilesTableViewControllerDelegate
    void willReadPreviewResults() override { flushGatheredPass(); }
    // Stops the pass under way at its next check, a script inside its run
    // included, or else the next pass to start; safe from any thread. The
    // items it did not reach keep what they had, and Rename stays off until
    // a pass runs to its end. A change that arrives during a pass cancels it
    // and runs a new one.
    void cancelPass() { passCancel_.store(true); }

    // Row actions.
    void disclosureBtnClicked(RuleTableCellView *view);
    void deleteRuleBtnClicked(RuleTableCellView *view);
    void verifyAppleScriptBtnClicked(RuleTableCellView *view);

    // Context menu: filled for the clicked row (-1: none, the menu stays empty).
    // Rename acts on the clicked row; Disable, Enable and Delete on the
    // selection when the clicked row is part of it, else on the clicked row
    // alone. The selection is left as it is.
    void menuNeedsUpdate(QMenu *menu, int clickedRow);
    void renameSelectedRow();
    void deleteSelectedRow();
    void disableSelectedRows();
    void enableSelectedRows();

    // Presets (RulesTableViewControllerPresets.cpp).
    void addPresetsToPresetsMenu();
    void clearPresetsMenuItems();
    void loadPresetMenuItemClicked(QAction *item);
    void newPresetWithCurrentRulesMenuItemClicked();
    void presetsManagerMenuItemClicked();
    AddNewPresetWindowController *addNewPresetWindowController() const { return addNewPresetWindowController_; }
    // AddNewPresetDelegate
    void shouldAddNewPreset(const QString &name, const QString &comments) override;
    void shouldCancelNewPreset() override;
    // PresetsManagerDelegate
    void didClosePresetsManager() override;
    // Profiles (RulesTableViewControllerProfiles.cpp) of the RegEx and
    // AppleScript rows. Saving archives the row's rule at once and writes it
    // on the overlay's worker, with the interface switched off meanwhile.
    void saveProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);
    // The worker's part: writes the profile and shows the outcome on the
    // overlay (when given); a failure is logged and followed by a second's
    // wait. True when the file was written.
    static bool saveProfileRegExAppleScript(const RuleProfile &profile, ProgressOverlay *hud);
    // Pops up the menu of the kind's profile tree over the button; null when
    // the button's row has none (the menu deletes itself when it closes).
    QMenu *browseProfilesRegExAppleScriptBtnClicked(QAbstractButton *sender);
    // Puts the profile of the item (path, row tag) in place of that row's rule.
    void loadProfileRegExAppleScript(QAction *item);
    // The overlay of a profile action while it is shown.
    ProgressOverlay *progressHud() const { return progressHud_; }
    void setProgressHud(ProgressOverlay *hud) { progressHud_ = hud; }
    // ProgressOverlayDelegate
    void hudWasHidden(ProgressOverlay *hud) override;

    // Runs the preferences window (made once and kept) application-modal;
    // one pass follows its closing.
    void preferencesMenuItemClicked();
    PreferencesWindowController *preferencesWindowController() const { return preferencesWindowController_.get(); }
    // The rename history, application-modal; the preview is recomputed when
    // it closes, since reversed renames change items on disk.
    void undoManagerMenuItemClicked();

    // Sharing a profile (RulesTableViewControllerSharing.cpp): asks for the
    // address, then posts the row's rule on the overlay's worker thread.
    void shareProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);
    // The worker's argument: the rule, the address and, archived on the
    // calling (main) thread, the rule's profile bytes and name.
    static QVariantMap shareArguments(const RenamingRulePtr &rule, const QString &email);
    // The worker; it changes the overlay only through the main queue.
    void shareProfileRegExAppleScript(const QVariantMap &arguments);
    // Seconds the share's POST may take (10).
    void setShareTimeout(double seconds) { shareTimeout_ = seconds; }

    void userInteractionEnabled(bool enabled);
    void deleteSelected();
    void deleteRuleAtIndex(qint64 index);
    void renameRuleAtIndex(qint64 index);
    void enableDisableSelectedRow(bool enabled);
    QList<int> selectedRows() const;

    // Drag and drop (TableDragDropHandler).
    QMimeData *mimeDataForRows(const QList<int> &rows) override;
    void dragWillBegin(const QList<int> &rows) override;
    void dragEnded() override;
    Qt::DropAction validateDrop(const QMimeData *data, Qt::DropActions sourceActions, int row,
                                bool onRow) override;
    bool acceptDrop(const QMimeData *data, Qt::DropActions sourceActions, int row, bool onRow) override;
    void performDragReorderWithDragInfo(int row);
    void performInsertWithDragInfo(const QMimeData *data, int row);
    using Range = RowDrag<RenamingRulePtr>::Range;
    Range objectRange() const { return drag_.range(); }
    const std::optional<RuleList> &currentlyDraggedObjects() const { return drag_.items(); }

Q_SIGNALS:
    // A pass has ended and the window shows its results.
    void previewUpdated();

protected:
    void customEvent(QEvent *event) override;

private:
    void gatherPass();
    void postGatheringStep();
    // A pass, its time noted for gathering.
    void runTimedPass();
    void receivedNotification(const QString &name, QObject *object);
    // True when a pass may not run now; the change is then remembered.
    bool holdPassBack();
    void runPassWithLabels();
    void filesListReleased();
    void installViewForRow(int row);
    void installViews();
    void updateRowHeights();
    void noteRowHeightChanged(int row);
    void reloadRowView(int row);
    void removeRows(QList<int> rows);
    void showContextMenu(int row, const QPoint &globalPos);
    // The rows a context-menu action takes (see menuNeedsUpdate).
    QList<int> rowsForClickedRow() const;
    void enableDisableRows(const QList<int> &rows, bool enabled);
    QWidget *windowForModals() const;
    void connectProfileButtons(RuleTableCellView *view);
    QWidget *overlayHost() const;

    RuleList rules_;
    RulesTableModel *model_ = nullptr;
    QPointer<ResponsiveNSStepperTableView> tableView_;
    RowDrag<RenamingRulePtr> drag_;
    qint64 totalRenamingErrors_ = 0;
    QHash<QString, int> extendedHeightForRows_;
    bool dragListener_ = true;
    QPointer<FilesTableViewController> filesTableViewController_;
    QPointer<ToolbarController> toolbarController_;
    QPointer<MetaDataTableViewController> metaDataTableViewController_;
    QPointer<QAction> fileMenuItem_;
    QPointer<QAction> undoManagerMenuItem_;
    QPointer<QAction> preferencesMenuItem_;
    QPointer<QAction> presetsMenuItem_;
    QPointer<QMenu> presetsMenu_;
    QPointer<AddNewPresetWindowController> addNewPresetWindowController_;
    bool awakeFromNibOnlyOnce_ = false;
    std::unique_ptr<PreferencesWindowController> preferencesWindowController_;
    QPointer<ProgressOverlay> progressHud_;
    int clickedRow_ = -1;
    bool passHeldBack_ = false;
    bool inPass_ = false;
    std::atomic<bool> passCancel_{false};
    std::chrono::nanoseconds lastPassTime_{0};
    std::chrono::nanoseconds gatheredPassThreshold_{std::chrono::milliseconds(16)};
    bool passGathering_ = false;
    bool gatheringStepPosted_ = false;
    bool editedSinceStep_ = false;
    QElapsedTimer gatheringSince_;
    QElapsedTimer lastGatheredEdit_;
    std::chrono::milliseconds typingPause_{100};
    std::chrono::nanoseconds slowPassThreshold_{std::chrono::milliseconds(50)};
    QTimer typingPauseTimer_;
    bool tearingDown_ = false;
    double shareTimeout_ = 10.0;
};

} // namespace quillon
