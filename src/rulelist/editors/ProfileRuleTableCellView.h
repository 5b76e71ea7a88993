#pragma once

#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/ProfileSetRefreshing.h"

class QAbstractButton;

namespace quillon {

// The editor row of a kind kept as profiles (RegEx, AppleScript). A click on
// its save, browse or share button is sent as the signal of that name, and
// each of these buttons stays off until its signal has a receiver, so an
// unconnected one never looks as if it did something. The refresh button
// updates the kind's installed profile set.
class ProfileRuleTableCellView : public RuleTableCellView, public ProfileSetRefreshing
{
    Q_OBJECT

public:
    ~ProfileRuleTableCellView() override;

    QAbstractButton *saveProfileBtn() const { return save_; }
    QAbstractButton *browseProfilesBtn() const { return browse_; }
    QAbstractButton *shareProfileBtn() const { return share_; }
    QAbstractButton *refreshProfilesBtn() const { return refresh_; }

Q_SIGNALS:
    void saveProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);
    void browseProfilesRegExAppleScriptBtnClicked(QAbstractButton *sender);
    void shareProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);

protected:
    ProfileRuleTableCellView(ProfileKind kind, QWidget *parent);

    // Wires the kind's profile buttons, once its controls are set up.
    void setUpProfileButtons(QAbstractButton *save, QAbstractButton *browse, QAbstractButton *share,
                             QAbstractButton *refresh);

    void connectNotify(const QMetaMethod &signal) override;

private:
    QAbstractButton *save_ = nullptr;
    QAbstractButton *browse_ = nullptr;
    QAbstractButton *share_ = nullptr;
    QAbstractButton *refresh_ = nullptr;
};

} // namespace quillon
