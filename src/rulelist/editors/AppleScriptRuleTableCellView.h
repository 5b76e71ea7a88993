#pragma once

#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/ProfileButtons.h"
#include "rulelist/editors/ProfileSetRefreshing.h"

#include <QIcon>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace Ui {
class AppleScriptRuleTableCellView;
}

namespace quillon {

class AppleScriptSyntaxHighlighter;

// Editor row of the AppleScript rule: a coloured code editor whose every
// keystroke writes the rule's code, the status image of the last run, the
// verify button and the profile buttons. The refresh button updates the
// installed AppleScript profile set.
class AppleScriptRuleTableCellView : public RuleTableCellView, public ProfileSetRefreshing
{
    Q_OBJECT

public:
    explicit AppleScriptRuleTableCellView(QWidget *parent = nullptr);
    ~AppleScriptRuleTableCellView() override;

    QPlainTextEdit *codeEditorView() const;
    AppleScriptSyntaxHighlighter *highlighter() const { return highlighter_; }
    QLabel *checkImageView() const;
    QAbstractButton *verifyAppleScriptBtn() const;
    QAbstractButton *saveProfileBtn() const;
    QAbstractButton *browseProfilesBtn() const;
    QAbstractButton *shareProfileBtn() const;
    QAbstractButton *refreshProfilesBtn() const;

    // The picture of a status image name ("AppleScriptOK", "AppleScriptError");
    // null for any other name.
    static QIcon statusImage(const QString &name);

    // The status of the rule's last run, which a pass sets without notifying,
    // is shown again after each pass and each edit here.
    void refreshStatusImage();
    void passDidFinish() override { refreshStatusImage(); }

Q_SIGNALS:
    void verifyAppleScriptBtnClicked(quillon::RuleTableCellView *view);
    // The profile actions. Each button is switched on once its signal has a
    // receiver, so an unconnected one never looks as if it did something.
    void saveProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);
    void browseProfilesRegExAppleScriptBtnClicked(QAbstractButton *sender);
    void shareProfileRegExAppleScriptBtnClicked(QAbstractButton *sender);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    std::unique_ptr<Ui::AppleScriptRuleTableCellView> ui_;
    std::unique_ptr<ProfileButtons<AppleScriptRuleTableCellView>> profileButtons_;
    AppleScriptSyntaxHighlighter *highlighter_ = nullptr;
    std::optional<QString> shownStatus_;
};

} // namespace quillon
