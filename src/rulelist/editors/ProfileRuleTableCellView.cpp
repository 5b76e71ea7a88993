/*
 * Serves as the base of profile-kept editor rows. Save, browse and share clicks are re-emitted as
 * the view's signals of those names, with the clicked button as sender. Each of these buttons
 * stays disabled until connectNotify reports a receiver for its signal. Refresh clicks go to the
 * inherited ProfileSetRefreshing. A subclass calls setUpProfileButtons once its form exists.
 */
#include "rulelist/editors/ProfileRuleTableCellView.h"

#include <QAbstractButton>
#include <QMetaMethod>

#include <array>
#include <utility>

namespace quillon {

namespace {

using Signal = void (ProfileRuleTableCellView::*)(QAbstractButton *);

// Each profile button with the signal its click sends.
std::array<std::pair<QAbstractButton *, Signal>, 3> seams(QAbstractButton *save, QAbstractButton *browse,
                                                          QAbstractButton *share)
{
    // The same button-to-signal pairing serves both the click wiring and the enabling in
    // connectNotify, so the two cannot disagree.
    return {{{save, &ProfileRuleTableCellView::saveProfileRegExAppleScriptBtnClicked},
             {browse, &ProfileRuleTableCellView::browseProfilesRegExAppleScriptBtnClicked},
             {share, &ProfileRuleTableCellView::shareProfileRegExAppleScriptBtnClicked}}};
}

} // namespace

ProfileRuleTableCellView::ProfileRuleTableCellView(ProfileKind kind, QWidget *parent)
    : RuleTableCellView(parent), ProfileSetRefreshing(kind, this)
{
}

ProfileRuleTableCellView::~ProfileRuleTableCellView() = default;

void ProfileRuleTableCellView::setUpProfileButtons(QAbstractButton *save, QAbstractButton *browse,
                                                   QAbstractButton *share, QAbstractButton *refresh)
{
    // The stored pointers are what the accessors and connectNotify use. They stay null until this
    // call.
    save_ = save;
    browse_ = browse;
    share_ = share;
    refresh_ = refresh;
    for (const auto &[button, signal] : seams(save, browse, share)) {
        // A button that is disabled here is enabled only by connectNotify, once its signal gains a
        // receiver.
        button->setEnabled(false);
        // Init-captures: clang before 16 cannot capture structured bindings.
        connect(button, &QAbstractButton::clicked, this,
                [this, button = button, signal = signal] { Q_EMIT(this->*signal)(button); });
    }
    connect(refresh, &QAbstractButton::clicked, this, [this] { refreshProfilesBtnClicked(); });
}

void ProfileRuleTableCellView::connectNotify(const QMetaMethod &signal)
{
    // The base class is notified first, so its own connection handling is kept.
    RuleTableCellView::connectNotify(signal);
    // The buttons are null only for connections made before the kind set them up.
    for (const auto &[button, seam] : seams(save_, browse_, share_)) {
        if (button && signal == QMetaMethod::fromSignal(seam))
            button->setEnabled(true);
    }
}

} // namespace quillon
