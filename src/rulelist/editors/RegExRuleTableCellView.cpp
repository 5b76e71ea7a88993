/*
 * Builds the RegEx editor row inside editorArea(). It binds the pattern text, the template text
 * and two flags, wires the construct and token menu buttons, and shows the description from the
 * rule while writing edits back to it. It then sets up the profile buttons through the base class.
 * Constructs chosen from the menu go into the pattern, and tokens go into the template.
 */
#include "rulelist/editors/RegExRuleTableCellView.h"

#include "mainwindow/JNTextView.h"
#include "rulelist/BindingPropagation.h"
#include "rulelist/OptionBinding.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/editors/AttributedTextView.h"
#include "rulelist/editors/RegExSyntaxMenu.h"
#include "ui_RegExRuleTableCellView.h"

#include <QAction>
#include <QMenu>

namespace quillon {

RegExRuleTableCellView::RegExRuleTableCellView(QWidget *parent)
    : ProfileRuleTableCellView(ProfileKind::RegEx, parent), ui_(std::make_unique<Ui::RegExRuleTableCellView>())
{
    ui_->setupUi(editorArea());
    RuleOptionBinder &bind = binder();
    // Both text views are bound as attributed text, each under its object name as the option key.
    for (JNTextView *text : {ui_->regExCustomReplaceText, ui_->regExCustomWithText})
        bind.bindAttributedText(text, text->objectName());
    for (QAbstractButton *button : {ui_->addRegExSyntaxBtn, ui_->addTokenBtn})
        prepareTokenButton(button);
    connect(ui_->addRegExSyntaxBtn, &QAbstractButton::clicked, this, [this] { addRegExSyntaxBtnClicked(); });
    connect(ui_->addTokenBtn, &QAbstractButton::clicked, this, [this] { addTokenBtnClicked(); });
    for (QAbstractButton *box : {ui_->regExCaseSensitiveCheckBox, ui_->regExIgnoreFileExtensionCheckBox})
        bind.bindFlag(box, box->objectName());

    // The description is shown from the rule like every option, and each
    // edit of its text is written back through the same binding.
    AttributedTextView *description = ui_->regExDescription;
    // The display callback replaces the shown text only when it differs from the rule's value, so
    // a refresh with an equal value leaves the view untouched.
    bind.bindDisplay(description, OptionBinding::kValueBinding, description->objectName(),
                     [description](const QVariant &value) {
                         const AttributedString text = RenamingRule::attributedTextValue(value);
                         if (!(description->attributedString() == text))
                             description->setAttributedString(text);
                     });
    // An edit is written back only when a rule is set and the plain string differs from the rule's
    // stored one. A change that leaves the string the same writes nothing.
    connect(description, &AttributedTextView::textEdited, this, [this, description] {
        const RenamingRulePtr rule = objectValue();
        const AttributedString text = description->attributedString();
        if (rule && text.string() != RenamingRule::attributedTextValue(rule->option(description->objectName())).string())
            BindingPropagation::propagateValue(description, QVariant::fromValue(text), OptionBinding::kValueBinding);
    });

    // This comes last, once every form button exists, because the base stores and disables these
    // buttons.
    setUpProfileButtons(ui_->saveProfileRegExAppleScriptBtn, ui_->browseProfilesRegExAppleScriptBtn,
                        ui_->shareProfileRegExAppleScriptBtn, ui_->refreshProfilesBtn);
}

RegExRuleTableCellView::~RegExRuleTableCellView() = default;

JNTextView *RegExRuleTableCellView::customReplaceText() const { return ui_->regExCustomReplaceText; }
JNTextView *RegExRuleTableCellView::customWithText() const { return ui_->regExCustomWithText; }
AttributedTextView *RegExRuleTableCellView::regExDescription() const { return ui_->regExDescription; }
QAbstractButton *RegExRuleTableCellView::addRegExSyntaxBtn() const { return ui_->addRegExSyntaxBtn; }
QAbstractButton *RegExRuleTableCellView::addTokenBtn() const { return ui_->addTokenBtn; }

QMenu *RegExRuleTableCellView::addRegExSyntaxBtnClicked()
{
    // The menu is built afresh on each click. Each action's construct text is copied from its
    // data() when it is connected.
    QMenu *menu = RegExSyntaxMenu::build(this);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        connect(action, &QAction::triggered, this,
                [this, syntax = action->data().toString()] { didSelectRegExMenuItem(syntax); });
    }
    // The popped-up menu is returned to the caller.
    return popUpMenuForButton(menu, ui_->addRegExSyntaxBtn);
}

void RegExRuleTableCellView::didSelectRegExMenuItem(const QString &syntax)
{
    // The construct is inserted as plain text into the pattern view.
    ui_->regExCustomReplaceText->insertPlainText(syntax);
}

QMenu *RegExRuleTableCellView::addTokenBtnClicked()
{
    // The meta menu opens in its RegEx mode, and the chosen item is handled by
    // didSelectMetaMenuItem.
    return popMetaContextMenuForButton(
        ui_->addTokenBtn, [this](const MetaMenuItem &item) { didSelectMetaMenuItem(item); }, PopMetaMenuModeRegEx);
}

void RegExRuleTableCellView::didSelectMetaMenuItem(const MetaMenuItem &item)
{
    // Group references and tokens belong in the template, never in the pattern.
    insertMetaMenuItem(ui_->regExCustomWithText, item);
}

} // namespace quillon
