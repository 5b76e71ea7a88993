// The rules controller's profiles: saving the rule of a RegEx or AppleScript
// row as a profile, the menu of the kind's profiles and loading one of them
// into the row.
#include "rulelist/RulesTableViewController.h"

#include "platform/FileNameCodec.h"
#include "presets/RuleProfile.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/ProfileRuleTableCellView.h"
#include "util/ErrorLog.h"
#include "util/KVFileUtil.h"
#include "util/widgets/KVMenuUtil.h"
#include "util/widgets/KVWindowUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QThread>
#include <QUrl>

#include <functional>

namespace quillon {

namespace {

// Minimum size and minimum show time given to every save overlay.
const QSize kProfileHudMinSize(135, 135);
constexpr double kProfileHudMinShowTime = 1.5;

// Check mark for a saved profile, cross otherwise, both loaded from the application's resources.
QImage hudImage(bool saved)
{
    return QImage(saved ? QStringLiteral(":/images/HUDCheckmark.svg") : QStringLiteral(":/images/HUDCross.svg"));
}

} // namespace

void RulesTableViewController::connectProfileButtons(RuleTableCellView *view)
{
    // Only profile editor cells get wired to the profile actions; any other cell view is left
    // untouched.
    auto *editor = qobject_cast<ProfileRuleTableCellView *>(view);
    if (!editor)
        return;
    connect(editor, &ProfileRuleTableCellView::saveProfileRegExAppleScriptBtnClicked, this,
            &RulesTableViewController::saveProfileRegExAppleScriptBtnClicked);
    connect(editor, &ProfileRuleTableCellView::browseProfilesRegExAppleScriptBtnClicked, this,
            [this](QAbstractButton *sender) { browseProfilesRegExAppleScriptBtnClicked(sender); });
    connect(editor, &ProfileRuleTableCellView::shareProfileRegExAppleScriptBtnClicked, this,
            &RulesTableViewController::shareProfileRegExAppleScriptBtnClicked);
}

QWidget *RulesTableViewController::overlayHost() const
{
    // Overlays go over the main window's central widget, then the table's window. With neither,
    // the host is null and a save shows nothing.
    if (QMainWindow *window = KVWindowUtil::appWindow(); window && window->centralWidget())
        return window->centralWidget();
    return tableView_ ? tableView_->window() : nullptr;
}

// ---- saving --------------------------------------------------------------

void RulesTableViewController::saveProfileRegExAppleScriptBtnClicked(QAbstractButton *sender)
{
    // rowForView gives a negative row when the sender is not inside a row, and the click is then
    // ignored.
    const int row = rowForView(sender);
    // One profile action at a time.
    if (row < 0 || progressHud_)
        return;
    // Archived here, on the main thread: the worker writes these bytes and
    // never reads the live rule, which the row's editor may still change.
    const std::optional<RuleProfile> profile = RuleProfile::ofRule(rules_[row]);
    // ofRule gives no profile for a rule that cannot be saved as one, and nothing happens then.
    if (!profile)
        return;
    QWidget *host = overlayHost();
    if (!host)
        return;

    // Interaction stays off until handOff runs on the main thread after the worker ends.
    userInteractionEnabled(false);
    auto *hud = new ProgressOverlay(host);
    progressHud_ = hud;
    hud->setDelegate(this);
    hud->setMinSize(kProfileHudMinSize);
    hud->setMinShowTime(kProfileHudMinShowTime);
    // The overlay outlives its worker, so the hand-off goes through it.
    std::function<void()> handOff = [controller = QPointer<RulesTableViewController>(this)] {
        if (controller)
            controller->userInteractionEnabled(true);
    };
    // The worker gets its own copy of the profile. Queuing handOff with the overlay as context
    // runs it on the overlay's thread, and Qt drops it if the overlay is already gone.
    hud->showWhileExecuting([profile = *profile, hud, handOff = std::move(handOff)] {
        saveProfileRegExAppleScript(profile, hud);
        QMetaObject::invokeMethod(hud, handOff, Qt::QueuedConnection);
    });
}

// Runs on the overlay's worker. It switches the overlay to the check or the cross with a label. On
// failure it logs the rule's name and path, then holds the worker one more second before the task
// ends.
bool RulesTableViewController::saveProfileRegExAppleScript(const RuleProfile &profile, ProgressOverlay *hud)
{
    const bool saved = profile.save();
    if (hud) {
        hud->setCustomImage(hudImage(saved));
        hud->setLabelText(saved ? tr("Saved") : tr("Not saved"));
        hud->setMode(ProgressOverlay::Mode::CustomView);
    }
    if (!saved) {
        logError(QStringLiteral("Unable to save rule: %1, to: %2").arg(profile.ruleName(), profile.path()));
        QThread::sleep(1);
    }
    return saved;
}

// The overlay calls this when it is hidden. While progressHud_ is set, the save and share handlers
// return at once, so this is what ends the one-action-at-a-time block.
void RulesTableViewController::hudWasHidden(ProgressOverlay *hud)
{
    ProgressOverlay::dispose(hud, progressHud_);
}

// ---- browsing and loading ------------------------------------------------

QMenu *RulesTableViewController::browseProfilesRegExAppleScriptBtnClicked(QAbstractButton *sender)
{
    const int row = rowForView(sender);
    if (row < 0)
        return nullptr;
    const std::optional<ProfileKind> kind = ProfileKindInfo::kindOfRule(*rules_[row]);
    if (!kind)
        return nullptr;
    const ProfileKindInfo &info = ProfileKindInfo::of(*kind);
    // The menu lists files with the kind's extension under the kind's browse tree. The row passed
    // last comes back as each item's tag in loadProfileRegExAppleScript.
    QMenu *menu = KVMenuUtil::menuFromDirectory(
        fileUrlForPath(KVFileUtil::docPathForResource(info.browseTree)), info.extension, true,
        [this](QAction *item) { loadProfileRegExAppleScript(item); }, this, row);
    return RuleTableCellView::popUpMenuForButton(menu, sender);
}

void RulesTableViewController::loadProfileRegExAppleScript(QAction *item)
{
    const int row = KVMenuUtil::tag(item);
    // The row is checked again when an item is chosen: it must still be in range and still hold a
    // rule that has a profile kind.
    if (!item || row < 0 || row >= rules_.size() || !ProfileKindInfo::kindOfRule(*rules_[row]))
        return;
    RenamingRulePtr loaded = RuleProfile::ruleFromFile(KVMenuUtil::representedObject(item).toString());
    if (!loaded)
        return;
    // The loaded rule reports to this controller before it enters the list.
    loaded->setDelegate(this);
    // The replaced rule leaves quietly: the one pass follows below.
    const RenamingRulePtr replaced = std::exchange(rules_[row], loaded);
    replaced->setDelegate(nullptr);
    installViewForRow(row);
    didChangeRuleSettings();
}

} // namespace quillon
