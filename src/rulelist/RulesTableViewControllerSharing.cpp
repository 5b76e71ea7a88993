/*
 * Sends the rule of a profile-capable row to the profile server. The button handler checks the
 * row, the server address and an email typed into an input alert. It then turns off interaction,
 * shows a ProgressOverlay and archives the rule into an argument map on the main thread.
 * shareProfileRegExAppleScript handles that map on the overlay's worker and posts the archive with
 * a synchronous KVNetwork call. It reaches the main thread only through queued calls: a success
 * image, a delayed error alert, and last, turning interaction back on. While progressHud_ is set,
 * a second share or save is refused.
 */
#include "rulelist/RulesTableViewController.h"

#include "presets/ProfileKind.h"
#include "presets/ProfileServer.h"
#include "presets/RuleProfile.h"
#include "rulelist/RuleTableCellView.h"
#include "util/ErrorLog.h"
#include "util/KVBundle.h"
#include "util/KVNetwork.h"
#include "util/KVStringUtil.h"
#include "util/widgets/KVAlert.h"

#include <QAbstractButton>
#include <QIcon>
#include <QThread>
#include <QTimer>

namespace quillon {

namespace {

// Keys of the argument map that shareArguments fills and the worker reads back.
const QString kRuleKey = QStringLiteral("renamingRule");
const QString kEmailKey = QStringLiteral("userEmail");
const QString kPayloadKey = QStringLiteral("profileData");
const QString kRuleNameKey = QStringLiteral("ruleName");
// First part of every failure alert, followed by a reason when one is known.
const QString kShareFailed = QStringLiteral("Failed to share profile, please try again later!");
// Delay before the failure alert, time the worker holds to keep the success mark up, and time it
// holds after an empty archive.
constexpr int kAlertDelayMs = 500;
constexpr unsigned long kConfirmationMs = 3000;
constexpr unsigned long kArchiveFailureWaitMs = 1000;

QString shareDetails(const QString &kindWord)
{
    // The kind word fills both %1 places in the text.
    return QStringLiteral("Do you think your %1 profile is useful?\nWhy not sharing it with others?\n\n"
                          "Before sharing:\n"
                          "1. Please make sure you write your name or nickname in the description.\n"
                          "2. Useful profiles will be uploaded to our online repository and be available to all "
                          "Quillon's users.\n\n"
                          "Enter your email and we will let you know after we'll receive your %1 profile:")
        .arg(kindWord);
}

} // namespace

void RulesTableViewController::shareProfileRegExAppleScriptBtnClicked(QAbstractButton *sender)
{
    const int row = rowForView(sender);
    // One profile action at a time.
    if (row < 0 || progressHud_)
        return;
    const RenamingRulePtr rule = rules_[row];
    const std::optional<ProfileKind> kind = ProfileKindInfo::kindOfRule(*rule);
    if (!kind)
        return;
    const QString &word = ProfileKindInfo::of(*kind).kindWord;
    // The server address is checked before the email is asked for. It is read again on the worker.
    if (!ProfileServer::baseUrl()) {
        KVAlert::showError(ProfileServer::notSetMessage(), ProfileServer::notSetDetails(word));
        return;
    }

    const std::optional<QString> email =
        KVAlert::inputAlertWithPrompt(QStringLiteral("Share %1 profile").arg(word), shareDetails(word), QString());
    // No value means the input alert was cancelled, and the share ends quietly. An empty or
    // whitespace-only answer gets an error instead.
    if (!email)
        return;
    if (KVStringUtil::isStringEmptyOrWhitespace(*email)) {
        KVAlert::showError(
            QStringLiteral("Not a valid email"),
            QStringLiteral("Cannot share %1 profile, email address can not be empty. please try again later.").arg(word));
        return;
    }

    userInteractionEnabled(false);
    auto *hud = new ProgressOverlay(overlayHost());
    hud->setLabelText(QStringLiteral("Sharing profile"));
    hud->setDelegate(this);
    hud->setMinSize(QSize(160, 160));
    progressHud_ = hud;
    // The map is built before the task starts, so the worker gets a fixed copy of the email and
    // the archive.
    const QVariantMap arguments = shareArguments(rule, *email);
    hud->showWhileExecuting([this, arguments] { shareProfileRegExAppleScript(arguments); }, true);
}

QVariantMap RulesTableViewController::shareArguments(const RenamingRulePtr &rule, const QString &email)
{
    // Archived here, on the main thread, as for a save: the worker never
    // reads the live rule, whose run status a pass may still write.
    return {{kRuleKey, QVariant::fromValue(KeyedCodingPtr(rule))},
            {kEmailKey, email},
            {kPayloadKey, RuleProfile::archivedDataWithRule(rule)},
            {kRuleNameKey, rule->name()}};
}

// Runs on the overlay's worker thread; reaches the main thread only through
// its queue: the failure message first, then the interface switch.
void RulesTableViewController::shareProfileRegExAppleScript(const QVariantMap &arguments)
{
    // The rule is cast back to RenamingRule. A null result gives no kind, and with no kind the
    // payload is left empty.
    const auto rule = std::dynamic_pointer_cast<RenamingRule>(arguments.value(kRuleKey).value<KeyedCodingPtr>());
    const QString email = arguments.value(kEmailKey).toString();
    const QString ruleName = arguments.value(kRuleNameKey).toString();
    const std::optional<ProfileKind> kind = rule ? ProfileKindInfo::kindOfRule(*rule) : std::nullopt;
    const QPointer<ProgressOverlay> hud = progressHud_;
    std::optional<QString> failure;

    const QByteArray payload = kind ? arguments.value(kPayloadKey).toByteArray() : QByteArray();
    const std::optional<QUrl> base = ProfileServer::baseUrl();
    // An empty payload is only logged and waited on; failure stays empty, so no alert follows.
    if (payload.isEmpty()) {
        logError(QStringLiteral("Unable to share rule: %1, archive failed").arg(ruleName));
        QThread::msleep(kArchiveFailureWaitMs);
    } else if (!base) {
        failure = QStringLiteral("%1\n\nReason: %2").arg(kShareFailed, ProfileServer::notSetMessage());
    } else {
        const ProfileKindInfo &info = ProfileKindInfo::of(*kind);
        // Form fields sent with the file: the email plus the product's version and build.
        const QVariantMap fields{{QStringLiteral("email"), email},
                                 {QStringLiteral("version"), KVBundle::productVersion()},
                                 {QStringLiteral("build"), KVBundle::productBuild()}};
        KVNetwork network;
        const KVNetworkResult result =
            network.syncPostUrl(ProfileServer::urlForPath(*base, info.sharePath).toString(), payload,
                                ruleName + u'.' + info.extension, fields, shareTimeout_);
        if (result.isSuccess()) {
            // The check mark is drawn through a pixmap, which belongs to
            // the main thread.
            QMetaObject::invokeMethod(
                this,
                [hud] {
                    // The hud is a QPointer, so the success image is skipped if the overlay is
                    // gone before the queued call runs.
                    if (!hud)
                        return;
                    hud->setCustomImage(
                        QIcon(QStringLiteral(":/images/HUDCheckmark.svg")).pixmap(37, 37).toImage());
                    hud->setMode(ProgressOverlay::Mode::CustomView);
                    hud->setLabelText(QStringLiteral("Thank you!"));
                    hud->setDetailsLabelText(QStringLiteral("Shared successfully"));
                },
                Qt::QueuedConnection);
            // Holding the worker keeps the overlay, and with it the thank-you mark, on screen
            // before the task ends.
            QThread::msleep(kConfirmationMs);
        } else {
            // The server's error text is added as the reason when the result has one.
            failure = result.errorString ? QStringLiteral("%1\n\nReason: %2").arg(kShareFailed, *result.errorString)
                                         : kShareFailed;
        }
    }

    if (failure) {
        // Both calls are queued to this object in order, so the alert is scheduled before
        // interaction comes back. The singleShot then shows the alert kAlertDelayMs later on the
        // main thread.
        QMetaObject::invokeMethod(
            this,
            [this, message = *failure] {
                QTimer::singleShot(kAlertDelayMs, this, [message] { KVAlert::showError(message); });
            },
            Qt::QueuedConnection);
    }
    // Queued on every path, success or failure.
    QMetaObject::invokeMethod(this, [this] { userInteractionEnabled(true); }, Qt::QueuedConnection);
}

} // namespace quillon
