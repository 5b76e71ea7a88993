#pragma once

#include "rulelist/MetaMenuItem.h"
#include "rulelist/editors/ProfileRuleTableCellView.h"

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
class RegExRuleTableCellView : public ProfileRuleTableCellView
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

    // The construct menu, built afresh and popped up; a chosen construct
    // goes into the pattern.
    QMenu *addRegExSyntaxBtnClicked();
    void didSelectRegExMenuItem(const QString &syntax);
    // The token menu with the group references first; whatever is chosen
    // goes into the template.
    QMenu *addTokenBtnClicked();
    void didSelectMetaMenuItem(const MetaMenuItem &item);

private:
    std::unique_ptr<Ui::RegExRuleTableCellView> ui_;
};

} // namespace quillon
