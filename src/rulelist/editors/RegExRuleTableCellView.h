#pragma once

#include "rulelist/MetaMenuItem.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/ProfileButtons.h"
#include "rulelist/editors/ProfileSetRefreshing.h"

#include <memory>

class QAbstractButton;
class QMenu;

namespace Ui {
class RegExRuleTableCellView;
}

namespace quillon {

class AttributedTextView;
class JNTextView;

// The editor of a RegEx rule: the pattern with the menu of common
// constructs, the replacement template with the menu of group references and
// metadata tokens, the description, the case and extension flags, and the
// profile buttons. The refresh button updates the installed RegEx profile set.
class RegExRuleTableCellView : public RuleTableCellView, public ProfileSetRefreshing
{
    Q_OBJECT

public:
    explicit RegExRuleTableCellView(QWidget *parent = nullptr);
    ~RegExRuleTableCellView() override;

    JNTextView *customReplaceText() const;
    JNTextView *customWithText() const;
    AttributedTextView *regExDescription() const;
    QAbstractButton *addRegExSyntaxBtn() const;
    QAbstractButton *addTokenBtn() const;
    // The profile buttons: saving, loading and sharing the rule as a profile
    // and updating the installed profiles.
    QAbstractButton *saveProfileBtn() const;
    QAbstractButton *browseProfilesBtn() const;
    QAbstractButton *shareProfileBtn() const;
    QAbstractButton *refreshProfilesBtn() const;

    // The construct menu, built afresh and popped up; a chosen construct
    // goes into the pattern.
    QMenu *addRegExSyntaxBtnClicked();
    void didSelectRegExMenuItem(const QString &syntax);
    // The token menu with the group references first; whatever is chosen
    // goes into the template.
    QMenu *addTokenBtnClicked();
    void didSelectMetaMenuItem(const MetaMenuItem &item);

Q_SIGNALS:
    // The profile actions. Each button is switched on once its signal has a
    // receiver, so an unconnected one never looks as if it did something.
    void saveProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);
    void browseProfilesRegExAppleScriptBtnClicked(QAbstractButton *sender);
    void shareProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    std::unique_ptr<Ui::RegExRuleTableCellView> ui_;
    std::unique_ptr<ProfileButtons<RegExRuleTableCellView>> profileButtons_;
};

} // namespace quillon
