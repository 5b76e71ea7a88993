/*
 * Builds the Translit editor. The language pop-up is bound under a fixed key rather than its
 * object name, the two direction radios share one group, and the two flags use their object names
 * as keys. Each direction radio's caption is a display binding on the language key, with a
 * transformer per direction and a closure that writes the result into that radio.
 */
#include "rulelist/editors/TranslitRuleTableCellView.h"

#include "rulelist/EnglishToXValueTransformer.h"
#include "rulelist/RuleOptionBinder.h"
#include "rulelist/XToEnglishValueTransformer.h"
#include "ui_TranslitRuleTableCellView.h"

namespace quillon {

namespace {

const QString kDirectionGroup = QStringLiteral("translitDirectionRadioClicked");
const QString kLanguage = QStringLiteral("translitLanguage");
const QString kTitleBinding = QStringLiteral("title");

} // namespace

TranslitRuleTableCellView::TranslitRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::TranslitRuleTableCellView>())
{
    ui_->setupUi(editorArea());
    RuleOptionBinder &bind = binder();
    // The key is kLanguage, the same key the two caption bindings below read.
    bind.bindComboText(ui_->translitLanguage, kLanguage);
    for (QAbstractButton *radio : {directionXToEnglishRadioBtn(), directionEnglishToXRadioBtn()})
        bind.bindRadio(radio, radio->objectName(), kDirectionGroup);
    // The captions follow the language, also while it is being chosen.
    const auto caption = [](QAbstractButton *radio) {
        // A caption is text: an ampersand is no shortcut mark.
        return [radio](const QVariant &value) { radio->setText(value.toString().replace(u'&', QStringLiteral("&&"))); };
    };
    // For example, a transformed value "R&D" becomes "R&&D", which the radio shows as R&D instead
    // of underlining D.
    bind.bindDisplay(directionXToEnglishRadioBtn(), kTitleBinding, kLanguage, caption(directionXToEnglishRadioBtn()),
                     ValueTransformer::of<XToEnglishValueTransformer>());
    bind.bindDisplay(directionEnglishToXRadioBtn(), kTitleBinding, kLanguage, caption(directionEnglishToXRadioBtn()),
                     ValueTransformer::of<EnglishToXValueTransformer>());
    for (QAbstractButton *box : {ui_->translitStripAccentsAndDiacriticsCheckBox, ui_->translitIgnoreFileExtensionCheckBox})
        bind.bindFlag(box, box->objectName());
}

TranslitRuleTableCellView::~TranslitRuleTableCellView() = default;

QAbstractButton *TranslitRuleTableCellView::directionXToEnglishRadioBtn() const
{
    return ui_->translitDirectionXToEnglishRadio;
}

QAbstractButton *TranslitRuleTableCellView::directionEnglishToXRadioBtn() const
{
    return ui_->translitDirectionEnglishToXRadio;
}

QComboBox *TranslitRuleTableCellView::languagePopUp() const { return ui_->translitLanguage; }

} // namespace quillon
