/*
 * Keeps the rule list, installs one editor widget per row and recomputes the preview whenever the
 * list or a rule changes. Rule edits reach didChangeRuleSettings, which either runs a pass at once
 * or, when the last pass was slow and a control is writing, gathers them through posted
 * low-priority events and a pause timer into one pass. A pass is held back while one is running or
 * a worker owns the file list, and it is replayed after a cancel or when the list is released.
 * Removals, moves and inserts are bracketed by the model's begin and end calls, and removed rules
 * are destroyed only after the list has settled.
 */
#include "rulelist/RulesTableViewController.h"

#include "engine/PreviewPass.h"
#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/PreferencesWindowController.h"
#include "mainwindow/ToolbarController.h"
#include "platform/NotificationCenter.h"
#include "rulelist/CustomTableRowView.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/RepoTableViewController.h"
#include "rulelist/RepoTypesCollection.h"
#include "rulelist/ResponsiveNSStepperTableView.h"
#include "rulelist/RuleEditorFactory.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/RulesTableModel.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/RegExRuleTableCellView.h"
#include "rulelist/editors/RuleEditors.h"
#include "util/KVStringUtil.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVTableViewUtil.h"
#include "util/widgets/KVWindowUtil.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace quillon {

namespace {

// Joined to a palette item's repo id to form the class name the registry creates, so a repo id of
// AddText yields RenamingRuleAddText, one of the keys of the height map.
const QString kRulePrefix = QStringLiteral("RenamingRule");

// Below the window's repaint requests (low priority), so that a gathered
// pass runs after the edited field has been painted.
constexpr int kGatheringStepPriority = Qt::LowEventPriority - 1;
// Input that never pauses still gets a pass this often.
constexpr qint64 kMaxGatheringMs = 1000;

// The function-local static registers the type on the first call only, so every step posted and
// every check in customEvent use the same id.
QEvent::Type gatheringStepEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

RulesTableViewController::RulesTableViewController(QObject *parent) : QObject(parent)
{
    // Editor factories are registered before any row view can be made.
    registerRuleEditors();
    // The model holds rules_ by reference, so it always reads this object's current list.
    model_ = new RulesTableModel(rules_, this);
    typingPauseTimer_.setSingleShot(true);
    // The timeout posts a step only while a batch is still gathering and no step is queued, so a
    // flush in between turns it into a no-op.
    connect(&typingPauseTimer_, &QTimer::timeout, this, [this] {
        if (passGathering_ && !gatheringStepPosted_)
            postGatheringStep();
    });
    // Expanded height for each rule class name; a class missing here falls back to
    // kCollapsedRowHeight in heightOfRow and installViewForRow.
    extendedHeightForRows_ = {
        {QStringLiteral("RenamingRuleAddSequence"), 508},
        {QStringLiteral("RenamingRuleAddText"), 312},
        {QStringLiteral("RenamingRuleConvertCase"), 272},
        {QStringLiteral("RenamingRuleFixSpaces"), 293},
        {QStringLiteral("RenamingRuleMoveText"), 497},
        {QStringLiteral("RenamingRuleRemoveRange"), 438},
        {QStringLiteral("RenamingRuleRemoveText"), 260},
        {QStringLiteral("RenamingRuleReplaceText"), 252},
        {QStringLiteral("RenamingRuleStripCharacters"), 314},
        {QStringLiteral("RenamingRuleTranslit"), 182},
        {QStringLiteral("RenamingRuleUserDlgInput"), 117},
        {QStringLiteral("RenamingRuleRegEx"), 293},
        {QStringLiteral("RenamingRuleAppleScript"), 400},
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : {notifications::kUserInteractionDisabled, notifications::kUserInteractionEnabled,
                             notifications::kTableViewDeleteKey}) {
        const QString n = QString::fromLatin1(name);
        // Each observer captures its own name, so one handler serves all three notifications.
        center.addObserver(n, this, [this, n](QObject *object) { receivedNotification(n, object); });
    }
}

RulesTableViewController::~RulesTableViewController()
{
    // The rules outlive this object's virtual functions: no teardown pass.
    tearingDown_ = true;
    // A share still running posts its results here: let it return first.
    if (progressHud_) {
        progressHud_->waitForWorker(60000);
        progressHud_->setDelegate(nullptr);
    }
    if (addNewPresetWindowController_)
        addNewPresetWindowController_->setDelegate(nullptr);
    // Rules in the list and rules still held by a drag are both unhooked, so none of them calls
    // back into this object once it is destroyed.
    for (const RenamingRulePtr &rule : std::as_const(rules_))
        rule->setDelegate(nullptr);
    if (drag_.items()) {
        for (const RenamingRulePtr &rule : std::as_const(*drag_.items()))
            rule->setDelegate(nullptr);
    }
}

void RulesTableViewController::setTableView(ResponsiveNSStepperTableView *tableView)
{
    tableView_ = tableView;
    // A null view only clears the outlet; otherwise the model, row delegate, drag handler and
    // context-menu hook are attached to it.
    if (!tableView)
        return;
    tableView->setModel(model_);
    tableView->setItemDelegate(new CustomTableRowView(tableView));
    tableView->setDragDropHandler(this);
    connect(tableView, &ResponsiveNSStepperTableView::contextMenuRequestedForRow, this,
            &RulesTableViewController::showContextMenu);
}

void RulesTableViewController::setFilesTableViewController(FilesTableViewController *controller)
{
    // Every connection from the previous files controller is dropped first, so switching
    // controllers never leaves two sources of filesListReleased.
    if (filesTableViewController_)
        disconnect(filesTableViewController_, nullptr, this, nullptr);
    filesTableViewController_ = controller;
    if (controller)
        connect(controller, &FilesTableViewController::filesListReleased, this,
                &RulesTableViewController::filesListReleased, Qt::QueuedConnection);
}

void RulesTableViewController::setMenuItems(QAction *fileMenuItem, QAction *undoManagerMenuItem,
                                             QAction *preferencesMenuItem, QAction *presetsMenuItem)
{
    fileMenuItem_ = fileMenuItem;
    undoManagerMenuItem_ = undoManagerMenuItem;
    preferencesMenuItem_ = preferencesMenuItem;
    presetsMenuItem_ = presetsMenuItem;
}

void RulesTableViewController::awakeFromNib()
{
    // Presets are added to the menu on the first call only; drag settings, column sizing and the
    // files delegate are applied again on every call.
    if (!awakeFromNibOnlyOnce_) {
        awakeFromNibOnlyOnce_ = true;
        addPresetsToPresetsMenu();
    }
    if (tableView_) {
        tableView_->setDragEnabled(true);
        tableView_->setAcceptDrops(true);
        KVTableViewUtil::autoResizeColumnsEqually(tableView_);
    }
    if (filesTableViewController_)
        filesTableViewController_->setDelegate(this);
}

// ---- the list ------------------------------------------------------------

void RulesTableViewController::setRules(RuleList rules)
{
    // New rules report their edits to this object before they appear in the table.
    for (const RenamingRulePtr &rule : std::as_const(rules))
        rule->setDelegate(this);
    model_->beginResetModel();
    // std::exchange keeps the previous list alive in old until the reset has finished and the new
    // views are installed.
    RuleList old = std::exchange(rules_, std::move(rules));
    model_->endResetModel();
    // Builds an editor view for each row of the new list and sets the row heights.
    installViews();
    // The old rules are torn down only once the new list is in place.
    old.clear();
}

int RulesTableViewController::heightOfRow(int row) const
{
    // Rows out of range and rules with a closed disclosure get the collapsed height. An open rule
    // takes its class's height, e.g. an open RenamingRuleRegEx row gets 293, and an open rule of
    // an unlisted class gets 25.
    if (row < 0 || row >= rules_.size())
        return kCollapsedRowHeight;
    const RenamingRule &rule = *rules_[row];
    if (!rule.disclosureBtnMode())
        return kCollapsedRowHeight;
    return extendedHeightForRows_.value(rule.className(), kCollapsedRowHeight);
}

RuleTableCellView *RulesTableViewController::viewAtRow(int row) const
{
    if (!tableView_ || row < 0 || row >= rules_.size())
        return nullptr;
    // The editor is the index widget of column 0; qobject_cast gives null when no widget, or a
    // widget of another type, sits there.
    return qobject_cast<RuleTableCellView *>(tableView_->indexWidget(model_->index(row, 0)));
}

int RulesTableViewController::rowOfView(const RuleTableCellView *view) const
{
    // Linear search comparing each row's installed widget; a null view or one found in no row
    // gives -1.
    for (int row = 0; view && row < rules_.size(); ++row) {
        if (viewAtRow(row) == view)
            return row;
    }
    return -1;
}

int RulesTableViewController::rowForView(const QWidget *view) const
{
    // Walks up from a button through its parents to the enclosing row editor, then maps that
    // editor to its row.
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (auto *cell = qobject_cast<const RuleTableCellView *>(widget))
            return rowOfView(cell);
    }
    return -1;
}

void RulesTableViewController::installViewForRow(int row)
{
    if (!tableView_ || row < 0 || row >= rules_.size())
        return;
    const RenamingRulePtr &rule = rules_[row];
    // Each install makes a fresh editor from the factory by the rule's class name; setIndexWidget
    // below puts it in place of any widget already at that index.
    RuleTableCellView *view = RuleEditorFactory::create(rule->className(), tableView_->viewport());
    view->setExpandedHeight(extendedHeightForRows_.value(rule->className(), kCollapsedRowHeight));
    view->setObjectValue(rule);
    connect(view, &RuleTableCellView::disclosureBtnClicked, this, &RulesTableViewController::disclosureBtnClicked);
    connect(view, &RuleTableCellView::deleteRuleBtnClicked, this, &RulesTableViewController::deleteRuleBtnClicked);
    // Only the AppleScript editor has a verify button, so that signal is wired for it alone.
    if (auto *script = qobject_cast<AppleScriptRuleTableCellView *>(view))
        connect(script, &AppleScriptRuleTableCellView::verifyAppleScriptBtnClicked, this,
                &RulesTableViewController::verifyAppleScriptBtnClicked);
    connectProfileButtons(view);
    tableView_->setIndexWidget(model_->index(row, 0), view);
    tableView_->setRowHeight(row, heightOfRow(row));
}

void RulesTableViewController::installViews()
{
    for (int row = 0; row < rules_.size(); ++row)
        installViewForRow(row);
    updateRowHeights();
}

void RulesTableViewController::updateRowHeights()
{
    if (!tableView_)
        return;
    for (int row = 0; row < rules_.size(); ++row) {
        // Only rows whose height differs are set, so unchanged rows get no setRowHeight call.
        if (tableView_->rowHeight(row) != heightOfRow(row))
            tableView_->setRowHeight(row, heightOfRow(row));
    }
}

void RulesTableViewController::noteRowHeightChanged(int row)
{
    if (tableView_ && row >= 0 && row < rules_.size())
        tableView_->setRowHeight(row, heightOfRow(row));
}

void RulesTableViewController::reloadRowView(int row)
{
    // Refreshes the editor already in place from its rule without replacing the widget; a row
    // without an editor is skipped.
    if (RuleTableCellView *view = viewAtRow(row))
        view->refreshFromRule();
}

// ---- the preview ---------------------------------------------------------

void RulesTableViewController::updateFilenames()
{
    // This pass sees every edit so far.
    passGathering_ = false;
    FilesTableViewController *files = filesTableViewController_;
    if (!files)
        return;
    // Marks a pass as running, so an edit that arrives during it goes through holdPassBack, which
    // cancels this pass instead of starting a nested one.
    inPass_ = true;
    // A cancel stored before the pass began stops it too; the pass it
    // stopped clears it, so that the next pass runs.
    const qint64 errors = PreviewPass::run(files->mutableFiles(), rules_, &passCancel_);
    inPass_ = false;
    // exchange(false) reads the cancel flag and clears it in one step. A cancelled pass with a
    // change owed runs its replacement now; otherwise the partial results are shown and Rename is
    // switched off.
    if (passCancel_.exchange(false)) {
        if (passHeldBack_ && !holdPassBack()) {
            runPassWithLabels();
            return;
        }
        files->updateFiles();
        renameButtonEnabled(false);
        return;
    }
    // Only a pass that ran to its end records its error count, which renameButtonEnabled compares
    // with the number of listed items.
    totalRenamingErrors_ = errors;
    for (int row = 0; row < rules_.size(); ++row) {
        if (RuleTableCellView *view = viewAtRow(row))
            view->passDidFinish();
    }
    files->updateFiles();
    renameButtonEnabled(true);
    Q_EMIT previewUpdated();
}

void RulesTableViewController::renameButtonEnabled(bool enabled)
{
    if (!toolbarController_)
        return;
    const qint64 listed = filesTableViewController_ ? filesTableViewController_->files().size() : 0;
    // Rename is on only when asked and at least one listed item has no error: 3 errors among 5
    // items enables it, while 5 among 5, or any count with no files controller, does not.
    toolbarController_->setIsRenameBtnEnabled(enabled && totalRenamingErrors_ < listed);
}

void RulesTableViewController::updateRuleLabelsForFile(const File &file)
{
    const QStringList &results = file.lastRuleResults();
    qsizetype k = 0;
    // Results hold a chain of names with one step per enabled rule, so k advances only on enabled
    // rows. With rules [on, off, on] and results [a, b, c], row 0 shows a -> b, row 1 is cleared
    // and row 2 shows b -> c.
    for (int row = 0; row < rules_.size(); ++row) {
        RuleTableCellView *view = viewAtRow(row);
        QString text;
        if (rules_[row]->enabled()) {
            // Absent before the item's first pass.
            if (k + 1 < results.size())
                text = QStringLiteral("%1 -> %2").arg(results[k], results[k + 1]);
            ++k;
        }
        if (view)
            view->ruleResultLabel()->setText(text);
    }
}

void RulesTableViewController::didAddOrReorderedRule()
{
    didChangeRuleSettings();
}

void RulesTableViewController::didChangeRuleSettings()
{
    // holdPassBack is true during teardown, during a pass, or while a worker owns the file list;
    // the change is then remembered, not lost.
    if (holdPassBack())
        return;
    // Typing on a list whose pass is slow: the keys are shown as they come,
    // and the keys already queued share one pass.
    if (OptionBinding::isWritingForControl() && lastPassTime_ >= gatheredPassThreshold_) {
        gatherPass();
        return;
    }
    // When OptionBinding reports no write in progress, or the last pass took less than the
    // threshold, the pass runs now, and the selected file's labels are refreshed with it.
    runPassWithLabels();
}

void RulesTableViewController::gatherPass()
{
    // Each edit restarts the pause clock, but the gathering clock starts only with a batch's first
    // edit, so kMaxGatheringMs bounds the whole batch.
    editedSinceStep_ = true;
    lastGatheredEdit_.start();
    if (!passGathering_) {
        passGathering_ = true;
        gatheringSince_.start();
    }
    // At most one step event is queued at a time.
    if (!gatheringStepPosted_)
        postGatheringStep();
}

void RulesTableViewController::postGatheringStep()
{
    // A posted event waits for the next round of the event loop, which
    // reads the window system's queue first; events posted while one is
    // delivered wait for the round after it.
    gatheringStepPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(gatheringStepEvent()), kGatheringStepPriority);
}

void RulesTableViewController::customEvent(QEvent *event)
{
    if (event->type() != gatheringStepEvent()) {
        QObject::customEvent(event);
        return;
    }
    // Cleared first, so the handling below can post the next step.
    gatheringStepPosted_ = false;
    if (!passGathering_)
        return;
    // Edits came in since the last step: the input behind them may still be
    // queued, so take one more round of the loop.
    if (editedSinceStep_ && gatheringSince_.elapsed() < kMaxGatheringMs) {
        editedSinceStep_ = false;
        postGatheringStep();
        return;
    }
    // A pass slower than the time between two typed keys waits for the keys
    // to pause, so that the keys typed in a row are not held behind it.
    if (lastPassTime_ >= slowPassThreshold_ && gatheringSince_.elapsed() < kMaxGatheringMs) {
        // Time left before the pause counts as reached. With the defaults, a 60 ms last pass, a
        // batch 200 ms old and an edit 30 ms ago arm the timer for 100 - 30 = 70 ms; an edit 120
        // ms ago gives -20 and flushes now.
        const qint64 left = qint64(typingPause_.count()) - lastGatheredEdit_.elapsed();
        if (left > 0) {
            typingPauseTimer_.start(int(left));
            return;
        }
    }
    flushGatheredPass();
}

void RulesTableViewController::flushGatheredPass()
{
    // Ends a batch by clearing its flags and its pending timer, then runs the pass unless it must
    // be held back; does nothing when no batch is gathering.
    if (!passGathering_)
        return;
    passGathering_ = false;
    editedSinceStep_ = false;
    typingPauseTimer_.stop();
    if (!holdPassBack())
        runPassWithLabels();
}

bool RulesTableViewController::holdPassBack()
{
    // Teardown suppresses passes without marking one as owed.
    if (tearingDown_)
        return true;
    // A worker owns the list (or a pass is under way): one pass follows.
    if (inPass_ || (filesTableViewController_ && filesTableViewController_->isFilesListOwnedByWorker())) {
        if (inPass_)
            cancelPass();   // what it computes is already out of date
        // The flag makes the cancelled pass's end in updateFilenames, or filesListReleased, run a
        // replacement pass.
        passHeldBack_ = true;
        return true;
    }
    return false;
}

void RulesTableViewController::runTimedPass()
{
    QElapsedTimer timer;
    timer.start();
    updateFilenames();
    // The time covers the whole pass including showing its results, and it feeds both the
    // gathering threshold and the slow-pass threshold.
    lastPassTime_ = std::chrono::nanoseconds(timer.nsecsElapsed());
}

void RulesTableViewController::runPassWithLabels()
{
    // Cleared before the run, so a change held back during this pass sets it again and is not
    // lost.
    passHeldBack_ = false;
    runTimedPass();
    FilesTableViewController *files = filesTableViewController_;
    if (!files)
        return;
    const int row = files->selectedRow();
    // Labels follow the files table's selected row, and only when that row is in range.
    if (row >= 0 && row < files->files().size())
        updateRuleLabelsForFile(*files->files()[row]);
}

void RulesTableViewController::didUpdateFilesList()
{
    if (holdPassBack())
        return;
    // This pass sees every change held back so far.
    passHeldBack_ = false;
    // Unlike runPassWithLabels, this pass leaves the rule labels as they are.
    runTimedPass();
}

void RulesTableViewController::filesListReleased()
{
    // The owed pass runs once the worker gives the list back; if it is still blocked, holdPassBack
    // keeps the flag set for the next release.
    if (passHeldBack_ && !holdPassBack())
        runPassWithLabels();
}

void RulesTableViewController::didSelectFile(const FilePtr &file)
{
    if (file)
        updateRuleLabelsForFile(*file);
}

// ---- row actions ---------------------------------------------------------

void RulesTableViewController::disclosureBtnClicked(RuleTableCellView *view)
{
    noteRowHeightChanged(rowOfView(view));
}

void RulesTableViewController::deleteRuleBtnClicked(RuleTableCellView *view)
{
    deleteRuleAtIndex(rowOfView(view));
}

void RulesTableViewController::verifyAppleScriptBtnClicked(RuleTableCellView *view)
{
    const int row = rowOfView(view);
    if (row < 0)
        return;
    auto *rule = dynamic_cast<RenamingRuleAppleScript *>(rules_[row].get());
    if (!rule)
        return;
    // The rule keeps its last script status in its options: status 1 shows the stored error
    // string, and any other value reports success.
    if (RenamingRule::integerValue(rule->option(QStringLiteral("no_observe_lastErrorStatus"))) == 1)
        KVAlert::showError(tr("AppleScript error"),
                           RenamingRule::textValue(rule->option(QStringLiteral("no_observe_lastErrorString"))));
    else
        KVAlert::showInfo(tr("AppleScript code was verified successfully."));
}

QList<int> RulesTableViewController::selectedRows() const
{
    QList<int> rows;
    if (!tableView_ || !tableView_->selectionModel())
        return rows;
    // Only rows inside the list are kept, returned in ascending order for removeRows and
    // enableDisableRows.
    for (const QModelIndex &index : tableView_->selectionModel()->selectedRows()) {
        if (index.row() < rules_.size())
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RulesTableViewController::menuNeedsUpdate(QMenu *menu, int clickedRow)
{
    menu->clear();
    // Stored for the actions, which read it when triggered; a row out of range leaves the menu
    // empty.
    clickedRow_ = clickedRow;
    if (clickedRow < 0 || clickedRow >= rules_.size())
        return;
    // The Disable or Enable label follows the clicked rule's state, even when the action then
    // applies to a whole selection.
    if (rules_[clickedRow]->enabled())
        connect(menu->addAction(tr("Disable")), &QAction::triggered, this,
                &RulesTableViewController::disableSelectedRows);
    else
        connect(menu->addAction(tr("Enable")), &QAction::triggered, this,
                &RulesTableViewController::enableSelectedRows);
    connect(menu->addAction(tr("Rename")), &QAction::triggered, this, &RulesTableViewController::renameSelectedRow);
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &RulesTableViewController::deleteSelectedRow);
}

void RulesTableViewController::showContextMenu(int row, const QPoint &globalPos)
{
    QMenu menu(tableView_);
    menuNeedsUpdate(&menu, row);
    // An empty menu, from a click outside any row, is not shown.
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

void RulesTableViewController::renameSelectedRow()
{
    renameRuleAtIndex(clickedRow_);
}

QList<int> RulesTableViewController::rowsForClickedRow() const
{
    // A right-click outside the selection means the rule under the pointer.
    const QList<int> selected = selectedRows();
    // With the selection [1, 3], a click on row 3 acts on [1, 3] and a click on row 2 acts on [2]
    // alone; an out-of-range clicked row falls back to the selection.
    if (clickedRow_ < 0 || clickedRow_ >= rules_.size() || selected.contains(clickedRow_))
        return selected;
    return {clickedRow_};
}

void RulesTableViewController::disableSelectedRows()
{
    enableDisableRows(rowsForClickedRow(), false);
}

void RulesTableViewController::enableSelectedRows()
{
    enableDisableRows(rowsForClickedRow(), true);
}

void RulesTableViewController::deleteSelectedRow()
{
    removeRows(rowsForClickedRow());
}

void RulesTableViewController::renameRuleAtIndex(qint64 index)
{
    if (index < 0 || index >= rules_.size())
        return;
    const RenamingRulePtr rule = rules_[index];
    const std::optional<QString> answer =
        KVAlert::inputAlertWithPrompt(tr("Change rule name to:"), QString(), rule->name());
    // A cancelled prompt or a blank answer leaves the name unchanged.
    if (!answer || KVStringUtil::isStringEmptyOrWhitespace(*answer))
        return;
    rule->setName(*answer);
    // The row is looked up again after the modal prompt; when the rule is no longer listed, -1
    // makes reloadRowView do nothing.
    const int row = int(rules_.indexOf(rule));
    reloadRowView(row);
}

void RulesTableViewController::enableDisableSelectedRow(bool enabled)
{
    enableDisableRows(selectedRows(), enabled);
}

void RulesTableViewController::enableDisableRows(const QList<int> &rows, bool enabled)
{
    // Rows must be in range, as selectedRows and rowsForClickedRow supply; disabling also closes
    // the disclosure, so that row's height is reset.
    for (int row : rows) {
        RenamingRule &rule = *rules_[row];
        rule.setEnabled(enabled);
        if (!enabled) {
            rule.setDisclosureBtnMode(false);
            noteRowHeightChanged(row);
        }
        reloadRowView(row);
    }
    // One pass follows all the rows, not one per row.
    didChangeRuleSettings();
}

void RulesTableViewController::deleteSelected()
{
    removeRows(selectedRows());
}

void RulesTableViewController::deleteRuleAtIndex(qint64 index)
{
    if (index < 0 || index >= rules_.size())
        return;
    removeRows({int(index)});
}

void RulesTableViewController::removeRows(QList<int> rows)
{
    // Sorted and deduplicated, then removed from the highest row down so lower indices stay valid;
    // rows out of range are skipped. [3, 1, 3] becomes [1, 3]: row 3 goes first, then row 1.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Rules leave the list first and are torn down afterwards, so no pass
    // runs over a half-changed list.
    RuleList removed;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= rules_.size())
            continue;
        model_->beginRemoveRows({}, row, row);
        // prepend keeps the removed rules in their former list order.
        removed.prepend(rules_.takeAt(row));
        model_->endRemoveRows();
    }
    updateRowHeights();
    while (!removed.isEmpty())
        removed.takeFirst().reset();
}

void RulesTableViewController::preferencesMenuItemClicked()
{
    if (!preferencesWindowController_) {
        QWidget *window = tableView_ ? tableView_->window() : nullptr;
        // Made on first use, parented to the table's window when there is one, and kept for later
        // openings.
        preferencesWindowController_ = std::make_unique<PreferencesWindowController>(window);
    }
    preferencesWindowController_->runModal();
    // The replacement text of ':' and '/' may have changed.
    didChangeRuleSettings();
}

void RulesTableViewController::undoManagerMenuItemClicked()
{
    QWidget *parent = tableView_ ? tableView_->window() : static_cast<QWidget *>(KVWindowUtil::appWindow());
    {
        // The history window lives only inside this block, so it is destroyed before the pass
        // runs.
        UndoManagerWindowController history(parent);
        history.runModal();
    }
    didChangeRuleSettings();
}

void RulesTableViewController::userInteractionEnabled(bool enabled)
{
    // Menu items, toolbar, both tables' drag acceptance and the metadata table switch together;
    // null outlets are skipped.
    for (QAction *item : {fileMenuItem_.data(), undoManagerMenuItem_.data(), preferencesMenuItem_.data(),
                          presetsMenuItem_.data()}) {
        if (item)
            item->setEnabled(enabled);
    }
    if (toolbarController_)
        toolbarController_->setIsToolbarEnabled(enabled);
    // validateDrop reads this flag, so every drop is refused while interaction is off.
    dragListener_ = enabled;
    if (filesTableViewController_)
        filesTableViewController_->setDragListener(enabled);
    if (metaDataTableViewController_ && metaDataTableViewController_->tableView())
        metaDataTableViewController_->tableView()->setEnabled(enabled);
    if (toolbarController_)
        toolbarController_->validateVisibleItems();
}

void RulesTableViewController::receivedNotification(const QString &name, QObject *object)
{
    if (name == QLatin1String(notifications::kUserInteractionDisabled)) {
        // A batch is about to take the list or move files: no pass is owed then.
        flushGatheredPass();
        userInteractionEnabled(false);
    } else if (name == QLatin1String(notifications::kUserInteractionEnabled)) {
        userInteractionEnabled(true);
    } else if (name == QLatin1String(notifications::kTableViewDeleteKey)) {
        auto *table = qobject_cast<MyCustomTableView *>(object);
        if (!table)
            return;
        // The delete key is routed by the sending table's tag: one tag goes to the files
        // controller, the other only to this controller's own table.
        if (table->tag() == 10) {
            // The list is the worker's while a batch runs.
            if (filesTableViewController_ && !filesTableViewController_->isFilesListOwnedByWorker())
                filesTableViewController_->deleteSelected();
        } else if (table->tag() == 20 && table == tableView_) {
            deleteSelected();
        }
    }
}

// ---- drag and drop -------------------------------------------------------

QMimeData *RulesTableViewController::mimeDataForRows(const QList<int> &rows)
{
    // Row numbers are encoded under kRowType, the format validateDrop requires.
    return RowDrag<RenamingRulePtr>::rowNumbersMimeData(kRowType, rows);
}

void RulesTableViewController::dragWillBegin(const QList<int> &rows)
{
    // Records the dragged rows' rules; performDragReorderWithDragInfo later finds each of them in
    // the list with indexOf.
    drag_.begin(rows, rules_);
}

void RulesTableViewController::dragEnded()
{
    drag_.end();
}

Qt::DropAction RulesTableViewController::validateDrop(const QMimeData *data, Qt::DropActions sourceActions, int row,
                                                      bool onRow)
{
    // Drops onto a row, data without the row format, and any drop while interaction is off are
    // refused.
    if (!dragListener_ || onRow || !data || !data->hasFormat(QString::fromLatin1(kRowType)))
        return Qt::IgnoreAction;
    if (drag_.items())
        return drag_.acceptsMoveTo(row) ? Qt::MoveAction : Qt::IgnoreAction;
    // A drag from this table is a move when drag_ accepts the target; data from elsewhere is taken
    // only when its source offers copy alone.
    return sourceActions == Qt::DropActions(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool RulesTableViewController::acceptDrop(const QMimeData *data, Qt::DropActions sourceActions, int row, bool)
{
    // A drag from this table that is not copy-only reorders; anything else inserts new rules for
    // the repo ids in the data.
    if (drag_.items() && sourceActions != Qt::DropActions(Qt::CopyAction))
        performDragReorderWithDragInfo(row);
    else
        performInsertWithDragInfo(data, row);
    return true;
}

void RulesTableViewController::performDragReorderWithDragInfo(int row)
{
    if (!drag_.items())
        return;
    // Taken by value, so the moves and the passes they trigger run over a stable list of rules.
    const RuleList dragged = *drag_.items();
    for (qsizetype i = 0; i < dragged.size(); ++i) {
        const qsizetype old = rules_.indexOf(dragged[i]);
        if (old < 0)
            continue;
        const qsizetype target =
            qBound<qsizetype>(0, RowDrag<RenamingRulePtr>::moveTarget(old, row, i), rules_.size() - 1);
        if (target != old) {
            // Qt counts the destination in the list before the move.
            model_->beginMoveRows({}, int(old), int(old), {}, int(target > old ? target + 1 : target));
            rules_.move(old, target);
            model_->endMoveRows();
        }
        // Heights and a preview pass follow each dragged rule, not once per drop.
        updateRowHeights();
        didAddOrReorderedRule();
    }
}

void RulesTableViewController::performInsertWithDragInfo(const QMimeData *data, int row)
{
    // Insertion starts at the drop row clamped to 0..size and advances by one per created rule, so
    // several dropped items keep their order.
    int at = qBound(0, row, int(rules_.size()));
    for (const QString &repoId : RepoTableViewController::repoIdsFromMimeData(data)) {
        const std::optional<RepoType> type = RepoTypesCollection::sharedManager().repoTypeByRepoId(repoId);
        // Unknown repo ids and classes the registry does not create are skipped without advancing
        // the position.
        if (!type)
            continue;
        RenamingRulePtr rule = RuleRegistry::shared().create(kRulePrefix + type->repoId());
        if (!rule)
            continue;
        rule->setDelegate(this);
        at = qBound(0, at, int(rules_.size()));
        model_->beginInsertRows({}, at, at);
        rules_.insert(at, rule);
        model_->endInsertRows();
        // The new row gets its editor at once, since the model's insert does not create one.
        installViewForRow(at);
        updateRowHeights();
        ++at;
        didAddOrReorderedRule();
    }
}

} // namespace quillon
