/*
 * Builds the Remove Text editor and ties its controls to rule options through the binder, keyed by
 * object name. The token button pops up a metadata menu over itself. The item chosen there comes
 * back through didSelectMetaMenuItem and is inserted into the removed-text view, the only field
 * here that takes tokens.
 */
#include "rulelist/editors/RemoveTextRuleTableCellView.h"

#include "mainwindow/JNTextView.h"
#include "rulelist/RuleOptionBinder.h"
#include "ui_RemoveTextRuleTableCellView.h"

namespace quillon {

namespace {

const QString kOccurencesGroup = QStringLiteral("removeTextOccurencesRadioClicked");

} // namespace

RemoveTextRuleTableCellView::RemoveTextRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::RemoveTextRuleTableCellView>())
{
    ui_->setupUi(editorArea());
    RuleOptionBinder &bind = binder();
    bind.bindFlag(ui_->removeTextCurrentFilenameCheckBox, ui_->removeTextCurrentFilenameCheckBox->objectName());
    bind.bindAttributedText(ui_->removeTextRemovedText, ui_->removeTextRemovedText->objectName());
    // The button is prepared before its click is connected. The connecting lambda drops the QMenu
    // that addTokenBtnClicked returns.
    prepareTokenButton(ui_->addTokenBtn);
    connect(ui_->addTokenBtn, &QAbstractButton::clicked, this, [this] { addTokenBtnClicked(); });
    // The radios come from the accessors, so their object names, and with them the option keys,
    // are those of the form's widgets. All three pass the same group name.
    for (QAbstractButton *radio : {removeOccurencesFirst(), removeOccurencesLast(), removeOccurencesAll()})
        bind.bindRadio(radio, radio->objectName(), kOccurencesGroup);
    for (QAbstractButton *box : {ui_->removeTextCaseSensitiveCheckBox, ui_->removeTextIgnoreFileExtensionCheckBox})
        bind.bindFlag(box, box->objectName());
}

RemoveTextRuleTableCellView::~RemoveTextRuleTableCellView() = default;

JNTextView *RemoveTextRuleTableCellView::removeTextTextView() const { return ui_->removeTextRemovedText; }
QAbstractButton *RemoveTextRuleTableCellView::removeOccurencesFirst() const { return ui_->removeTextOccurencesFirstRadio; }
QAbstractButton *RemoveTextRuleTableCellView::removeOccurencesLast() const { return ui_->removeTextOccurencesLastRadio; }
QAbstractButton *RemoveTextRuleTableCellView::removeOccurencesAll() const { return ui_->removeTextOccurencesAllRadio; }
QAbstractButton *RemoveTextRuleTableCellView::addTokenBtn() const { return ui_->addTokenBtn; }

QMenu *RemoveTextRuleTableCellView::addTokenBtnClicked()
{
    return popMetaContextMenuForButton(
        ui_->addTokenBtn, [this](const MetaMenuItem &item) { didSelectMetaMenuItem(item); }, PopMetaMenuModeMetadata);
}

void RemoveTextRuleTableCellView::didSelectMetaMenuItem(const MetaMenuItem &item)
{
    insertMetaMenuItem(ui_->removeTextRemovedText, item);
}

} // namespace quillon
