/*
 * Builds the Replace Text editor. The searched text and the replacement text are both
 * attributed-text views bound by object name, and each has its own token button. Each button opens
 * a metadata menu over itself and passes a callback that sends the chosen item to its own view, so
 * the two paths never share a target. The occurrence radios share one group name, and the two
 * check boxes are plain flags.
 */
#include "rulelist/editors/ReplaceTextRuleTableCellView.h"

#include "mainwindow/JNTextView.h"
#include "rulelist/RuleOptionBinder.h"
#include "ui_ReplaceTextRuleTableCellView.h"

namespace quillon {

namespace {

const QString kOccurencesGroup = QStringLiteral("replaceTextOccurencesRadioClicked");

} // namespace

ReplaceTextRuleTableCellView::ReplaceTextRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::ReplaceTextRuleTableCellView>())
{
    ui_->setupUi(editorArea());
    RuleOptionBinder &bind = binder();
    for (JNTextView *text : {ui_->replaceTextReplacedText, ui_->replaceTextNewText})
        bind.bindAttributedText(text, text->objectName());
    // Both buttons are prepared before their clicks are connected. The QMenu each handler returns
    // is not used by the connecting lambdas.
    for (QAbstractButton *button : {ui_->addTokenReplaceTextBtn, ui_->addTokenReplaceWithBtn})
        prepareTokenButton(button);
    connect(ui_->addTokenReplaceTextBtn, &QAbstractButton::clicked, this, [this] { addTokenReplaceTextBtnClicked(); });
    connect(ui_->addTokenReplaceWithBtn, &QAbstractButton::clicked, this, [this] { addTokenReplaceWithBtnClicked(); });
    // The radios come from the accessors, and their object names give the option keys.
    for (QAbstractButton *radio : {replaceOccurencesFirst(), replaceOccurencesLast(), replaceOccurencesAll()})
        bind.bindRadio(radio, radio->objectName(), kOccurencesGroup);
    for (QAbstractButton *box : {ui_->replaceTextCaseSensitiveCheckBox, ui_->replaceTextIgnoreFileExtensionCheckBox})
        bind.bindFlag(box, box->objectName());
}

ReplaceTextRuleTableCellView::~ReplaceTextRuleTableCellView() = default;

JNTextView *ReplaceTextRuleTableCellView::replaceTextTextView() const { return ui_->replaceTextReplacedText; }
JNTextView *ReplaceTextRuleTableCellView::replaceWithTextView() const { return ui_->replaceTextNewText; }
QAbstractButton *ReplaceTextRuleTableCellView::replaceOccurencesFirst() const { return ui_->replaceTextOccurencesFirstRadio; }
QAbstractButton *ReplaceTextRuleTableCellView::replaceOccurencesLast() const { return ui_->replaceTextOccurencesLastRadio; }
QAbstractButton *ReplaceTextRuleTableCellView::replaceOccurencesAll() const { return ui_->replaceTextOccurencesAllRadio; }
QAbstractButton *ReplaceTextRuleTableCellView::addTokenReplaceTextBtn() const { return ui_->addTokenReplaceTextBtn; }
QAbstractButton *ReplaceTextRuleTableCellView::addTokenReplaceWithBtn() const { return ui_->addTokenReplaceWithBtn; }

QMenu *ReplaceTextRuleTableCellView::addTokenReplaceTextBtnClicked()
{
    // Items picked here go to the searched text through didSelectReplaceTextMetaMenuItem.
    return popMetaContextMenuForButton(
        ui_->addTokenReplaceTextBtn, [this](const MetaMenuItem &item) { didSelectReplaceTextMetaMenuItem(item); },
        PopMetaMenuModeMetadata);
}

QMenu *ReplaceTextRuleTableCellView::addTokenReplaceWithBtnClicked()
{
    // Items picked here go to the replacement text. Swapping this callback with the one above
    // would insert tokens into the wrong field.
    return popMetaContextMenuForButton(
        ui_->addTokenReplaceWithBtn, [this](const MetaMenuItem &item) { didSelectReplaceWithMetaMenuItem(item); },
        PopMetaMenuModeMetadata);
}

void ReplaceTextRuleTableCellView::didSelectReplaceTextMetaMenuItem(const MetaMenuItem &item)
{
    insertMetaMenuItem(ui_->replaceTextReplacedText, item);
}

void ReplaceTextRuleTableCellView::didSelectReplaceWithMetaMenuItem(const MetaMenuItem &item)
{
    insertMetaMenuItem(ui_->replaceTextNewText, item);
}

} // namespace quillon
