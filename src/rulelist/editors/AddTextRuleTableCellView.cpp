/*
 * Builds the Add Text rule's editor row and ties each control to a rule option through the base
 * view's binder. The controls are the insert text, five placement radios sharing one group key,
 * four spin boxes, the anchor text, the counting-side combo and the extension checkbox. Every
 * option key here is the widget's own object name, so renaming a widget in the form changes the
 * option it reads and writes. The token button pops a metadata menu, and the chosen item goes into
 * the insert text.
 */
#include "rulelist/editors/AddTextRuleTableCellView.h"

#include "mainwindow/JNTextView.h"
#include "rulelist/RuleOptionBinder.h"
#include "ui_AddTextRuleTableCellView.h"

#include <QComboBox>
#include <QSpinBox>

namespace quillon {

namespace {

// Group key passed with every placement radio binding below.
const QString kPlaceGroup = QStringLiteral("addTextWhereRadioClicked");
const QString kBeginning = QStringLiteral("Beginning");

// The anchor's occurrences are counted from the beginning for "Beginning"
// and from the end for any other value: show such a value as "End".
QVariant shownCountingSide(const QVariant &value)
{
    // Example: "Beginning" shows as itself, while "End", an empty value or any other text shows as
    // "End".
    return RenamingRule::textValue(value) == kBeginning ? kBeginning : QStringLiteral("End");
}

} // namespace

AddTextRuleTableCellView::AddTextRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::AddTextRuleTableCellView>())
{
    // The generated form fills the base view's editor area, and the ui_ widgets exist only after
    // this call, so every binding below must follow it.
    ui_->setupUi(editorArea());
    RuleOptionBinder &bind = binder();

    // This text is shown in the standard text colour.
    ui_->addTextInsertText->setUsesDesktopTextColor(true);
    bind.bindAttributedText(ui_->addTextInsertText, ui_->addTextInsertText->objectName());
    prepareTokenButton(ui_->addTokenBtn);
    connect(ui_->addTokenBtn, &QAbstractButton::clicked, this, [this] { addTokenBtnClicked(); });

    for (QAbstractButton *radio : {placeItAtStartRadioBtn(), placeItAtEndRadioBtn(),
                                   placeItAtPositionFromStartRadioBtn(), placeItAtPositionFromEndRadioBtn(),
                                   placeItAtPositionFromCharTextRadioBtn()})
        bind.bindRadio(radio, radio->objectName(), kPlaceGroup);

    for (QSpinBox *number : {ui_->addTextPlacePositionFromStart, ui_->addTextPlacePositionFromEnd,
                             ui_->addTextPlaceCharacterOccurence, ui_->addTextPlaceCharacterShift})
        bind.bindInteger(number, number->objectName());
    bind.bindText(ui_->addTextPlaceCharacter, ui_->addTextPlaceCharacter->objectName());
    // The combo reads through shownCountingSide, so a stored value other than the two names still
    // lands on one of them.
    bind.bindComboText(ui_->addTextPlaceCharacterFrom, ui_->addTextPlaceCharacterFrom->objectName(),
                       {ValueTransformer(&shownCountingSide, {}), false});
    bind.bindFlag(ui_->addTextIgnoreFileExtensionCheckBox, ui_->addTextIgnoreFileExtensionCheckBox->objectName());
}

AddTextRuleTableCellView::~AddTextRuleTableCellView() = default;

JNTextView *AddTextRuleTableCellView::insertTextTextView() const { return ui_->addTextInsertText; }
QAbstractButton *AddTextRuleTableCellView::placeItAtStartRadioBtn() const { return ui_->addTextPlaceItAtStartRadio; }
QAbstractButton *AddTextRuleTableCellView::placeItAtEndRadioBtn() const { return ui_->addTextPlaceItAtEndRadio; }
QAbstractButton *AddTextRuleTableCellView::placeItAtPositionFromStartRadioBtn() const
{
    return ui_->addTextPlaceItAtPositionFromStartRadio;
}
QAbstractButton *AddTextRuleTableCellView::placeItAtPositionFromEndRadioBtn() const
{
    return ui_->addTextPlaceItAtPositionFromEndRadio;
}
QAbstractButton *AddTextRuleTableCellView::placeItAtPositionFromCharTextRadioBtn() const
{
    return ui_->addTextPlaceItAtCharTextRadio;
}
QAbstractButton *AddTextRuleTableCellView::addTokenBtn() const { return ui_->addTokenBtn; }

QMenu *AddTextRuleTableCellView::addTokenBtnClicked()
{
    // Opened in metadata mode. The returned menu is the one popped up, and the callback routes the
    // chosen item to didSelectMetaMenuItem.
    return popMetaContextMenuForButton(
        ui_->addTokenBtn, [this](const MetaMenuItem &item) { didSelectMetaMenuItem(item); }, PopMetaMenuModeMetadata);
}

void AddTextRuleTableCellView::didSelectMetaMenuItem(const MetaMenuItem &item)
{
    insertMetaMenuItem(ui_->addTextInsertText, item);
}

} // namespace quillon
