/*
 * Builds the Convert Case rule's editor row. After the generated form fills the editor area,
 * awakeFromNib binds each control to an explicitly named rule option. These are the change-case
 * flag, the five case-style radios under one group key, the preserve-cases flag, the
 * comma-separated token field of protected words and the extension flag.
 */
#include "rulelist/editors/ConvertCaseRuleTableCellView.h"

#include "rulelist/RuleOptionBinder.h"
#include "rulelist/TokenField.h"
#include "rulelist/editors/EditorFieldBindings.h"

#include "ui_ConvertCaseRuleTableCellView.h"


namespace quillon {

ConvertCaseRuleTableCellView::ConvertCaseRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::ConvertCaseRuleTableCellView>())
{
    ui_->setupUi(editorArea());
    // Must follow setupUi, since the bindings read the ui_ widgets.
    awakeFromNib();
}

ConvertCaseRuleTableCellView::~ConvertCaseRuleTableCellView()
{
    // Text still being typed is not committed while the row goes.
    ui_->convertPreserveWordsTokens->blockSignals(true);
}

void ConvertCaseRuleTableCellView::awakeFromNib()
{
    RuleOptionBinder &bind = binder();
    Ui::ConvertCaseRuleTableCellView &ui = *ui_;

    bind.bindFlag(ui.convertCaseChangeCaseCheckBox, QStringLiteral("convertCaseChangeCaseCheckBox"));
    // The binder receives this group key exactly as spelled, and each radio below passes the same
    // string.
    const QString group = QStringLiteral("converCaseTypeRadioClicked");
    bind.bindRadio(ui.convertCaseCamelCaseRadio, QStringLiteral("convertCaseCamelCaseRadio"), group);
    bind.bindRadio(ui.convertCaseUppercaseRadio, QStringLiteral("convertCaseUppercaseRadio"), group);
    bind.bindRadio(ui.convertCaseLowercaseRadio, QStringLiteral("convertCaseLowercaseRadio"), group);
    bind.bindRadio(ui.convertCaseMixedCaseRadio, QStringLiteral("convertCaseMixedCaseRadio"), group);
    bind.bindRadio(ui.convertCaseCapitalizeOnlyFirstLetterRadio,
                   QStringLiteral("convertCaseCapitalizeOnlyFirstLetterRadio"), group);
    bind.bindFlag(ui.convertCasePreserveCasesCheckBox, QStringLiteral("convertCasePreserveCasesCheckBox"));
    // One word per token; a comma ends a word.
    ui.convertPreserveWordsTokens->setTokenizingCharacterSet(QStringLiteral(","));
    // Bound through EditorFieldBindings, so only user edits that change the list write the option.
    EditorFieldBindings::bindTokenField(bind, ui.convertPreserveWordsTokens, QStringLiteral("convertPreserveWordsTokens"));
    bind.bindFlag(ui.convertCaseIgnoreFileExtensionCheckBox, QStringLiteral("convertCaseIgnoreFileExtensionCheckBox"));
}

TokenField *ConvertCaseRuleTableCellView::preserveWordsTokenField() const
{
    return ui_->convertPreserveWordsTokens;
}

} // namespace quillon
