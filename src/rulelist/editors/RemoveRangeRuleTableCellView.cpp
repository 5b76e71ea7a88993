/*
 * Builds the Remove Range editor row. The generated form goes into the base view's editor area,
 * its spin boxes and pop-ups get the wheel guard, and every control is tied to a rule option
 * through the shared binder. Four radios sharing kStartGroup choose where the range starts, and
 * four sharing kEndGroup choose where it ends. Each choice has its own number, character and
 * pop-up fields. The accessors hand out the eight radios.
 */
#include "rulelist/editors/RemoveRangeRuleTableCellView.h"

#include "rulelist/RuleOptionBinder.h"
#include "rulelist/editors/ScrollWheelGuard.h"
#include "ui_RemoveRangeRuleTableCellView.h"


namespace quillon {

RemoveRangeRuleTableCellView::RemoveRangeRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::RemoveRangeRuleTableCellView>())
{
    ui_->setupUi(editorArea());
    // The guard collects the spin boxes and combo boxes that exist at install time, so it has to
    // run after setupUi. A control added later would not be guarded.
    ScrollWheelGuard::installOnControlsOf(editorArea());

    // Each option key is the widget's object name, so renaming a widget in the form changes which
    // stored setting it reads and writes.
    RuleOptionBinder &b = binder();
    for (QAbstractButton *radio : {ui_->removeRangeStartAtFirstRadio, ui_->removeRangeStartAtPositionFromStartRadio,
                                   ui_->removeRangeStartAtPositionFromEndRadio, ui_->removeRangeStartAtCharacterRadio})
        b.bindRadio(radio, radio->objectName(), kStartGroup);
    for (QAbstractButton *radio : {ui_->removeRangeEndAtLastRadio, ui_->removeRangeEndAtPositionFromStartRadio,
                                   ui_->removeRangeEndAtPositionFromEndRadio, ui_->removeRangeEndAtCharacterRadio})
        b.bindRadio(radio, radio->objectName(), kEndGroup);

    // All eight number fields, four for each end of the range.
    for (QSpinBox *field : {ui_->removeRangeStartPositionFromStart, ui_->removeRangeStartPositionFromEnd,
                            ui_->removeRangeStartCharacterOccurence, ui_->removeRangeStartCharacterShift,
                            ui_->removeRangeEndPositionFromStart, ui_->removeRangeEndPositionFromEnd,
                            ui_->removeRangeEndCharacterOccurence, ui_->removeRangeEndCharacterShift})
        b.bindInteger(field, field->objectName());
    b.bindText(ui_->removeRangeStartCharacter, ui_->removeRangeStartCharacter->objectName());
    b.bindText(ui_->removeRangeEndCharacter, ui_->removeRangeEndCharacter->objectName());
    b.bindComboText(ui_->removeRangeStartCharacterFrom, ui_->removeRangeStartCharacterFrom->objectName());
    b.bindComboText(ui_->removeRangeEndCharacterFrom, ui_->removeRangeEndCharacterFrom->objectName());
    b.bindFlag(ui_->removeRangeIgnoreFileExtensionCheckBox, ui_->removeRangeIgnoreFileExtensionCheckBox->objectName());
}

RemoveRangeRuleTableCellView::~RemoveRangeRuleTableCellView() = default;

QAbstractButton *RemoveRangeRuleTableCellView::startAtFirstRadioBtn() const
{
    return ui_->removeRangeStartAtFirstRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::startAtPositionFromStartRadioBtn() const
{
    return ui_->removeRangeStartAtPositionFromStartRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::startAtPositionFromEndRadioBtn() const
{
    return ui_->removeRangeStartAtPositionFromEndRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::startAtPositionFromCharText() const
{
    return ui_->removeRangeStartAtCharacterRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::endAtLastRadioBtn() const
{
    return ui_->removeRangeEndAtLastRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::endAtPositionFromStartRadioBtn() const
{
    return ui_->removeRangeEndAtPositionFromStartRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::endAtPositionFromEndRadioBtn() const
{
    return ui_->removeRangeEndAtPositionFromEndRadio;
}

QAbstractButton *RemoveRangeRuleTableCellView::endAtPositionFromCharText() const
{
    return ui_->removeRangeEndAtCharacterRadio;
}

} // namespace quillon
