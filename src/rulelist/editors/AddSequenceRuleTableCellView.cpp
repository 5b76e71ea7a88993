/*
 * Sets up the editor for the add-sequence rule. The generated form is built inside the editor
 * area, and each control is bound to a rule option through the binder, keyed by the control's
 * object name. The five placement radios are bound under one place group. The pad controls are
 * enabled or disabled from the sequence type through a value transformer. The token button pops a
 * meta menu, and each item picked there is inserted into the format text view; accessors hand the
 * form's controls to callers.
 */
#include "rulelist/editors/AddSequenceRuleTableCellView.h"

#include "mainwindow/JNTextView.h"
#include "rulelist/NumericOrAlphabeticValueTransformer.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/editors/ScrollWheelGuard.h"
#include "ui_AddSequenceRuleTableCellView.h"


namespace quillon {

AddSequenceRuleTableCellView::AddSequenceRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::AddSequenceRuleTableCellView>())
{
    // The wheel guard is installed after setupUi, once the form's controls exist under
    // editorArea().
    ui_->setupUi(editorArea());
    ScrollWheelGuard::installOnControlsOf(editorArea());

    RuleOptionBinder &b = binder();
    // Each control is bound under its own object name, so renaming a widget in the form changes
    // the key it is bound to.
    for (QAbstractButton *radio : {ui_->addSequencePlaceItAtStartRadio, ui_->addSequencePlaceItAtEndRadio,
                                   ui_->addSequencePlaceItAtPositionFromStartRadio,
                                   ui_->addSequencePlaceItAtPositionFromEndRadio, ui_->addSequencePlaceItAtCharTextRadio})
        b.bindRadio(radio, radio->objectName(), kPlaceGroup);

    // The format is shown in the desktop's text colour, not the rule-text one.
    JNTextView *format = ui_->addSequenceFormat;
    format->setUsesDesktopTextColor(true);
    b.bindAttributedText(format, format->objectName());
    prepareTokenButton(ui_->addTokenBtn);
    // The menu returned by addTokenBtnClicked is not used on a click.
    connect(ui_->addTokenBtn, &QAbstractButton::clicked, this, [this] { addTokenBtnClicked(); });

    b.bindComboText(ui_->addSequenceType, ui_->addSequenceType->objectName());
    // All eight spin boxes are bound as integers, and the four check boxes below are bound as
    // flags, each keyed by its object name.
    for (QSpinBox *field : {ui_->addSequenceIndexStartAt, ui_->addSequenceIndexStep, ui_->addSequenceIndexPadWithZeros,
                            ui_->addSequenceRestartCountingAfterIndex, ui_->addSequencePlacePositionFromStart,
                            ui_->addSequencePlacePositionFromEnd, ui_->addSequencePlaceCharacterOccurence,
                            ui_->addSequencePlaceCharacterShift})
        b.bindInteger(field, field->objectName());
    for (QAbstractButton *box : {ui_->addSequencePadWithZerosCheckBox, ui_->addSequenceRestartCountingAfterCheckBox,
                                 ui_->addSequenceRestartCountingOnNewFolderCheckBox,
                                 ui_->addSequenceIgnoreFileExtensionCheckBox})
        b.bindFlag(box, box->objectName());
    b.bindText(ui_->addSequencePlaceCharacter, ui_->addSequencePlaceCharacter->objectName());
    b.bindComboText(ui_->addSequencePlaceCharacterFrom, ui_->addSequencePlaceCharacterFrom->objectName());

    // Only the styles that can be padded offer the pad controls.
    const ValueTransformer pads = ValueTransformer::of<NumericOrAlphabeticValueTransformer>();
    // Each of the three controls gets its own display binding on "enabled" that watches the
    // addSequenceType key. The type passes through the NumericOrAlphabetic transformer, and the
    // result's toBool() sets the enabled state.
    for (QWidget *control : QList<QWidget *>{ui_->addSequencePadWithZerosCheckBox, ui_->addSequenceIndexPadWithZeros,
                                              ui_->padWidthLabel}) {
        b.bindDisplay(
            control, QStringLiteral("enabled"), QStringLiteral("addSequenceType"),
            [control](const QVariant &padded) { control->setEnabled(padded.toBool()); }, pads);
    }
}

// Defined here, where the generated Ui type is complete, because std::unique_ptr needs the
// complete type to delete it.
AddSequenceRuleTableCellView::~AddSequenceRuleTableCellView() = default;

JNTextView *AddSequenceRuleTableCellView::formatTextView() const
{
    return ui_->addSequenceFormat;
}

QAbstractButton *AddSequenceRuleTableCellView::addTokenBtn() const
{
    return ui_->addTokenBtn;
}

// The form's widgets are parented inside editorArea(), so callers get them without taking
// ownership.
QAbstractButton *AddSequenceRuleTableCellView::placeItAtStartRadioBtn() const
{
    return ui_->addSequencePlaceItAtStartRadio;
}

QAbstractButton *AddSequenceRuleTableCellView::placeItAtEndRadioBtn() const
{
    return ui_->addSequencePlaceItAtEndRadio;
}

QAbstractButton *AddSequenceRuleTableCellView::placeItAtPositionFromStartRadioBtn() const
{
    return ui_->addSequencePlaceItAtPositionFromStartRadio;
}

QAbstractButton *AddSequenceRuleTableCellView::placeItAtPositionFromEndRadioBtn() const
{
    return ui_->addSequencePlaceItAtPositionFromEndRadio;
}

QAbstractButton *AddSequenceRuleTableCellView::placeItAtPositionFromCharTextRadioBtn() const
{
    return ui_->addSequencePlaceItAtCharTextRadio;
}

// Pops the meta menu at the token button in sequence mode, routes a picked item to
// didSelectMetaMenuItem, and returns the menu to the caller.
QMenu *AddSequenceRuleTableCellView::addTokenBtnClicked()
{
    return popMetaContextMenuForButton(
        ui_->addTokenBtn, [this](const MetaMenuItem &item) { didSelectMetaMenuItem(item); }, PopMetaMenuModeSequence);
}

void AddSequenceRuleTableCellView::didSelectMetaMenuItem(const MetaMenuItem &item)
{
    // Picked items always go into the format view, never into another field of this form.
    insertMetaMenuItem(ui_->addSequenceFormat, item);
}

} // namespace quillon
