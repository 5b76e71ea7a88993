#pragma once

#include "rulelist/editors/ProfileRuleTableCellView.h"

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
class AppleScriptRuleTableCellView : public ProfileRuleTableCellView
{
    Q_OBJECT

public:
    explicit AppleScriptRuleTableCellView(QWidget *parent = nullptr);
    ~AppleScriptRuleTableCellView() override;

    QPlainTextEdit *codeEditorView() const;
    AppleScriptSyntaxHighlighter *highlighter() const { return highlighter_; }
    QLabel *checkImageView() const;
    QAbstractButton *verifyAppleScriptBtn() const;

    // The picture of a status image name ("AppleScriptOK", "AppleScriptError");
    // null for any other name.
    static QIcon statusImage(const QString &name);

    // The status of the rule's last run, which a pass sets without notifying,
    // is shown again after each pass and each edit here.
    void refreshStatusImage();
    void passDidFinish() override { refreshStatusImage(); }

protected:
    void changeEvent(QEvent *event) override;

Q_SIGNALS:
    void verifyAppleScriptBtnClicked(quillon::RuleTableCellView *view);

private:
    std::unique_ptr<Ui::AppleScriptRuleTableCellView> ui_;
    AppleScriptSyntaxHighlighter *highlighter_ = nullptr;
    std::optional<QString> shownStatus_;
};

} // namespace quillon
