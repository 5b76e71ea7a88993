/*
 * Builds the Strip Characters editor row and binds each control to the rule option named by its
 * object name. Three radios sharing kOccurencesGroup choose where characters are stripped. Seven
 * check boxes choose the character classes and the matching flags, and a text field holds the
 * custom characters.
 */
#include "rulelist/editors/StripCharactersRuleTableCellView.h"

#include "rulelist/RuleOptionBinder.h"
#include "ui_StripCharactersRuleTableCellView.h"


namespace quillon {

StripCharactersRuleTableCellView::StripCharactersRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::StripCharactersRuleTableCellView>())
{
    ui_->setupUi(editorArea());

    RuleOptionBinder &b = binder();
    // All three radios pass the same group name, which is public in the header.
    for (QAbstractButton *radio : {ui_->stripCharactersOccurencesBeginningRadio, ui_->stripCharactersOccurencesEndRadio,
                                   ui_->stripCharactersOccurencesEverywhereRadio})
        b.bindRadio(radio, radio->objectName(), kOccurencesGroup);
    for (QAbstractButton *box : {ui_->stripCharactersLettersCheckBox, ui_->stripCharactersDigitsCheckBox,
                                 ui_->stripCharactersSpecialCheckBox, ui_->stripCharactersBracketsCheckBox,
                                 ui_->stripCharactersCustomCheckBox, ui_->stripCharactersCaseSensitiveCheckBox,
                                 ui_->stripCharactersIgnoreFileExtensionCheckBox})
        b.bindFlag(box, box->objectName());
    // The custom characters are stored under their own key, apart from the custom check box flag.
    b.bindText(ui_->stripCharactersCustomText, ui_->stripCharactersCustomText->objectName());
}

StripCharactersRuleTableCellView::~StripCharactersRuleTableCellView() = default;

QAbstractButton *StripCharactersRuleTableCellView::stripOccurencesBeginning() const
{
    return ui_->stripCharactersOccurencesBeginningRadio;
}

QAbstractButton *StripCharactersRuleTableCellView::stripOccurencesEnd() const
{
    return ui_->stripCharactersOccurencesEndRadio;
}

QAbstractButton *StripCharactersRuleTableCellView::stripOccurencesEverywhere() const
{
    return ui_->stripCharactersOccurencesEverywhereRadio;
}

} // namespace quillon
